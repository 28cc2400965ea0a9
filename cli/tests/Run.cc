#include "Run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Fixture.h"

extern char** environ;

namespace chanbase_cli_test {

using chanbase_test::ReadFile;
using chanbase_test::TempDir;

Running Start(const TempDir& dir, const std::vector<std::string>& args,
              const RunOptions& options) {
  // Output goes to files beside the fixtures: no pipe can fill and stall.
  static TempDir outputs;
  static int counter = 0;
  Running run;
  run.outPath = outputs.File(std::to_string(++counter));
  run.errPath = run.outPath + ".err";
  run.timeoutSeconds = options.timeoutSeconds;

  std::vector<std::string> argv = {CHANBASE_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const std::string stdoutPath =
      options.stdoutPath.empty() ? run.outPath : options.stdoutPath;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, run.errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The tool runs in dir, so relative paths name the fixtures' files.
  std::string script = "cd \"$0\" && exec \"$@\"";
  if (!options.limits.empty()) script = options.limits + " && " + script;
  std::vector<char*> shell = {
      const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
      const_cast<char*>(script.c_str()), const_cast<char*>(dir.path().c_str())};
  shell.insert(shell.end(), cargv.begin(), cargv.end());

  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, shell.data(), environ) ==
      0)
    run.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

Outcome Finish(const Running& run) {
  Outcome o;
  bool killed = false;
  if (run.pid > 0) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(run.timeoutSeconds);
    pid_t done;
    while ((done = waitpid(run.pid, &status, WNOHANG)) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(run.pid, SIGKILL);
        killed = true;
        done = waitpid(run.pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (done == run.pid && WIFEXITED(status)) o.status = WEXITSTATUS(status);
  }
  const std::vector<uint8_t> out = ReadFile(run.outPath),
                             err = ReadFile(run.errPath);
  o.out.assign(out.begin(), out.end());
  o.err.assign(err.begin(), err.end());
  if (killed)
    o.err += "(killed: still running after " +
             std::to_string(run.timeoutSeconds) + " s)\n";
  unlink(run.outPath.c_str());
  unlink(run.errPath.c_str());
  return o;
}

Outcome Chanbase(const TempDir& dir, const std::vector<std::string>& args,
                 const RunOptions& options) {
  return Finish(Start(dir, args, options));
}

std::vector<std::string> NamesIn(const std::string& path) {
  std::vector<std::string> names;
  for (const ProgNodeParam& p :
       chanbase_image::UsedSlotsIn<ProgNodeParam>(ReadFile(path)))
    names.push_back(p.Name);
  return names;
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
