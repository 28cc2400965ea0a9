// The tool's standard error and exit status, besides a command's own
// output: the exit statuses every workflow returns, the one way an error
// line goes out (to stderr, or to the C API's caller), and the check that
// stdout received all that was written to it.
#ifndef CHANBASE_CLI_CONSOLE_H_
#define CHANBASE_CLI_CONSOLE_H_

#include <string>

namespace chanbase_cli {

enum ExitStatus {
  kExitOk = 0,
  kExitFailed = 1,      // the operation failed, or check found problems
  kExitUnreadable = 2,  // the file cannot be read, or the command line is bad
};

// One line on stderr, "chanbase: " in front. Every byte that could drive a
// terminal goes out escaped, whatever the caller escaped already; the
// characters of a shown name stay (TerminalSafe).
void PrintError(const std::string& message);
// Put in front of every error until cleared with "": where in a script the
// tool stands.
void SetErrorContext(const std::string& context);
// While set, error lines are appended to *sink, each with its LF and
// without the prefix, instead of going to stderr: the tool's C API hands
// them to its caller.
void SetErrorSink(std::string* sink);

// rc, unless stdout lost some of what was written to it: then the reason is
// printed and rc becomes kExitFailed (or stays the failure it was).
int CheckOutput(int rc);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_CONSOLE_H_
