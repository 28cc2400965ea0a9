#include "CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The parts of one of the parser's fixed English forms, "A<sep>B": false
// when the message is not of that form.
bool Split(const std::string& text, const std::string& sep, std::string* a,
           std::string* b) {
  const std::size_t at = text.find(sep);
  if (at == std::string::npos) return false;
  *a = text.substr(0, at);
  *b = text.substr(at + sep.size());
  return true;
}

// A choice among fixed words, refused in a sentence of the language.
std::string NotAChoice(const std::string& value,
                       const std::vector<std::string>& choices) {
  std::string list;
  for (const std::string& c : choices) list += (list.empty() ? "" : ", ") + c;
  return Tr("{value} is not one of: {choices}",
            {{"value", Shown(value)}, {"choices", list}});
}

}  // namespace

// The parser's error types each build their text from one or two fixed
// English forms around the names; the names are taken back out of those
// forms. A form this version of the parser does not have is said as the
// parser words it, behind a sentence of the language.
std::string ParserMessage(const CLI::Error& e) {
  const std::string what = e.what();
  std::string a, b;
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr &&
      EndsWith(what, " is required")) {
    const std::string name = what.substr(0, what.size() - 12);
    if (name == "A subcommand") return Tr("A command is required.");
    return Tr("{option} is required", {{"option", Shown(name)}});
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    if (Split(what, "The following argument was not expected: ", &a, &b))
      return Tr("The following argument was not expected: {arguments}",
                {{"arguments", Shown(b)}});
    if (Split(what, "The following arguments were not expected: ", &a, &b))
      return Tr("The following arguments were not expected: {arguments}",
                {{"arguments", Shown(b)}});
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr &&
      Split(what, " excludes ", &a, &b))
    return Tr("{option} excludes {other}",
              {{"option", Shown(a)}, {"other", Shown(b)}});
  if (dynamic_cast<const CLI::RequiresError*>(&e) != nullptr &&
      Split(what, " requires ", &a, &b))
    return Tr("{option} requires {other}",
              {{"option", Shown(a)}, {"other", Shown(b)}});
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr &&
      Split(what, ": ", &a, &b)) {
    std::string count, rest;
    if (EndsWith(b, " missing") && Split(b, " required ", &count, &rest))
      return Tr("{option} needs a value: {value}",
                {{"option", Shown(a)},
                 {"value", Shown(rest.substr(0, rest.size() - 8))}});
    if (StartsWith(b, "At Most ") && Split(b, " required but received ",
                                           &count, &rest))
      return TrN("{option} is given {n} time, and takes one value",
                 "{option} is given {n} times, and takes one value",
                 std::strtoul(rest.c_str(), nullptr, 10),
                 {{"option", Shown(a)}});
  }
  if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
    if (Split(what, "Could not convert: ", &a, &b) &&
        Split(b, " = ", &a, &b))
      return Tr("{option} cannot take the value {value}",
                {{"option", Shown(a)}, {"value", Shown(b)}});
    if (EndsWith(what, ": too many inputs for a flag"))
      return Tr("{option} takes no value",
                {{"option", Shown(what.substr(0, what.size() - 28))}});
  }
  // Said by the tool's own checks, in the language already, the value
  // escaped as they quote it.
  if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) return what;
  return Tr("The command line is wrong: {reason}", {{"reason", Shown(what)}});
}

std::string ParserFailure(const CLI::App*, const CLI::Error& e) {
  return ParserMessage(e) + "\n" +
         Tr("Run with --help for more information.") + "\n";
}

std::function<void()> BuildCommand(CLI::App* cmd, const CommandForm& form) {
  if (!form.about.empty()) cmd->description(form.about);
  std::vector<CLI::Option*> added;
  std::vector<std::pair<CLI::Option*, bool*>> given;
  for (const OptionForm& o : form.options) {
    CLI::Option* opt = nullptr;
    switch (o.kind) {
      case OptionForm::kArgument:
      case OptionForm::kValue:
        opt = cmd->add_option(o.names, *o.text, o.help);
        break;
      case OptionForm::kValues:
        opt = cmd->add_option(o.names, *o.texts, o.help)->expected(1, -1);
        break;
      case OptionForm::kFlag:
        opt = cmd->add_flag(o.names, *o.flag, o.help);
        break;
      case OptionForm::kFlagValue:
        opt = cmd->add_flag(o.names, *o.text, o.help)->type_name("");
        given.emplace_back(opt, o.flag);
        break;
      case OptionForm::kEncoding: {
        NameEncoding* encoding = o.encoding;
        opt = cmd->add_option_function<std::string>(
                     o.names,
                     [encoding](const std::string& text) {
                       ParseNameEncoding(text, encoding);
                     },
                     o.help)
                  ->check([](const std::string& text) {
                    NameEncoding e;
                    return ParseNameEncoding(text, &e)
                               ? std::string()
                               : Tr("not one of {encodings}",
                                    {{"encodings", Tr(kNameEncodings)}});
                  });
        break;
      }
    }
    if (o.kind != OptionForm::kFlag && o.kind != OptionForm::kFlagValue)
      opt->type_name(o.typeName);
    if (o.required) opt->required();
    // The parser's own check of the choices, for its description in the
    // help, and the tool's words for its refusal.
    if (!o.choices.empty())
      opt->check(CLI::Validator(
          [choices = o.choices](std::string& text) {
            for (const std::string& c : choices)
              if (c == text) return std::string();
            return NotAChoice(text, choices);
          },
          CLI::IsMember(o.choices).get_description()));
    if (o.excludes >= 0)
      added[static_cast<std::size_t>(o.excludes)]->excludes(opt);
    added.push_back(opt);
  }
  if (!form.footer.empty()) cmd->footer(form.footer);
  return [given] {
    for (const auto& [opt, flag] : given) *flag = opt->count() > 0;
  };
}

