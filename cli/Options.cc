#include "Options.h"

#include <CLI/CLI.hpp>
#include <string>

namespace chanbase_cli {

void AddFileArgument(CLI::App* cmd, std::string* file) {
  cmd->add_option("FILE", *file, "database file")->required()->type_name("");
}

void AddEncodingOption(CLI::App* cmd, NameEncoding* encoding) {
  cmd->add_option_function<std::string>(
         "--encoding",
         [encoding](const std::string& text) {
           ParseNameEncoding(text, encoding);
         },
         std::string("how names read as text: ") + kNameEncodings +
             "; bytes, the default, shows \\xNN outside printable ASCII")
      ->type_name("ENC")
      ->check([](const std::string& text) {
        NameEncoding e;
        return ParseNameEncoding(text, &e)
                   ? std::string()
                   : std::string("not one of ") + kNameEncodings;
      });
}

const char kSaveHelp[] =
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
    "save; an existing backup is never replaced.\n";

void SaveOptions::Add(CLI::App* cmd) {
  EditTarget* t = &target_;
  cmd->add_option("FILE", t->file, "database file to edit")
      ->required()
      ->type_name("");
  auto* out = cmd->add_option("-o,--output", t->out,
                              "write the result to OUT, a new file")
                  ->type_name("OUT");
  auto* inPlace =
      cmd->add_flag("--in-place", t->inPlace, "replace FILE with the result");
  out->excludes(inPlace);
  cmd->add_flag("--force", t->force, "replace OUT when it exists");
  cmd->add_flag("-n,--dry-run", t->dryRun,
                "print what the edit would change; write nothing");
  AddEncodingOption(cmd, &t->encoding);
  backup_ = cmd->add_flag("--backup{.bak}", t->backupSuffix,
                          "with --in-place, keep FILE as FILE.bak (or FILE "
                          "followed by --backup=SUFFIX) first")
                ->type_name("");
}

EditTarget SaveOptions::Parsed() const {
  EditTarget t = target_;
  t.backup = backup_ != nullptr && backup_->count() > 0;
  return t;
}

}  // namespace chanbase_cli
