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
#include "Text.h"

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

void AddSaveOptions(CLI::App* cmd, EditTarget* t) {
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
  cmd->footer(kSaveNote);
}

// The parser's messages quote the arguments, file names among them: each
// line goes out escaped, as the tool shows every path.
int ParseFailed(const CLI::App& app, const CLI::ParseError& e) {
  std::ostringstream err;
  const int rc = app.exit(e, std::cout, err);
  std::istringstream lines(err.str());
  for (std::string line; std::getline(lines, line);)
    std::cerr << Shown(line) << '\n';
  return rc == 0 ? kExitOk : kExitUnreadable;
}

// As cat and sort do: output that did not reach its file is a failure, also
// when the command itself went well (a full disk behind a redirection would
// otherwise leave an empty backup and exit 0).
int CheckOutput(int rc) {
  errno = 0;
  std::cout.flush();
  const bool failed =
      !std::cout.good() || std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!failed) return rc;
  const int err = errno;
  PrintError(std::string("cannot write the output: ") +
             (err != 0 ? std::strerror(err) : "write error"));
  return rc == kExitOk ? kExitFailed : rc;
}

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
  app.require_subcommand(1);
  app.footer(
      "Run 'chanbase COMMAND --help' for each command.\n"
      "Records are named by node ID, as 'chanbase list' shows it. Names from\n"
      "files show \\\\, \\\" and \\xNN for bytes outside printable ASCII.\n"
      "Exit status: 0 success; 1 the operation failed, check found problems,\n"
      "the file is no database the library loads, or the output could not\n"
      "be written; 2 the file cannot be read at all or the command line is\n"
      "wrong.\n");

  std::string file, what, sat, tp, format, key, toId, toIndex, name, prog;
  std::vector<std::string> progs;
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

  auto* tree = app.add_subcommand(
      "tree", "Show satellites, their transponders and their programs.");
  tree->add_option("FILE", file, "database file")->required()->type_name("");

  auto* check = app.add_subcommand(
      "check",
      "Report what would go wrong on the receiver or at the next save.");
  check->add_option("FILE", file, "database file")->required()->type_name("");
  check->footer(
      "One line per problem: a checksum mismatch, broken format limits,\n"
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
  exp->footer("JSON also carries each record's file bytes in hex.\n");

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

  auto* sort = app.add_subcommand(
      "sort", "Sort all programs, or those of one satellite, by a key.");
  AddSaveOptions(sort, &edit);
  sort->add_option("--by", key, "id, name, tp, sat or flag (bit 6)")
      ->required()
      ->type_name("KEY")
      ->check(CLI::IsMember({"id", "name", "tp", "sat", "flag"}));
  sort->add_option("--sat", sat,
                   "sort only the programs of satellite ID, in their places")
      ->type_name("ID");

  auto* del = app.add_subcommand(
      "delete", "Delete a satellite, a transponder or programs.");
  AddSaveOptions(del, &edit);
  del->add_option("--sat", sat,
                  "satellite ID, with its programs and transponders")
      ->type_name("ID");
  del->add_option("--tp", tp, "transponder ID, with its programs")
      ->type_name("ID");
  del->add_option("--prog", progs, "program IDs")
      ->expected(1, -1)
      ->type_name("ID");

  auto* move =
      app.add_subcommand("move", "Move programs next to another program.");
  AddSaveOptions(move, &edit);
  move->add_option("--prog", progs, "program IDs to move")
      ->required()
      ->type_name("ID")
      ->expected(1, -1);
  move->add_option("--to", toId, "program ID to move them to")->type_name("ID");
  move->add_option("--to-index", toIndex, "visible index to move them to")
      ->type_name("N");
  move->footer(
      std::string("The programs keep their order and go where the target\n"
                  "stands: a single program moved to index N ends up at\n"
                  "index N.\n") +
      kSaveNote);

  auto* rename = app.add_subcommand("rename", "Rename a program.");
  AddSaveOptions(rename, &edit);
  rename->add_option("--prog", prog, "program ID")->required()->type_name("ID");
  rename
      ->add_option("NAME", name,
                   "new name, 1 to 63 bytes without control characters")
      ->required()
      ->type_name("");
  rename->footer(
      std::string("Bytes behind the name's NUL stay as they were.\n") +
      kSaveNote);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return ParseFailed(app, e);
  }

  try {
    if (*info) return RunInfo(file);
    if (*list) return RunList(file, what, sat, tp);
    if (*tree) return RunTree(file);
    if (*check) return RunCheck(file);
    if (*exp) return RunExport(file, format);
    if (*sample) return RunSample(file, force);
    if (*sort) return RunSort(edit, key, sat);
    if (*del) return RunDelete(edit, sat, tp, progs);
    if (*move) return RunMove(edit, progs, toId, toIndex);
    if (*rename) return RunRename(edit, prog, name);
  } catch (const std::exception& e) {
    PrintError(std::string("unexpected failure: ") + e.what());
    return kExitFailed;
  }
  return kExitUnreadable;
}

}  // namespace
