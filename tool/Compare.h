// The workflows that compare: the records two files differ in, the
// duplicates of one. Each returns the process's exit status (Console.h) and
// prints its errors to stderr, prefixed with "chanbase: ".
#ifndef CHANBASE_TOOL_COMPARE_H_
#define CHANBASE_TOOL_COMPARE_H_

#include <string>

#include "Console.h"
#include "Names.h"

namespace chanbase_cli {

// diff exits 0 when A and B hold the same records in the same order, 1
// when they differ, 2 when either cannot be read.
// With lists, each difference as a person says it (ListEdits.h), names
// read by encoding; the exit status is the same either way.
int RunDiff(const std::string& a, const std::string& b, bool lists = false,
            NameEncoding encoding = NameEncoding::kBytes);
int RunDupes(const std::string& path);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_COMPARE_H_
