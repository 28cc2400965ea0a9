// Running the chanbase binary and reading what it left behind.
#ifndef CHANBASE_CLI_TESTS_RUN_H_
#define CHANBASE_CLI_TESTS_RUN_H_

#include <ostream>
#include <string>
#include <vector>

#include "Fixture.h"

namespace chanbase_cli_test {

struct Outcome {
  int status = -1;  // exit status; -1 when the process did not exit
  std::string out;
  std::string err;
};

struct RunOptions {
  // What stdin reads instead of nothing.
  std::string stdinPath;
  // Where stdout goes instead of being captured, such as /dev/full.
  std::string stdoutPath;
  // Shell commands run before the tool, such as "ulimit -f 100". POSIX
  // only: on Windows a run with limits does not start (status -1).
  std::string limits;
  // A run that has not ended by then is killed, and its status is -1:
  // a hanging tool fails its test instead of stalling the suite.
  int timeoutSeconds = 120;
};

// A run that was started and not yet waited for.
struct Running {
  int pid = -1;            // POSIX
  void* process = nullptr;  // Windows: the process's handle
  std::string outPath, errPath;
  int timeoutSeconds = 0;
};

// Runs chanbase with args in dir (its working directory), with no stdin
// unless options give one.
Outcome Chanbase(const chanbase_test::TempDir& dir,
                 const std::vector<std::string>& args,
                 const RunOptions& options = {});

// The same in two halves, so that several runs can go at once.
Running Start(const chanbase_test::TempDir& dir,
              const std::vector<std::string>& args,
              const RunOptions& options = {});
Outcome Finish(const Running& run);

// The names of the used programs of the database file at path, in slot
// order.
std::vector<std::string> NamesIn(const std::string& path);

// So a failing expectation shows what the tool printed.
std::ostream& operator<<(std::ostream& os, const Outcome& o);

bool Contains(const std::string& text, const std::string& part);

// What a path may hold that is no regular file, each made at a path by its
// make: a directory, and on POSIX a FIFO and a link to the file "other"
// beside it, which make writes too. Remove with RemoveAll.
struct NotAFile {
  const char* what;
  void (*make)(const std::string& path);
};
std::vector<NotAFile> NotRegularFiles();
// path and the other file of a link, whatever they are.
void RemoveAll(const std::string& path);

}  // namespace chanbase_cli_test

#endif  // CHANBASE_CLI_TESTS_RUN_H_
