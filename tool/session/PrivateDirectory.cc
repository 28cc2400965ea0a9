#include "PrivateDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "Text.h"

namespace chanbase_cli {

std::filesystem::path PrivateDirectory(std::string* reason) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) {
    *reason = "no directory for temporary files: " + ec.message();
    return {};
  }
#ifdef _WIN32
  // The temporary directory is the user's own; a new name in it is taken
  // by the first that creates it.
  for (unsigned n = 0; n < 1000; ++n) {
    const std::filesystem::path dir =
        base / ("chanbase-sample-" + std::to_string(GetCurrentProcessId()) +
                "-" + std::to_string(n));
    if (std::filesystem::create_directory(dir, ec)) return dir;
    if (ec) break;
  }
  *reason = "cannot make a directory in " + Shown(base.string()) +
            (ec ? ": " + ec.message() : std::string());
  return {};
#else
  // mkdtemp makes it with mode 0700, whatever the umask.
  std::string name = (base / "chanbase-sample-XXXXXX").string();
  if (mkdtemp(&name[0]) == nullptr) {
    *reason = "cannot make a directory in " + Shown(base.string()) + ": " +
              std::strerror(errno);
    return {};
  }
  return name;
#endif
}

}  // namespace chanbase_cli
