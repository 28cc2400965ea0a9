// The wildcard patterns of delete --name, as a shell has them, over the
// UTF-8 characters of the pattern and the name: * any run of characters,
// ? one character, [abc], [a-z] and [!abc] (or [^abc]) one of a set, a ]
// first in a set being one of its members. A byte that starts no UTF-8
// character stands for itself, apart from every character. A [ without its
// ] is a character of its own, and a backslash is a character like any
// other, as names show it (\\, \xNN); [*] and [?] match those two
// themselves.
#ifndef CHANBASE_CLI_GLOB_H_
#define CHANBASE_CLI_GLOB_H_

#include <string>

namespace chanbase_cli {

// Whether text matches pattern as a whole. Time in proportion to the
// lengths of the two multiplied at worst, whatever the pattern: a run of
// stars never makes it try every way of splitting the text.
bool GlobMatch(const std::string& pattern, const std::string& text);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_GLOB_H_
