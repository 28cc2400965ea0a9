// A scratch directory nobody but this user can look into or plant a link
// in: for the bytes the tool saves only to read them back (the sample before
// its load, a dry run's save).
#ifndef CHANBASE_CLI_PRIVATEDIRECTORY_H_
#define CHANBASE_CLI_PRIVATEDIRECTORY_H_

#include <filesystem>
#include <string>

namespace chanbase_cli {

// A new directory that only this user may enter, in the system's place
// for temporary files; empty, with *reason, when none can be made. The
// caller removes it.
std::filesystem::path PrivateDirectory(std::string* reason);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_PRIVATEDIRECTORY_H_
