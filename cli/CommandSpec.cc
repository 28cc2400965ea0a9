/*
 * Describes a command's options as plain records: an adder makes an OptionSpec with the fields
 * common to the kinds, stores the address of the variable meant to take the value, and moves the
 * record to the end of options. Nothing is parsed here and the variables are not written to, but
 * they must live as long as something may write through the record.
 */
#include "CommandSpec.h"

#include <utility>

namespace chanbase_cli {

namespace {

// help is a std::string by value so that Encoding's string and the other adders' const char* both
// fit; it is then moved into the record.
OptionSpec Basic(OptionSpec::Kind kind, const char* names, std::string help,
                 const char* typeName = "", bool required = false) {
  OptionSpec o;
  o.kind = kind;
  o.names = names;
  o.help = std::move(help);
  o.typeName = typeName;
  o.required = required;
  return o;
}

std::size_t Push(CommandSpec* spec, OptionSpec o) {
  spec->options.push_back(std::move(o));
  return spec->options.size() - 1;
}

}  // namespace

std::size_t CommandSpec::Argument(const char* argName, std::string* value,
                                  const char* argHelp) {
  OptionSpec o = Basic(OptionSpec::kArgument, argName, argHelp, "", true);
  o.text = value;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::Value(const char* optNames, std::string* value,
                               const char* optHelp, const char* typeName,
                               bool required) {
  OptionSpec o =
      Basic(OptionSpec::kValue, optNames, optHelp, typeName, required);
  o.text = value;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::Values(const char* optNames,
                                std::vector<std::string>* values,
                                const char* optHelp, const char* typeName,
                                bool required) {
  OptionSpec o =
      Basic(OptionSpec::kValues, optNames, optHelp, typeName, required);
  o.texts = values;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::Choice(const char* optNames, std::string* value,
                                const char* optHelp, const char* typeName,
                                const std::vector<std::string>& choices) {
  // The record was moved into options by Value, so it is reached again by its index. A reference
  // into options would not do in place of an index kept for later, since another append may
  // reallocate the vector.
  const std::size_t k = Value(optNames, value, optHelp, typeName, true);
  options[k].choices = choices;
  return k;
}

std::size_t CommandSpec::Flag(const char* optNames, bool* value,
                              const char* optHelp) {
  OptionSpec o = Basic(OptionSpec::kFlag, optNames, optHelp);
  o.flag = value;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::FlagValue(const char* optNames, std::string* value,
                                   bool* given, const char* optHelp) {
  OptionSpec o = Basic(OptionSpec::kFlagValue, optNames, optHelp);
  o.text = value;
  o.flag = given;
  return Push(this, std::move(o));
}

std::size_t CommandSpec::Encoding(NameEncoding* value,
                                  const std::string& optHelp) {
  OptionSpec o = Basic(OptionSpec::kEncoding, "--encoding", optHelp, "ENC");
  o.encoding = value;
  return Push(this, std::move(o));
}

}  // namespace chanbase_cli
