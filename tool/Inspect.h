// The workflows that only read a file: info, list, tree, check and export.
// Each returns the process's exit status (Console.h), prints its answer to
// stdout and its errors to stderr, prefixed with "chanbase: ".
#ifndef CHANBASE_TOOL_INSPECT_H_
#define CHANBASE_TOOL_INSPECT_H_

#include <string>

#include "Console.h"
#include "Database.h"
#include "Names.h"

namespace chanbase_cli {

int RunInfo(const std::string& path);
int RunList(const std::string& path, const std::string& what,
            const std::string& sat, const std::string& tp,
            NameEncoding encoding = NameEncoding::kBytes);
int RunTree(const std::string& path);
int RunCheck(const std::string& path);
int RunExport(const std::string& path, const std::string& format,
              NameEncoding encoding = NameEncoding::kBytes);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_INSPECT_H_
