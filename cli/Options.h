// The options that several commands share, with their help: --encoding,
// and the output options of every editing command (FILE, -o, --in-place,
// --force, -n, --backup) with the notes that end their help.
#ifndef CHANBASE_CLI_OPTIONS_H_
#define CHANBASE_CLI_OPTIONS_H_

#include <string>

#include "EditSession.h"
#include "Names.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace chanbase_cli {

// FILE, the database file a command that only reads takes.
void AddFileArgument(CLI::App* cmd, std::string* file);

// --encoding ENC: how names are shown and typed names read.
void AddEncodingOption(CLI::App* cmd, NameEncoding* encoding);

// What a save does, then the dry run and the backup: the end of every
// editing command's help.
extern const char kSaveHelp[];

// FILE and the output options of an editing command, added before the
// command's own and bound to a target of their own; Parsed() is that target
// once the command line is parsed.
class SaveOptions {
 public:
  SaveOptions() = default;
  SaveOptions(const SaveOptions&) = delete;
  SaveOptions& operator=(const SaveOptions&) = delete;

  void Add(CLI::App* cmd);
  EditTarget Parsed() const;

 private:
  EditTarget target_;
  // Given counts even with an empty suffix, so its presence is kept apart.
  CLI::Option* backup_ = nullptr;
};

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_OPTIONS_H_
