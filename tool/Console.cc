#include "Console.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

namespace {
std::string errorContext;
std::string* errorSink = nullptr;
}  // namespace

void SetErrorContext(const std::string& context) { errorContext = context; }

void SetErrorSink(std::string* sink) { errorSink = sink; }

void PrintError(const std::string& message) {
  // Paths and names are escaped where they go into a message; this is the
  // net under them, so that no byte that drives a terminal goes out raw,
  // while a name shown by an encoding keeps its characters.
  const std::string text =
      (errorContext.empty() ? "" : errorContext + ": ") + message;
  const std::string safe = TerminalSafe(text);
  if (errorSink != nullptr)
    *errorSink += safe + '\n';
  else
    std::cerr << "chanbase: " << safe << '\n';
}

// As cat and sort do: output that did not reach its file is a failure, also
// when the command itself went well (a full disk behind a redirection would
// otherwise leave an empty backup and exit 0).
int CheckOutput(int rc) {
  errno = 0;
  std::cout.flush();
  const bool failed =
      !std::cout.good() || std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!failed) return rc;
  const int err = errno;
  PrintError(chanbase_i18n::Tr(
      "cannot write the output: {reason}",
      {{"reason",
        err != 0 ? std::strerror(err) : chanbase_i18n::Tr("write error")}}));
  return rc == kExitOk ? kExitFailed : rc;
}

}  // namespace chanbase_cli
