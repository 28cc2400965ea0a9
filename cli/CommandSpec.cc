#include "CommandSpec.h"

namespace chanbase_cli {

namespace {

std::size_t Push(CommandSpec* spec, OptionSpec o) {
  spec->options.push_back(std::move(o));
  return spec->options.size() - 1;
}

}  // namespace

std::size_t CommandSpec::Argument(const char* argName, std::string* value,
                                  const char* argHelp) {
  OptionSpec o;
  o.kind = OptionSpec::kArgument;
  o.names = argName;
  o.help = argHelp;
  o.required = true;
  o.text = value;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::Value(const char* optNames, std::string* value,
                               const char* optHelp, const char* typeName,
                               bool required) {
  OptionSpec o;
  o.kind = OptionSpec::kValue;
  o.names = optNames;
  o.help = optHelp;
  o.typeName = typeName;
  o.required = required;
  o.text = value;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::Values(const char* optNames,
                                std::vector<std::string>* values,
                                const char* optHelp, const char* typeName,
                                bool required) {
  OptionSpec o;
  o.kind = OptionSpec::kValues;
  o.names = optNames;
  o.help = optHelp;
  o.typeName = typeName;
  o.required = required;
  o.texts = values;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::Choice(const char* optNames, std::string* value,
                                const char* optHelp, const char* typeName,
                                const std::vector<std::string>& choices) {
  const std::size_t k = Value(optNames, value, optHelp, typeName, true);
  options[k].choices = choices;
  return k;
}

std::size_t CommandSpec::Flag(const char* optNames, bool* value,
                              const char* optHelp) {
  OptionSpec o;
  o.kind = OptionSpec::kFlag;
  o.names = optNames;
  o.help = optHelp;
  o.flag = value;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::FlagValue(const char* optNames, std::string* value,
                                   bool* given, const char* optHelp) {
  OptionSpec o;
  o.kind = OptionSpec::kFlagValue;
  o.names = optNames;
  o.help = optHelp;
  o.text = value;
  o.flag = given;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::Encoding(NameEncoding* value,
                                  const std::string& optHelp) {
  OptionSpec o;
  o.kind = OptionSpec::kEncoding;
  o.names = "--encoding";
  o.help = optHelp;
  o.typeName = "ENC";
  o.encoding = value;
  return Push(this, std::move(o));
}

}  // namespace chanbase_cli
