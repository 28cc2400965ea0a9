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

// Runs chanbase with args in dir (its working directory), with no stdin.
Outcome Chanbase(const chanbase_test::TempDir& dir,
                 const std::vector<std::string>& args);

// So a failing expectation shows what the tool printed.
std::ostream& operator<<(std::ostream& os, const Outcome& o);

bool Contains(const std::string& text, const std::string& part);

}  // namespace chanbase_cli_test

#endif  // CHANBASE_CLI_TESTS_RUN_H_
