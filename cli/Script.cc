// edit --script: many edits in one session, one save at the end. Every
// line is parsed before FILE is loaded; the first line that fails stops
// the script with its line number, and nothing is written.
#include "Script.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <utility>

#include "CommandLine.h"
#include "Commands.h"
#include "EditSteps.h"
#include "Options.h"
#include "Text.h"
#include "Translate.h"
#include "Verbs.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;
using chanbase_i18n::TrNoop;

namespace {

// Words as a shell splits them: blanks separate; '...' is literal; "..."
// takes \" and \\; a backslash elsewhere takes the next character as it
// is; a # at the start of a word starts a comment. False with *error for a
// quote that is not closed on its line.
bool SplitWords(const std::string& line, std::vector<std::string>* words,
                std::string* error) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n || line[i] == '#') return true;
    std::string word;
    while (i < n && line[i] != ' ' && line[i] != '\t') {
      const char c = line[i];
      if (c == '\'' || c == '"') {
        const std::size_t close = [&] {
          for (std::size_t k = i + 1; k < n; ++k) {
            if (c == '"' && line[k] == '\\' && k + 1 < n) {
              ++k;
              continue;
            }
            if (line[k] == c) return k;
          }
          return std::string::npos;
        }();
        if (close == std::string::npos) {
          *error = c == '"' ? Tr("a double quote is not closed")
                            : Tr("a single quote is not closed");
          return false;
        }
        for (std::size_t k = i + 1; k < close; ++k) {
          if (c == '"' && line[k] == '\\' &&
              (line[k + 1] == '"' || line[k + 1] == '\\'))
            ++k;
          word += line[k];
        }
        i = close + 1;
      } else if (c == '\\' && i + 1 < n) {
        word += line[i + 1];
        i += 2;
      } else {
        word += c;
        ++i;
      }
    }
    words->push_back(std::move(word));
  }
}

struct Line {
  int number;
  EditStep step;
};

// Far above any script a person or a program writes for one list, far
// below the memory its parsed edits would take.
constexpr std::size_t kMaxScript = 4u << 20;
// The work of one script: two and a half edits for each program of a full
// list, and a run of about a minute at most, where 4 MiB of short lines
// would take a quarter of an hour.
constexpr std::size_t kMaxEdits = 10000;

}  // namespace

