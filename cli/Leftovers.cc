#include "Leftovers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <limits.h>
#include <unistd.h>
#endif

#include "Text.h"
#include "chanbase/ChanbaseTemporary.h"

namespace chanbase_cli {

std::vector<Leftover> LeftoversOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = path;
  // The library replaces what a link leads to, and writes beside that.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  const fs::path dir =
      target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string base = target.filename().string();
#ifdef _WIN32
  const std::size_t nameMax = 255;
#else
  const long max = pathconf(dir.c_str(), _PC_NAME_MAX);
  const std::size_t nameMax = max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
#endif
  std::vector<Leftover> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    unsigned long pid;
    if (ChanbaseIsTemporaryName(name.c_str(), base.c_str(), nameMax, &pid))
      found.push_back({name, pid});
  }
  std::sort(found.begin(), found.end(),
            [](const Leftover& a, const Leftover& b) { return a.name < b.name; });
  return found;
}

std::vector<std::string> DescribeLeftovers(const std::string& path,
                                           const std::vector<Leftover>& found) {
  std::vector<std::string> lines;
  for (const Leftover& l : found)
    lines.push_back(Shown(l.name) + " (process " + std::to_string(l.pid) +
                    "): a save that did not finish; the next save of " +
                    Shown(path) + " removes it once that process has ended");
  return lines;
}

}  // namespace chanbase_cli