namespace {

// Whether word is one of the option's comma-separated names, the long ones
// only: a short name may stick its value to itself, which the plain shape
// leaves to the parser.
bool IsLongName(const std::string& names, const std::string& word) {
  std::size_t from = 0;
  for (;;) {
    std::size_t end = names.find(',', from);
    if (end == std::string::npos) end = names.size();
    std::size_t b = from, e = end;
    while (b < e && names[b] == ' ') ++b;
    while (e > b && names[e - 1] == ' ') --e;
    if (e - b > 2 && names.compare(b, 2, "--") == 0 &&
        names.compare(b, e - b, word) == 0)
      return true;
    if (end == names.size()) return false;
    from = end + 1;
  }
}

}  // namespace

bool ReadPlainWords(const CommandForm& form,
                    const std::vector<std::string>& words, std::size_t first,
                    const std::vector<std::string>& reserved) {
  const std::size_t count = form.options.size();
  // What each option takes: the range of words, or for a flag an empty one
  // at its place; at -1 when not given. On the stack: this runs per line.
  constexpr std::size_t kMaxOptions = 32;
  if (count > kMaxOptions) return false;
  std::pair<std::ptrdiff_t, std::ptrdiff_t> taken[kMaxOptions];
  std::fill(taken, taken + count, std::make_pair(std::ptrdiff_t{-1}, std::ptrdiff_t{-1}));
  bool anyValues = false, requiredArgument = false;
  for (const OptionForm& o : form.options) {
    // A flag's names may say a default or a negation; a value may go
    // through a function of its own.
    if (o.kind == OptionForm::kFlagValue || o.kind == OptionForm::kEncoding ||
        (o.kind == OptionForm::kFlag &&
         o.names.find_first_of("{!") != std::string::npos))
      return false;
    if (o.kind == OptionForm::kArgument && o.required) requiredArgument = true;
  }
  // What the parser would take for a value and nothing else: not an
  // option, not the end of a list or of a command (--, ++), not a command.
  const auto plain = [&reserved](const std::string& w) {
    return !w.empty() && w[0] != '-' && w != "++" &&
           std::find(reserved.begin(), reserved.end(), w) == reserved.end();
  };
  std::size_t nextArgument = 0;  // the arguments before it are given
  for (std::size_t i = first; i < words.size();) {
    const std::string& w = words[i];
    if (plain(w)) {
      while (nextArgument < count &&
             form.options[nextArgument].kind != OptionForm::kArgument)
        ++nextArgument;
      if (nextArgument == count) return false;  // no argument left for it
      taken[nextArgument++] = {static_cast<std::ptrdiff_t>(i),
                               static_cast<std::ptrdiff_t>(i + 1)};
      ++i;
      continue;
    }
    std::size_t k = 0;
    while (k < count && (form.options[k].kind == OptionForm::kArgument ||
                         !IsLongName(form.options[k].names, w)))
      ++k;
    if (k == count || taken[k].first >= 0) return false;
    const OptionForm& o = form.options[k];
    std::size_t end = i + 1;
    if (o.kind != OptionForm::kFlag) {
      while (end < words.size() && plain(words[end]) &&
             (o.kind == OptionForm::kValues || end == i + 1))
        ++end;
      if (end == i + 1) return false;  // no value
      if (o.kind == OptionForm::kValues) anyValues = true;
    }
    taken[k] = {static_cast<std::ptrdiff_t>(i + 1),
                static_cast<std::ptrdiff_t>(end)};
    i = end;
  }
  // Values run on over the words a required argument would take, where the
  // parser stops short of them.
  if (anyValues && requiredArgument) return false;
  for (std::size_t k = 0; k < count; ++k) {
    const OptionForm& o = form.options[k];
    const bool given = taken[k].first >= 0;
    if (o.required && !given) return false;
    if (!given) continue;
    if (o.excludes >= 0 &&
        taken[static_cast<std::size_t>(o.excludes)].first >= 0)
      return false;
    if (!o.choices.empty())
      for (std::ptrdiff_t v = taken[k].first; v < taken[k].second; ++v)
        if (std::find(o.choices.begin(), o.choices.end(),
                      words[static_cast<std::size_t>(v)]) == o.choices.end())
          return false;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const OptionForm& o = form.options[k];
    if (taken[k].first < 0) continue;
    const auto b = words.begin() + taken[k].first;
    const auto e = words.begin() + taken[k].second;
    switch (o.kind) {
      case OptionForm::kArgument:
      case OptionForm::kValue:
        *o.text = *b;
        break;
      case OptionForm::kValues:
        o.texts->assign(b, e);
        break;
      case OptionForm::kFlag:
        *o.flag = true;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace chanbase_cli