int RunScript(const EditTarget& target, const std::string& script) {
  std::ifstream file;
  if (script != "-") {
    file.open(script, std::ios::binary);
    if (!file) {
      PrintError(
          Tr("cannot read {file}: {reason}",
             {{"file", Shown(script)}, {"reason", std::strerror(errno)}}));
      return kExitUnreadable;
    }
  }
  std::istream& in = script == "-" ? std::cin : file;
  const std::string name =
      script == "-" ? std::string(Tr("standard input")) : Shown(script);

  // Each line is parsed as it comes in, so that a stream of nonsense stops
  // at its first line and one without end stops at the bound. A line of
  // plain options is read straight from the verbs' forms; one parser serves
  // every other line, a parse starting from a clear state. Either way the
  // arguments go back to what they were once the verbs were defined.
  CLI::App app;
  app.require_subcommand(1);
  EditArgs args;
  args.encoding = target.encoding;
  const EditVerbs verbs = AddEditVerbs(&app, &args);
  const EditArgs defaults = args;
  std::vector<Line> lines;
  // Untouched memory costs nothing; growing would move every step made.
  lines.reserve(kMaxEdits);
  std::vector<std::string> words;  // one line's, their memory kept
  std::string pending;
  std::size_t total = 0;
  int number = 0;
  auto parse = [&](std::string line) -> int {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    words.clear();
    std::string error;
    auto fail = [&](const std::string& why) {
      PrintError(Tr("{script}: line {line}: {reason}; nothing was written",
                    {{"script", name}, {"line", number}, {"reason", why}}));
      return static_cast<int>(kExitUnreadable);
    };
    if (!SplitWords(line, &words, &error)) return fail(error);
    if (words.empty()) return kExitOk;
    if (lines.size() == kMaxEdits)
      return fail(
          Tr("more than {max} edits in one script; split it into several",
             {{"max", kMaxEdits}}));

    args = defaults;
    // Most lines are a verb and plain options, which need no parser.
    if (EditStep step = PlainStep(verbs, words, args)) {
      lines.push_back({number, std::move(step)});
      return kExitOk;
    }
    const std::string verb = words[0];
    if (app.get_subcommands([&](CLI::App* sub) {
             return sub->check_name(verb);
           }).empty())
      return fail(
          Tr("'{word}' is no edit: a line starts with sort, delete, "
             "move or rename",
             {{"word", Shown(verb)}}));
    std::reverse(words.begin(), words.end());  // CLI11 takes them last first
    try {
      app.parse(words);
    } catch (const CLI::CallForHelp&) {
      return fail(Tr("--help is no edit; see: chanbase {verb} --help",
                     {{"verb", Shown(verb)}}));
    } catch (const CLI::ParseError& e) {
      return fail(
          Tr("{error} (a line holds one of sort, delete, move and "
             "rename with its options, without FILE, -o, --in-place, "
             "--force, -n and --backup)",
             {{"error", ParserMessage(e)}}));
    }
    lines.push_back({number, ParsedStep(verbs, args)});
    return kExitOk;
  };
  char buf[65536];
  for (;;) {
    in.read(buf, sizeof buf);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    total += got;
    if (total > kMaxScript) {
      PrintError(
          Tr("cannot read {script}: larger than {size} MiB, no edit "
             "script of a channel list; nothing was written",
             {{"script", name}, {"size", kMaxScript >> 20}}));
      return kExitUnreadable;
    }
    pending.append(buf, got);
    std::size_t from = 0;
    for (std::size_t nl; (nl = pending.find('\n', from)) != std::string::npos;
         from = nl + 1) {
      const int rc = parse(pending.substr(from, nl - from));
      if (rc != kExitOk) return rc;
    }
    pending.erase(0, from);
  }
  if (in.bad()) {
    PrintError(Tr("cannot read {script}: a read failed; nothing was written",
                  {{"script", name}}));
    return kExitUnreadable;
  }
  if (!pending.empty()) {
    const int rc = parse(pending);
    if (rc != kExitOk) return rc;
  }
  if (lines.empty()) {
    PrintError(
        Tr("{script} holds no edit; nothing was written", {{"script", name}}));
    return kExitFailed;
  }

  return RunEdit(target, [&](Database& db, std::string* done) -> int {
    std::string all;
    // A later line can move what an earlier one placed: where the save puts
    // the programs is told once, of the state it saves.
    HoldSavedPlaces();
    for (const Line& line : lines) {
      std::string one;
      SetErrorContext(Tr("{script}: line {line}",
                         {{"script", name}, {"line", line.number}}));
      const int rc = line.step(db, &one);
      SetErrorContext("");
      if (rc != kExitOk) {
        NoteHeldSavedPlaces(nullptr);
        PrintError(Tr("{script}: stopped at line {line}; nothing was written",
                      {{"script", name}, {"line", line.number}}));
        return rc;
      }
      all += (all.empty() ? "" : "\n") + one;
    }
    NoteHeldSavedPlaces(&db, target.encoding);
    *done = all + "\n" +
            TrN("ran {n} edit of {script} in one session",
                "ran {n} edits of {script} in one session", lines.size(),
                {{"script", name}});
    return kExitOk;
  });
}

CommandRun DefineEdit(CommandForm* form) {
  form->about =
      Tr("Run many edits from a script in one session, with one save.");
  struct Args {
    SaveOptions save;
    std::string script;
  };
  const auto a = std::make_shared<Args>();
  a->save.Add(form);
  form->Value("--script", &a->script,
              Tr("the edits, one a line; - reads standard input"), "SCRIPT",
              true);
  form->footer =
      std::string(
          Tr("Each line holds one of sort, delete, move and rename with its\n"
             "options, as on the command line without FILE, -o, --in-place,\n"
             "--force, -n and --backup (those go to edit itself); words split\n"
             "as a shell splits them, with '...' and \"...\" for names with\n"
             "blanks; # starts a comment. For example:\n"
             "  delete --type 2 --sat 1      # no radio on satellite 1\n"
             "  rename --prog 7 \"Bergblick HD\"\n"
             "  move --prog 7 --to-index 0\n"
             "Records are named by the node IDs of FILE as loaded: they hold "
             "over\n"
             "the whole script, until its one save at the end. Every line is\n"
             "read before FILE is loaded; the first line that fails stops the\n"
             "script with its line number, and nothing is written.\n")) +
      Tr(kSaveHelp);
  return [a] { return RunScript(a->save.Parsed(), a->script); };
}

}  // namespace chanbase_cli
