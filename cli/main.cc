// chanbase: inspect, check and edit a receiver's channel database file from
// the command line, through the library's exports like any host.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "Commands.h"
#include "chanbase/Chanbase.h"
#include "Text.h"
#include "Verbs.h"

namespace {

using namespace chanbase_cli;

const char kSaveNote[] =
    "FILE is loaded, changed in memory and saved to -o OUT, or with\n"
    "--in-place over FILE; either save is atomic: a failed save leaves the\n"
    "old file as it was. Every save\n"
    "  - renumbers the node IDs to the list positions 0, 1, 2, ...,\n"
    "  - writes the programs of service type 1 before those of type 2,\n"
    "  - drops transponders and programs whose satellite or transponder is\n"
    "    gone, and leaves out programs of other service types;\n"
    "'chanbase check FILE' shows beforehand what that would be.\n";

const char kSafetyNote[] =
    "-n/--dry-run edits in memory and prints what the save would change,\n"
    "as 'chanbase diff' prints it, and writes nothing (-o and --in-place\n"
    "may then be left out). --backup keeps FILE as it was beside it, as\n"
    "FILE.bak or FILE followed by --backup=SUFFIX, before an in-place\n"
    "save; an existing backup is never replaced.\n";

// --encoding: how names are shown and typed names read.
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

// The --backup option, whose presence counts even with an empty suffix.
CLI::Option* AddSaveOptions(CLI::App* cmd, EditTarget* t) {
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
  CLI::Option* backup = cmd->add_flag("--backup{.bak}", t->backupSuffix,
                "with --in-place, keep FILE as FILE.bak (or FILE followed by "
                "--backup=SUFFIX) first")
      ->type_name("");
  return backup;
}

// The parser's messages quote the arguments, file names among them: each
// line goes out escaped, as the tool shows every path.
// A mistyped command would otherwise read "A subcommand is required".
int ParseFailed(const CLI::App& app, const CLI::ParseError& e) {
  const std::vector<std::string> left = app.remaining();
  if (app.get_subcommands().empty() &&
      dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    if (left.empty())
      PrintError("no command given (see: chanbase --help)");
    else if (left.front()[0] == '-')
      PrintError("unknown option " + Shown(left.front()) +
                 " (see: chanbase --help)");
    else
      PrintError("'" + Shown(left.front()) +
                 "' is no command of chanbase (see: chanbase --help)");
    return kExitUnreadable;
  }
  std::ostringstream err;
  const int rc = app.exit(e, std::cout, err);
  std::istringstream lines(err.str());
  bool first = true;
  for (std::string line; std::getline(lines, line); first = false)
    std::cerr << (first ? "chanbase: " : "") << Shown(line) << '\n';
  return rc == 0 ? kExitOk : kExitUnreadable;
}

// The parser writes a flag's value for its plain form into the flag's
// name, "--backup{.bak}"; the help shows the form a user types.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* opt,
                               bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(opt, positional);
    const std::size_t open = name.find('{');
    const std::size_t close = name.find('}', open);
    if (open != std::string::npos && close != std::string::npos)
      name.replace(open, close - open + 1, "[=SUFFIX]");
    return name;
  }
};

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // Under a file-size limit a write then fails with EFBIG, which the save
  // reports and cleans up after, instead of the signal ending the tool in
  // the middle of it with its temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return CheckOutput(Run(argc, argv));
}

namespace {

int Run(int argc, char** argv) {
#ifdef _WIN32
  // Lines end in LF alone, as on Linux: an export redirected to a file, or
  // output a script compares, is then the same bytes on either system. The
  // console takes a bare LF as a new line too.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  CLI::App app{
      "chanbase: inspect, check and edit the channel database file of a "
      "digital satellite receiver (satellites, transponders, programs)."};
  app.name("chanbase");
  app.formatter(std::make_shared<HelpFormatter>());
  app.require_subcommand(1);
  app.set_version_flag("--version",
                       "chanbase " + std::to_string(CHANBASE_VERSION_MAJOR) +
                           "." + std::to_string(CHANBASE_VERSION_MINOR) + "." +
                           std::to_string(CHANBASE_VERSION_PATCH),
                       "Print the version and exit");
  // Each command's help ends with this note too (commands take the
  // footer that stands when they are made); the main help adds a pointer
  // to them, after the last one is made.
  const std::string commonNote =
      "Records are named by node ID, as 'chanbase list' shows it. Names from\n"
      "files show \\\\, \\\" and \\xNN for bytes outside printable ASCII.\n"
      "Exit status: 0 success; 1 the operation failed, check found problems,\n"
      "the file is no database the library loads, or the output could not\n"
      "be written; 2 the file cannot be read at all or the command line is\n"
      "wrong.\n";
  app.footer(commonNote);

  std::string file, what, sat, tp, format;
  bool force = false;
  EditTarget edit;

  auto* info = app.add_subcommand(
      "info", "Show the file's lengths, checksum, trailer and record counts.");
  info->add_option("FILE", file, "database file")->required()->type_name("");

