// The temporary files of saves of a database file beside it: the leftovers
// of saves that were killed before they could rename theirs over it, and
// what only looks like one. The library decides which is which
// (chanbase/ChanbaseFile.h); the tool only says so.
#ifndef CHANBASE_CLI_LEFTOVERS_H_
#define CHANBASE_CLI_LEFTOVERS_H_

#include <string>
#include <vector>

namespace chanbase_cli {

struct Leftover {
  std::string name;   // the file's name, beside the database
  unsigned long pid;  // the process whose save wrote it, by its name
  int state;          // CHANBASE_TEMPORARY_*
  bool backup;        // of a write of FILE.bak, the default backup
  bool removable() const;  // the next save removes it
};

// The files named as temporary files of saves of path, and of the writes
// of its default backup path.bak, sorted by name: beside the file a save of
// path replaces (where a link leads). None when the directory cannot be
// read.
std::vector<Leftover> LeftoversOf(const std::string& path);

// What l is, and whether the next save removes it: "NAME (process PID): ...".
std::string DescribeLeftover(const std::string& path, const Leftover& l);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_LEFTOVERS_H_
