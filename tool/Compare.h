// The workflows that compare: the records two files differ in, the
// duplicates of one. Each returns the process's exit status (Console.h) and
// prints its errors to stderr, prefixed with "chanbase: ".
#ifndef CHANBASE_TOOL_COMPARE_H_
#define CHANBASE_TOOL_COMPARE_H_

#include <string>

#include "Console.h"

namespace chanbase_cli {

// diff exits 0 when A and B hold the same records in the same order, 1
// when they differ, 2 when either cannot be read.
int RunDiff(const std::string& a, const std::string& b);
int RunDupes(const std::string& path);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_COMPARE_H_