  auto* list = app.add_subcommand(
      "list", "List satellites, transponders or programs by visible index.");
  list->add_option("FILE", file, "database file")->required()->type_name("");
  list->add_option("WHAT", what, "sats, tps or progs")
      ->required()
      ->type_name("")
      ->check(CLI::IsMember({"sats", "tps", "progs"}));
  list->add_option("--sat", sat, "only records of satellite ID")
      ->type_name("ID");
  list->add_option("--tp", tp, "only programs of transponder ID")
      ->type_name("ID");
  NameEncoding encoding = NameEncoding::kBytes;
  AddEncodingOption(list, &encoding);

  auto* tree = app.add_subcommand(
      "tree", "Show satellites, their transponders and their programs.");
  tree->add_option("FILE", file, "database file")->required()->type_name("");

  auto* check = app.add_subcommand(
      "check",
      "Report what would go wrong on the receiver or at the next save.");
  check->add_option("FILE", file, "database file")->required()->type_name("");
  check->footer(
      "One line per problem: a checksum mismatch, broken format limits, a\n"
      "payload length that leaves region bytes outside the checksum,\n"
      "transponders and programs whose satellite or transponder is gone (a\n"
      "save drops them), programs of service types other than 1 and 2 (a save\n"
      "leaves them out), repeated program numbers, program names without\n"
      "their NUL, programs that lookups by node ID cannot reach.\n"
      "Exit status: 0 clean, 1 problems found, 2 the file cannot be read.\n");

