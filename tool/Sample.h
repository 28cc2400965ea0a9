// A small synthetic database to try the tool on, written to out; an
// existing out only with force. Returns the process's exit status
// (Console.h) and prints its errors to stderr, prefixed with "chanbase: ".
#ifndef CHANBASE_TOOL_SAMPLE_H_
#define CHANBASE_TOOL_SAMPLE_H_

#include <string>

#include "Console.h"

namespace chanbase_cli {

int RunSample(const std::string& out, bool force);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_SAMPLE_H_
