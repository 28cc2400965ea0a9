// The tool's text on Windows is UTF-8, as on Linux: its arguments arrive
// from the system as UTF-16 and are made UTF-8 once, before the parser sees
// them, and what it writes to a console goes to the console as UTF-16, so
// that a typed or shown "Café" is that word whatever the console's code
// page. Output redirected to a file or a pipe stays the same bytes as on
// Linux. Elsewhere these do nothing (UseConsoleText) or are not declared.
#ifndef CHANBASE_CLI_WINDOWSCONSOLE_H_
#define CHANBASE_CLI_WINDOWSCONSOLE_H_

#include <string>
#include <vector>

namespace chanbase_cli {

#ifdef _WIN32
// The arguments of wmain in UTF-8. An unpaired surrogate, which no UTF-8
// holds, becomes U+FFFD.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#endif

// From here on std::cout and std::cerr, where they are a console, write
// their UTF-8 as the console's own characters. Call it once, before any
// output.
void UseConsoleText();

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_WINDOWSCONSOLE_H_
