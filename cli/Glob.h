// The wildcard patterns of delete --name, as a shell has them: * any run of
// bytes, ? one byte, [abc], [a-z] and [!abc] (or [^abc]) one of a set, a ]
// first in a set being one of its bytes. A [ without its ] is a byte of its
// own, and a backslash is a byte like any other, as names show it (\\,
// \xNN); [*] and [?] match those two themselves.
#ifndef CHANBASE_CLI_GLOB_H_
#define CHANBASE_CLI_GLOB_H_

#include <string>

namespace chanbase_cli {

// Whether name matches pattern as a whole. Time in proportion to the
// lengths of the two multiplied at worst, whatever the pattern: a run of
// stars never makes it try every way of splitting the name.
bool GlobMatch(const std::string& pattern, const std::string& name);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_GLOB_H_
