// edit --script: many edits in one session, one save at the end. Every
// line is parsed before FILE is loaded; the first line that fails stops
// the script with its line number, and nothing is written.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "Commands.h"
#include "EditSteps.h"
#include "Options.h"
#include "Text.h"
#include "Verbs.h"

namespace chanbase_cli {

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
          *error = std::string("a ") + (c == '"' ? "double" : "single") +
                   " quote is not closed";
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
    words->push_back(word);
  }
}

struct Line {
  int number;
  EditStep step;
};

}  // namespace

int RunScript(const EditTarget& target, const std::string& script) {
  std::string text;
  if (script == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin),
                std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(script, std::ios::binary);
    if (!in) {
      PrintError("cannot read " + Shown(script) + ": " + std::strerror(errno));
      return kExitUnreadable;
    }
    text.assign(std::istreambuf_iterator<char>(in),
                std::istreambuf_iterator<char>());
  }
  const std::string name =
      script == "-" ? "standard input" : Shown(script);

  std::vector<Line> lines;
  std::size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    std::string error;
    auto fail = [&](const std::string& why) {
      PrintError(name + ": line " + std::to_string(number) + ": " + why +
                 "; nothing was written");
      return static_cast<int>(kExitUnreadable);
    };
    if (!SplitWords(line, &words, &error)) return fail(error);
    if (words.empty()) continue;

    CLI::App app;
    app.require_subcommand(1);
    EditArgs args;
    args.encoding = target.encoding;
    const EditVerbs verbs = AddEditVerbs(&app, &args);
    const std::string verb = words[0];
    if (app.get_subcommands([&](CLI::App* sub) {
             return sub->check_name(verb);
           }).empty())
      return fail("'" + Shown(verb) +
                  "' is no edit: a line starts with sort, delete, move or "
                  "rename");
    std::reverse(words.begin(), words.end());  // CLI11 takes them last first
    try {
      app.parse(words);
    } catch (const CLI::CallForHelp&) {
      return fail("--help is no edit; see: chanbase " + Shown(verb) +
                  " --help");
    } catch (const CLI::ParseError& e) {
      return fail(Shown(e.what()) +
                  " (a line holds one of sort, delete, move and rename with "
                  "its options, without FILE, -o, --in-place, --force, -n and "
                  "--backup)");
    }
    lines.push_back({number, ParsedStep(verbs, args)});
  }
  if (lines.empty()) {
    PrintError(name + " holds no edit; nothing was written");
    return kExitFailed;
  }

  return RunEdit(target, [&](Database& db, std::string* done) -> int {
    std::string all;
    for (const Line& line : lines) {
      std::string one;
      SetErrorContext(name + ": line " + std::to_string(line.number));
      const int rc = line.step(db, &one);
      SetErrorContext("");
      if (rc != kExitOk) {
        PrintError(name + ": stopped at line " + std::to_string(line.number) +
                   "; nothing was written");
        return rc;
      }
      all += (all.empty() ? "" : "\n") + one;
    }
    *done = all + "\nran " + Plural(lines.size(), "edit", "edits") + " of " +
            name + " in one session";
    return kExitOk;
  });
}

CommandRun DefineEdit(CommandSpec* spec) {
  spec->about = "Run many edits from a script in one session, with one save.";
  struct Args {
    SaveOptions save;
    std::string script;
  };
  const auto a = std::make_shared<Args>();
  a->save.Add(spec);
  spec->Value("--script", &a->script,
              "the edits, one a line; - reads standard input", "SCRIPT", true);
  spec->footer =
      std::string(
          "Each line holds one of sort, delete, move and rename with its\n"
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
          "script with its line number, and nothing is written.\n") +
      kSaveHelp;
  return [a] { return RunScript(a->save.Parsed(), a->script); };
}

}  // namespace chanbase_cli