  auto* exp = app.add_subcommand(
      "export", "Print every used record with its fields, as JSON or CSV.");
  exp->add_option("FILE", file, "database file")->required()->type_name("");
  exp->add_option("--format", format, "json or csv")
      ->required()
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"json", "csv"}));
  AddEncodingOption(exp, &encoding);
  exp->footer(
      "JSON also carries each record's file bytes in hex. CSV is one table\n"
      "that a spreadsheet opens and saves back for 'chanbase apply': fields\n"
      "quoted as RFC 4180 quotes them, the name with \\\\ and \\xNN as 'list'\n"
      "shows them, and name_bytes, its exact bytes in hex; a name that\n"
      "starts with =, +, - or @ gets a ' in front, so that no spreadsheet\n"
      "runs it as a formula.\n");

  auto* sample = app.add_subcommand(
      "sample", "Write a small synthetic database to try the tool on.");
  sample->add_option("OUT", file, "file to write")->required()->type_name("");
  sample->add_flag("--force", force, "replace OUT when it exists");
  sample->footer(
      "The database is synthetic, made up by the tool: 3 satellites, 5\n"
      "transponders and 12 named programs (service type 1 for TV, 2 for "
      "radio,\n"
      "by this sample's convention) with a valid checksum. It is no "
      "receiver's\n"
      "real channel list.\n");

  EditArgs editArgs;
  std::vector<CLI::Option*> backups;
  const EditVerbs verbs = AddEditVerbs(&app, &editArgs, [&](CLI::App* cmd) {
    backups.push_back(AddSaveOptions(cmd, &edit));
  });
  for (CLI::App* cmd : {verbs.sort, verbs.del, verbs.move, verbs.rename})
    cmd->footer(cmd->get_footer() + kSaveNote + kSafetyNote);

  std::string like, order, table;
  bool keepMissing = false;
  auto* reorder = app.add_subcommand(
      "reorder",
      "Put the programs in the order of another file or of a table.");
  backups.push_back(AddSaveOptions(reorder, &edit));
  reorder->add_option("--like", like, "take the order of the file REF")
      ->type_name("REF");
  reorder
      ->add_option("--order", order,
                   "take the order of a table: the CSV export of a file, or "
                   "one column of names")
      ->type_name("TABLE.csv");
  reorder->footer(
      std::string(
          "The programs of FILE that match one of the reference take its\n"
          "order, ahead of the others, which keep their own order behind\n"
          "them. With --like a program matches by its name together with the\n"
          "bytes of its transponder and satellite, which a rescan repeats in\n"
          "other slots under other node IDs, and then by name alone where the\n"
          "name is unique in both files. With --order it matches by name: the\n"
          "table's exact name bytes when it has them, and the n-th time a name\n"
          "comes names FILE's n-th program of that name. The tool lists the\n"
          "programs of the reference that FILE lacks and, with --like, those\n"
          "matched by name alone.\n") +
      kSaveNote + kSafetyNote);

  auto* apply = app.add_subcommand(
      "apply", "Apply a table exported from FILE and edited in a spreadsheet.");
  backups.push_back(AddSaveOptions(apply, &edit));
  apply->add_option("TABLE", table, "the edited CSV export of FILE")
      ->required()
      ->type_name("");
  apply->add_flag("--keep-missing", keepMissing,
                  "keep the programs whose rows were removed, behind the "
                  "others, instead of deleting them");
  apply->footer(
      std::string(
          "TABLE is what 'chanbase export FILE --format csv' wrote, edited:\n"
          "the order of its program rows becomes the program order, a changed\n"
          "name (or name_bytes, the exact bytes in hex) renames, and a removed\n"
          "row deletes its program. Rows are matched by the id column, so the\n"
          "table must come from FILE as it is now. A ' that export put before\n"
          "a name starting with =, +, - or @ is taken off. A row that names no\n"
          "program of FILE, a repeated row, a name that does not fit, or a\n"
          "change of any other column is refused with its line number before\n"
          "anything changes. Satellite and transponder rows change nothing.\n") +
      kSaveNote + kSafetyNote);

  std::string from, script;
  std::vector<std::string> copyProgs;
  auto* copy = app.add_subcommand(
      "copy", "Copy programs of another file, with their transponders and "
              "satellites.");
  backups.push_back(AddSaveOptions(copy, &edit));
  copy->add_option("--from", from, "the file to copy from")
      ->required()
      ->type_name("OTHER");
  copy->add_option("--prog", copyProgs, "program IDs in OTHER")
      ->required()
      ->expected(1, -1)
      ->type_name("ID");
  copy->footer(
      std::string(
          "The programs are added behind FILE's, in the order given, through\n"
          "the library's AddNode. Each brings its transponder and satellite:\n"
          "where FILE has a satellite with the same bytes, or a transponder\n"
          "with the same bytes on that satellite, that one is used, otherwise\n"
          "the record is added too. When a list of FILE has no room for all\n"
          "that the copy adds (200 satellites, 3000 transponders, 4000\n"
          "programs), nothing is changed. IDs are those of 'chanbase list\n"
          "OTHER progs'.\n") +
      kSaveNote + kSafetyNote);

  auto* editCmd = app.add_subcommand(
      "edit", "Run many edits from a script in one session, with one save.");
  backups.push_back(AddSaveOptions(editCmd, &edit));
  editCmd->add_option("--script", script, "the edits, one a line; - reads "
                                           "standard input")
      ->required()
      ->type_name("SCRIPT");
  editCmd->footer(
      std::string(
          "Each line holds one of sort, delete, move and rename with its\n"
          "options, as on the command line without FILE, -o, --in-place,\n"
          "--force, -n and --backup (those go to edit itself); words split\n"
          "as a shell splits them, with '...' and \"...\" for names with\n"
          "blanks; # starts a comment. For example:\n"
          "  delete --type 2 --sat 1      # no radio on satellite 1\n"
          "  rename --prog 7 \"Bergblick HD\"\n"
          "  move --prog 7 --to-index 0\n"
          "Records are named by the node IDs of FILE as loaded: they hold over\n"
          "the whole script, until its one save at the end. Every line is\n"
          "read before FILE is loaded; the first line that fails stops the\n"
          "script with its line number, and nothing is written.\n") +
      kSaveNote + kSafetyNote);

  std::string fileB;
  auto* diff = app.add_subcommand(
      "diff", "List the records that differ between two database files.");
  diff->add_option("A", file, "database file")->required()->type_name("");
  diff->add_option("B", fileB, "database file")->required()->type_name("");
  diff->footer(
      "Records are matched by their bytes and those of their satellite and\n"
      "transponder, not by node ID, which every save renumbers; program\n"
      "numbers and references, which a save rewrites, are not compared.\n"
      "Each line names the kind, what happened (removed, added, renamed,\n"
      "changed with the byte offsets, moved), the visible index and the node\n"
      "ID (of A for what A holds, of B for what B holds). A move is reported\n"
      "for the records outside the longest run that keeps its order.\n"
      "Exit status: 0 the same records in the same order, 1 they differ, 2\n"
      "a file cannot be read.\n");

  auto* dupes = app.add_subcommand(
      "dupes",
      "List the programs with the same name on the same transponder.");
  dupes->add_option("FILE", file, "database file")->required()->type_name("");
  dupes->footer(
      "'chanbase delete FILE --duplicates' keeps the first of each group.\n");

  app.footer("Run 'chanbase COMMAND --help' for each command.\n" + commonNote);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return ParseFailed(app, e);
  }

  try {
    if (*info) return RunInfo(file);
    if (*list) return RunList(file, what, sat, tp, encoding);
    if (*tree) return RunTree(file);
    if (*check) return RunCheck(file);
    if (*exp) return RunExport(file, format, encoding);
    if (*sample) return RunSample(file, force);
    for (const CLI::Option* b : backups) edit.backup |= b->count() > 0;
    if (*reorder) return RunReorder(edit, like, order);
    if (*apply) return RunApply(edit, table, keepMissing);
    if (*copy) return RunCopy(edit, from, copyProgs);
    if (*editCmd) return RunScript(edit, script);
    if (*diff) return RunDiff(file, fileB);
    if (*dupes) return RunDupes(file);
    editArgs.encoding = edit.encoding;
    if (EditStep step = ParsedStep(verbs, editArgs))
      return RunEdit(edit, step);
  } catch (const std::exception& e) {
    PrintError(std::string("unexpected failure: ") + e.what());
    return kExitFailed;
  }
  return kExitUnreadable;
}

}  // namespace
