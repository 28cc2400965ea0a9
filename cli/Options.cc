/*
 * Adds the options that several commands share to a CommandForm and holds the help texts that go
 * with them. Options are bound by address: the form gets pointers to the caller's variables, which
 * are filled when the command line is parsed and must live until then. SaveOptions binds its own
 * members in Add() and hands out the finished target through Parsed().
 */
#include "Options.h"

#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;
using chanbase_i18n::TrNoop;

void AddFileArgument(CommandForm* form, std::string* file) {
  form->Argument("FILE", file, Tr("database file"));
}

// The form gets only the bare pointer, so the caller has to hold the returned one until the
// command has used the string.
std::shared_ptr<std::string> AddFile(CommandForm* form) {
  auto file = std::make_shared<std::string>();
  AddFileArgument(form, file.get());
  return file;
}

void AddEncodingOption(CommandForm* form, NameEncoding* encoding) {
  // The list of encodings is translated by itself and then put in place of {encodings}.
  form->Encoding(encoding,
                 Tr("how names read as text: {encodings}; bytes, the default, "
                    "shows \\xNN outside printable ASCII",
                    {{"encodings", Tr(kNameEncodings)}}));
}

// Tr() where used: the language is not known yet.
const char* const kCommonHelp = chanbase_i18n::TrNoop(
    "Records are named by node ID, as 'chanbase list' shows it. Names from\n"
    "files show \\\\, \\\" and \\xNN for bytes outside printable ASCII.\n"
    "Exit status: 0 success; 1 the operation failed, check found problems,\n"
    "the file is no database the library loads, or the output could not\n"
    "be written; 2 the file cannot be read at all or the command line is\n"
    "wrong.\n");

// Tr() where used: the language is not known yet.
const char* const kSaveHelp = chanbase_i18n::TrNoop(
    "FILE is loaded, changed in memory and saved to -o OUT, or with\n"
    "--in-place over FILE; either save is atomic: a failed save leaves the\n"
    "old file as it was. Every save\n"
    "  - renumbers the node IDs to the list positions 0, 1, 2, ...,\n"
    "  - writes the programs of service type 1 before those of type 2,\n"
    "  - drops transponders and programs whose satellite or transponder is\n"
    "    gone, and leaves out programs of other service types;\n"
    "'chanbase check FILE' shows beforehand what that would be.\n"
    "-n/--dry-run edits in memory and prints what the save would change,\n"
    "as 'chanbase diff' prints it, and writes nothing (-o and --in-place\n"
    "may then be left out). --backup keeps FILE as it was beside it, as\n"
    "FILE.bak or FILE followed by --backup=SUFFIX, before an in-place\n"
    "save; an existing backup is never replaced.\n");

void SaveOptions::Add(CommandForm* form) {
  // The form is given addresses inside this object, so it must stay where it is and outlive the
  // parse.
  EditTarget* t = &target_;
  form->Argument("FILE", &t->file, Tr("database file to edit"));
  // Value and Flag return the option's index in form->options. An index stays good while later
  // calls add options, which a pointer to an element might not; here it names --output as what
  // --in-place excludes.
  const std::size_t out = form->Value(
      "-o,--output", &t->out, Tr("write the result to OUT, a new file"), "OUT");
  form->options[form->Flag("--in-place", &t->inPlace,
                           Tr("replace FILE with the result"))]
      .excludes = static_cast<int>(out);
  form->Flag("--force", &t->force, Tr("replace OUT when it exists"));
  form->Flag("-n,--dry-run", &t->dryRun,
             Tr("print what the edit would change; write nothing"));
  AddEncodingOption(form, &t->encoding);
  // Plain --backup takes the suffix in braces, .bak; --backup=.old gives FILE.old instead.
  form->FlagValue("--backup{.bak}", &t->backupSuffix, &backupGiven_,
                  Tr("with --in-place, keep FILE as FILE.bak (or FILE followed "
                     "by --backup=SUFFIX) first"));
}

// Call it after the parse only: the result is a copy, so values bound later would not reach it.
EditTarget SaveOptions::Parsed() const {
  EditTarget t = target_;
  t.backup = backupGiven_;
  return t;
}

}  // namespace chanbase_cli
