// chanbase: inspect, check and edit a receiver's channel database file from
// the command line, through the library's exports like any host.
#include <CLI/CLI.hpp>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "Options.h"
#include "Platform.h"
#include "session/Backup.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/Chanbase.h"

namespace {

using namespace chanbase_cli;
using chanbase_i18n::Tr;
using chanbase_i18n::TrNoop;

// The commands, in the order the help lists them. Each one's help, options
// and run are defined beside its Run (Commands.h).
const struct {
  const char* name;
  CommandDefine define;
} kCommands[] = {
    {"info", DefineInfo},       {"list", DefineList},
    {"tree", DefineTree},       {"check", DefineCheck},
    {"export", DefineExport},   {"sample", DefineSample},
    {"sort", DefineEditVerb},   {"delete", DefineEditVerb},
    {"move", DefineEditVerb},   {"rename", DefineEditVerb},
    {"reorder", DefineReorder}, {"apply", DefineApply},
    {"copy", DefineCopy},       {"edit", DefineEdit},
    {"diff", DefineDiff},       {"dupes", DefineDupes},
};

// A mistyped command would otherwise read "A subcommand is required".
int ParseFailed(const CLI::App& app, const CLI::ParseError& e) {
  const std::vector<std::string> left = app.remaining();
  if (app.get_subcommands().empty() &&
      dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    if (left.empty())
      PrintError(Tr("no command given (see: chanbase --help)"));
    else if (left.front()[0] == '-')
      PrintError(Tr("unknown option {option} (see: chanbase --help)",
                    {{"option", Shown(left.front())}}));
    else
      PrintError(
          Tr("'{command}' is no command of chanbase (see: chanbase "
             "--help)",
             {{"command", Shown(left.front())}}));
    return kExitUnreadable;
  }
  std::ostringstream err;
  const int rc = app.exit(e, std::cout, err);
  std::istringstream lines(err.str());
  bool first = true;
  // The parser's words come translated, with what they quote of the
  // command line escaped already (ParserMessage).
  for (std::string line; std::getline(lines, line); first = false)
    std::cerr << (first ? "chanbase: " : "") << TerminalSafe(line) << '\n';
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
  platform::SetUpProcess();
  chanbase_i18n::SetLanguageFromEnvironment();
  // The tool's text is UTF-8 on every system, its arguments too.
  std::vector<std::string> args = platform::Arguments(argc, argv);
  std::vector<char*> utf8;
  for (std::string& a : args) utf8.push_back(&a[0]);
  utf8.push_back(nullptr);
  return CheckOutput(Run(static_cast<int>(args.size()), utf8.data()));
}

namespace {

int Run(int argc, char** argv) {
  CLI::App app{
      Tr("chanbase: inspect, check and edit the channel database file of a "
         "digital satellite receiver (satellites, transponders, programs).")};
  app.name("chanbase");
  auto formatter = std::make_shared<HelpFormatter>();
  // TRANSLATORS: the parser's words in the help: "Usage: chanbase
  // [OPTIONS] SUBCOMMAND", the headings "Positionals:", and "REQUIRED".
  for (const char* label :
       {TrNoop("Usage"), TrNoop("OPTIONS"), TrNoop("SUBCOMMAND"),
        TrNoop("SUBCOMMANDS"), TrNoop("Positionals"), TrNoop("REQUIRED"),
        TrNoop("Excludes"), TrNoop("Needs")})
    formatter->label(label, Tr(label));
  app.formatter(formatter);
  app.failure_message(ParserFailure);
  // The headings of the options and the commands are their groups' names.
  app.option_defaults()->group(Tr("Options"));
  app.set_help_flag("-h,--help", Tr("Print this help message and exit"));
  app.require_subcommand(1);
  app.set_version_flag("--version",
                       "chanbase " + std::to_string(CHANBASE_VERSION_MAJOR) +
                           "." + std::to_string(CHANBASE_VERSION_MINOR) + "." +
                           std::to_string(CHANBASE_VERSION_PATCH),
                       Tr("Print the version and exit"));
  // Each command's help ends with the tool's note too, unless it has a
  // footer of its own (commands take the footer that stands when they are
  // made); the main help adds a pointer to them, after the last one is made.
  app.footer(Tr(kCommonHelp));

  struct Parsed {
    CLI::App* cmd;
    std::function<void()> complete;
    CommandRun run;
  };
  std::vector<Parsed> commands;
  for (const auto& c : kCommands) {
    CommandForm form;
    form.name = c.name;
    CommandRun run = c.define(&form);
    CLI::App* cmd = app.add_subcommand(c.name);
    // Made again, in the group its options now have.
    cmd->set_help_flag("-h,--help", Tr("Print this help message and exit"));
    cmd->group(Tr("Subcommands"));
    commands.push_back({cmd, BuildCommand(cmd, form), std::move(run)});
  }
  app.footer(
      std::string(Tr("Run 'chanbase COMMAND --help' for each command.")) +
      "\n" +
      Tr("The same edits with the mouse: the editor in the browser,\n"
         "chanbase-editor.html (the command chanbase-editor opens it).\n") +
      Tr(kCommonHelp));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return ParseFailed(app, e);
  }

  // The parser gives --backup= the plain form's .bak; an empty suffix
  // names no backup and is refused.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--backup=")
      return CheckBackup("", "");

  try {
    for (const Parsed& c : commands) {
      if (!*c.cmd) continue;
      c.complete();
      return c.run();
    }
  } catch (const std::exception& e) {
    PrintError(Tr("unexpected failure: {error}", {{"error", e.what()}}));
    return kExitFailed;
  }
  return kExitUnreadable;
}

}  // namespace
