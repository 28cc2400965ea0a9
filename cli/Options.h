// The options that several commands share, with their help: FILE, --encoding,
// and the output options of every editing command (FILE, -o, --in-place,
// --force, -n, --backup) with the notes that end their help.
#ifndef CHANBASE_CLI_OPTIONS_H_
#define CHANBASE_CLI_OPTIONS_H_

#include <memory>
#include <string>

#include "CommandForm.h"
#include "Names.h"
#include "session/EditSession.h"

namespace chanbase_cli {

// FILE, the database file a command that only reads takes.
void AddFileArgument(CommandForm* form, std::string* file);
// The same bound to a string of its own, for a command whose only argument
// it is.
std::shared_ptr<std::string> AddFile(CommandForm* form);

// --encoding ENC: how names are shown and typed names read.
void AddEncodingOption(CommandForm* form, NameEncoding* encoding);

// The tool's note on node IDs, names and exit statuses: the end of the
// main help, and of each command's that has no footer of its own.
extern const char* const kCommonHelp;

// What a save does, then the dry run and the backup: the end of every
// editing command's help.
extern const char* const kSaveHelp;

// FILE and the output options of an editing command, added before the
// command's own and bound to a target of their own; Parsed() is that target
// once the command line is parsed.
class SaveOptions {
 public:
  SaveOptions() = default;
  SaveOptions(const SaveOptions&) = delete;
  SaveOptions& operator=(const SaveOptions&) = delete;

  void Add(CommandForm* form);
  EditTarget Parsed() const;

 private:
  EditTarget target_;
  // Given counts even with an empty suffix, so its presence is kept apart.
  bool backupGiven_ = false;
};

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_OPTIONS_H_
