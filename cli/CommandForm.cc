/*
 * Turns each option a command declares into one OptionForm: the adders build it through Basic,
 * hang the caller's variable on the pointer that suits the kind, and append it through Push. Only
 * addresses are kept, so the variables must outlive the parse that writes to them. Options are
 * only appended here, so an index returned earlier stays good for a later option's excludes.
 */
#include "CommandForm.h"

#include <utility>

namespace chanbase_cli {

namespace {

OptionForm Basic(OptionForm::Kind kind, const char* names, std::string help,
                 const char* typeName = "", bool required = false) {
  OptionForm o;
  o.kind = kind;
  o.names = names;
  o.help = std::move(help);
  o.typeName = typeName;
  o.required = required;
  return o;
}

// The index is taken after the append, so the first option gets 0 and the third 2.
std::size_t Push(CommandForm* form, OptionForm o) {
  form->options.push_back(std::move(o));
  return form->options.size() - 1;
}

}  // namespace

std::size_t CommandForm::Argument(const char* argName, std::string* value,
                                  const char* argHelp) {
  OptionForm o = Basic(OptionForm::kArgument, argName, argHelp, "", true);
  o.text = value;
  return Push(this, std::move(o));
}

std::size_t CommandForm::Value(const char* optNames, std::string* value,
                               const char* optHelp, const char* typeName,
                               bool required) {
  OptionForm o =
      Basic(OptionForm::kValue, optNames, optHelp, typeName, required);
  o.text = value;
  return Push(this, std::move(o));
}

std::size_t CommandForm::Values(const char* optNames,
                                std::vector<std::string>* values,
                                const char* optHelp, const char* typeName,
                                bool required) {
  OptionForm o =
      Basic(OptionForm::kValues, optNames, optHelp, typeName, required);
  o.texts = values;
  return Push(this, std::move(o));
}

std::size_t CommandForm::Choice(const char* optNames, std::string* value,
                                const char* optHelp, const char* typeName,
                                const std::vector<std::string>& choices) {
  // Value has already moved the option into the list, so choices is set through its index. With an
  // empty choices BuildCommand adds no check, and the option takes whatever text is given.
  const std::size_t k = Value(optNames, value, optHelp, typeName, true);
  options[k].choices = choices;
  return k;
}

std::size_t CommandForm::Flag(const char* optNames, bool* value,
                              const char* optHelp) {
  OptionForm o = Basic(OptionForm::kFlag, optNames, optHelp);
  o.flag = value;
  return Push(this, std::move(o));
}

std::size_t CommandForm::FlagValue(const char* optNames, std::string* value,
                                   bool* given, const char* optHelp) {
  OptionForm o = Basic(OptionForm::kFlagValue, optNames, optHelp);
  o.text = value;
  o.flag = given;
  return Push(this, std::move(o));
}

std::size_t CommandForm::Encoding(NameEncoding* value,
                                  const std::string& optHelp) {
  // The name is fixed, so a form can hold one such option: the parser throws on a name added
  // twice.
  OptionForm o = Basic(OptionForm::kEncoding, "--encoding", optHelp, "ENC");
  o.encoding = value;
  return Push(this, std::move(o));
}

}  // namespace chanbase_cli
