#include "Run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Fixture.h"

extern char** environ;

namespace chanbase_cli_test {

using chanbase_test::ReadFile;
using chanbase_test::TempDir;

Outcome Chanbase(const TempDir& dir, const std::vector<std::string>& args) {
  // Output goes to files beside the fixtures: no pipe can fill and stall.
  static TempDir outputs;
  static int counter = 0;
  const std::string outPath = outputs.File(std::to_string(++counter));
  const std::string errPath = outPath + ".err";

  std::vector<std::string> argv = {CHANBASE_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The tool runs in dir, so relative paths name the fixtures' files.
  const std::string script = "cd \"$0\" && exec \"$@\"";
  std::vector<char*> shell = {
      const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
      const_cast<char*>(script.c_str()), const_cast<char*>(dir.path().c_str())};
  shell.insert(shell.end(), cargv.begin(), cargv.end());

  Outcome o;
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, shell.data(), environ) ==
      0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      o.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  const std::vector<uint8_t> out = ReadFile(outPath), err = ReadFile(errPath);
  o.out.assign(out.begin(), out.end());
  o.err.assign(err.begin(), err.end());
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return o;
}

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "exit " << o.status << "\n--- stdout\n"
            << o.out << "--- stderr\n"
            << o.err;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace chanbase_cli_test
