#include "CommandLine.h"

#include <string>
#include <utility>
#include <vector>

namespace chanbase_cli {

std::function<void()> BuildCommand(CLI::App* cmd, const CommandSpec& spec) {
  if (!spec.about.empty()) cmd->description(spec.about);
  std::vector<CLI::Option*> added;
  std::vector<std::pair<CLI::Option*, bool*>> given;
  for (const OptionSpec& o : spec.options) {
    CLI::Option* opt = nullptr;
    switch (o.kind) {
      case OptionSpec::kArgument:
      case OptionSpec::kValue:
        opt = cmd->add_option(o.names, *o.text, o.help);
        break;
      case OptionSpec::kValues:
        opt = cmd->add_option(o.names, *o.texts, o.help)->expected(1, -1);
        break;
      case OptionSpec::kFlag:
        opt = cmd->add_flag(o.names, *o.flag, o.help);
        break;
      case OptionSpec::kFlagValue:
        opt = cmd->add_flag(o.names, *o.text, o.help)->type_name("");
        given.emplace_back(opt, o.flag);
        break;
      case OptionSpec::kEncoding: {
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
                               : std::string("not one of ") + kNameEncodings;
                  });
        break;
      }
    }
    if (o.kind != OptionSpec::kFlag && o.kind != OptionSpec::kFlagValue)
      opt->type_name(o.typeName);
    if (o.required) opt->required();
    if (!o.choices.empty()) opt->check(CLI::IsMember(o.choices));
    if (o.excludes >= 0)
      added[static_cast<std::size_t>(o.excludes)]->excludes(opt);
    added.push_back(opt);
  }
  if (!spec.footer.empty()) cmd->footer(spec.footer);
  return [given] {
    for (const auto& [opt, flag] : given) *flag = opt->count() > 0;
  };
}

}  // namespace chanbase_cli
