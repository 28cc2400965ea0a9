/*
 * Walks a form's options in order and adds each to a CLI11 subcommand, bound to the form's
 * variables, then applies what the kinds share: type name, required, choices, exclusion. What can
 * only be known after the parse is left to the function it returns.
 */
#include "CommandLine.h"

#include <string>
#include <utility>
#include <vector>

namespace chanbase_cli {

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
        // The check below runs before this callback, so the callback can drop ParseNameEncoding's
        // result. It captures the pointer rather than o, which belongs to the form.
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
    if (o.kind != OptionForm::kFlag && o.kind != OptionForm::kFlagValue)
      opt->type_name(o.typeName);
    if (o.required) opt->required();
    if (!o.choices.empty()) opt->check(CLI::IsMember(o.choices));
    // added grows by one per option and so is indexed like form.options; excludes must name an
    // earlier entry, so option 3 may name 0 to 2.
    if (o.excludes >= 0)
      added[static_cast<std::size_t>(o.excludes)]->excludes(opt);
    added.push_back(opt);
  }
  if (!form.footer.empty()) cmd->footer(form.footer);
  // given is copied in, but its option pointers belong to cmd, which must still be alive when this
  // runs.
  return [given] {
    for (const auto& [opt, flag] : given) *flag = opt->count() > 0;
  };
}

}  // namespace chanbase_cli
