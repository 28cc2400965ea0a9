/*
 * Makes a scratch directory under the system's temporary directory, and on failure returns an
 * empty path with a translated reason.
 */
#include "PrivateDirectory.h"

#include <system_error>

#include "Platform.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

std::filesystem::path PrivateDirectory(std::string* reason) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  // The error_code overload reports a missing temporary directory here instead of throwing.
  if (ec) {
    *reason = Tr("no directory for temporary files: {reason}",
                 {{"reason", ec.message()}});
    return {};
  }
  std::string why;
  std::filesystem::path dir =
      platform::MakePrivateDirectory(base, "chanbase-sample-", &why);
  // The platform call may fail without saying why; the message then leaves the reason out.
  if (dir.empty())
    *reason = why.empty()
                  ? Tr("cannot make a directory in {dir}",
                       {{"dir", Shown(base.string())}})
                  : Tr("cannot make a directory in {dir}: {reason}",
                       {{"dir", Shown(base.string())}, {"reason", why}});
  return dir;
}

}  // namespace chanbase_cli
