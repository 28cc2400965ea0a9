// chanbase_web_ops: the editor benchmark's native side. Writes the full
// sample to a temporary file and prints the times of TimeOps, one
// "name<TAB>seconds" line each, as the WebAssembly module returns them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "DbImage.h"
#include "FullSample.h"
#include "OpsTimer.h"

int main() {
  std::error_code ec;
  const auto dir = std::filesystem::temp_directory_path(ec) /
                   ("chanbase-web-ops-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir, ec);
  const std::string file = (dir / "ops.db").string();
  int rc = 1;
  if (chanbase_image::WriteFile(file, chanbase_web::FullSample().Bytes())) {
    for (const chanbase_web::OpTime& t :
         chanbase_web::TimeOps(file, (dir / "ops-saved.db").string()))
      std::printf("%s\t%.9f\n", t.name.c_str(), t.seconds);
    rc = 0;
  }
  std::filesystem::remove_all(dir, ec);
  return rc;
}
