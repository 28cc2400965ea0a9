// The temporary files that saves of a database file left behind when they
// were killed before they could rename them over it.
#ifndef CHANBASE_CLI_LEFTOVERS_H_
#define CHANBASE_CLI_LEFTOVERS_H_

#include <string>
#include <vector>

namespace chanbase_cli {

struct Leftover {
  std::string name;  // the file's name, beside the database
  unsigned long pid;  // the process whose save wrote it
};

// The leftovers of saves of path, sorted by name: beside the file a save of
// path replaces (where a link leads). None when the directory cannot be
// read.
std::vector<Leftover> LeftoversOf(const std::string& path);

// One line for each, "NAME (process PID): ...": what it is, and that the
// next save removes it.
std::vector<std::string> DescribeLeftovers(const std::string& path,
                                           const std::vector<Leftover>& found);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_LEFTOVERS_H_
