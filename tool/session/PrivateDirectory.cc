#include "PrivateDirectory.h"

#include <system_error>

#include "Platform.h"
#include "Text.h"

namespace chanbase_cli {

std::filesystem::path PrivateDirectory(std::string* reason) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) {
    *reason = "no directory for temporary files: " + ec.message();
    return {};
  }
  std::string why;
  std::filesystem::path dir =
      platform::MakePrivateDirectory(base, "chanbase-sample-", &why);
  if (dir.empty())
    *reason = "cannot make a directory in " + Shown(base.string()) +
              (why.empty() ? std::string() : ": " + why);
  return dir;
}

}  // namespace chanbase_cli
