/*
 * Starts the chanbase tool as a child process, waits for it under a time limit and gathers its
 * exit status and output. Start redirects the three standard streams to files and returns a
 * Running; Finish waits on that, kills a run that is too slow, and lets Collect read and delete
 * the files. Windows and POSIX each have their own Start and Finish around the shared NewRun and
 * Collect. Each started run needs one Finish, which releases the process and its files. The rest
 * are small helpers for test expectations and for paths that hold no regular file.
 */
#include "Run.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "Fixture.h"

namespace chanbase_cli_test {

using chanbase_test::ReadFile;
using chanbase_test::TempDir;

namespace {

// Output goes to files beside the fixtures: no pipe can fill and stall.
Running NewRun(const RunOptions& options) {
  // One folder and one counter serve the whole test program, so runs that overlap get different
  // files: the first writes "1" and "1.err", the second "2" and "2.err".
  static TempDir outputs;
  static int counter = 0;
  Running run;
  run.outPath = outputs.File(std::to_string(++counter));
  run.errPath = run.outPath + ".err";
  run.timeoutSeconds = options.timeoutSeconds;
  return run;
}

Outcome Collect(const Running& run, int status, bool killed) {
  Outcome o;
  o.status = status;
  const std::vector<uint8_t> out = ReadFile(run.outPath),
                             err = ReadFile(run.errPath);
  o.out.assign(out.begin(), out.end());
  o.err.assign(err.begin(), err.end());
  // The note goes into the captured stderr, so a failing test that prints the Outcome shows the
  // timeout.
  if (killed)
    o.err += "(killed: still running after " +
             std::to_string(run.timeoutSeconds) + " s)\n";
  // With stdoutPath set, the tool's output went elsewhere and there may be nothing here to remove;
  // the result is ignored.
  std::remove(run.outPath.c_str());
  std::remove(run.errPath.c_str());
  return o;
}

}  // namespace

#ifdef _WIN32

// The tool lies beside this test program, in the build's bin folder.
std::string ToolPath() {
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path(self, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + "chanbase.exe";
}

// One argument as the C runtime splits a command line: quoted, with the
// backslashes before a quote doubled.
std::string QuotedArgument(const std::string& arg) {
  std::string out = "\"";
  std::size_t slashes = 0;  // the backslashes just before c
  for (char c : arg) {
    // Doubles the backslashes already copied and adds one to escape the quote: a\"b has one before
    // its quote and becomes "a\\\"b".
    if (c == '"') out.append(slashes + 1, '\\');
    slashes = c == '\\' ? slashes + 1 : 0;
    out += c;
  }
  out.append(slashes, '\\');
  return out + "\"";
}

// The tests' arguments are UTF-8, as on Linux; the tool takes UTF-16.
std::wstring Wide(const std::string& text) {
  // The first call only measures, the second converts. The length is passed explicitly, so n
  // counts no terminating NUL.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      &out[0], n);
  return out;
}

Running Start(const TempDir& dir, const std::vector<std::string>& args,
              const RunOptions& options) {
  Running run = NewRun(options);
  if (!options.limits.empty()) return run;  // no such limits here
  std::string command = QuotedArgument(ToolPath());
  for (const std::string& a : args) command += " " + QuotedArgument(a);

  // The child can use the stream handles only if they are inheritable and CreateProcessW is told
  // to inherit, hence both TRUE values.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  auto open = [&](const std::string& path, bool write) {
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE in =
      open(options.stdinPath.empty() ? "NUL" : options.stdinPath, false);
  HANDLE out = open(options.stdoutPath.empty() ? run.outPath
                                               : options.stdoutPath,
                    true);
  HANDLE err = open(run.errPath, true);
  // CreateProcessW may write into its command line, so this string is not const.
  std::wstring wideCommand = Wide(command);
  const std::wstring wideDir = Wide(dir.path());
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi = {};
  // Under Wine with many programs starting at once a start fails now and
  // then before the program has run at all: that says nothing of it, so it
  // is started again, a few times at most.
  for (int attempt = 0; attempt < 5 && run.process == nullptr; ++attempt) {
    if (attempt > 0) Sleep(200);
    if (CreateProcessW(nullptr, &wideCommand[0], nullptr, nullptr, TRUE, 0,
                       nullptr, wideDir.c_str(), &si, &pi)) {
      CloseHandle(pi.hThread);
      run.process = pi.hProcess;
    }
  }
  // The child has its own inherited copies. One left open here would keep Collect from deleting
  // the files, as they are opened without delete sharing.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  return run;
}

Outcome Finish(const Running& run) {
  int status = -1;
  bool killed = false;
  if (run.process != nullptr) {
    HANDLE h = static_cast<HANDLE>(run.process);
    if (WaitForSingleObject(h, static_cast<DWORD>(run.timeoutSeconds) *
                                   1000) != WAIT_OBJECT_0) {
      TerminateProcess(h, 255);
      // TerminateProcess returns before the process is gone; this wait makes sure its output files
      // are closed before Collect reads them.
      WaitForSingleObject(h, INFINITE);
      killed = true;
    } else {
      DWORD code = 0;
      if (GetExitCodeProcess(h, &code)) status = static_cast<int>(code);
    }
    CloseHandle(h);
  }
  return Collect(run, status, killed);
}

#else

Running Start(const TempDir& dir, const std::vector<std::string>& args,
              const RunOptions& options) {
  Running run = NewRun(options);

  std::vector<std::string> argv = {CHANBASE_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  // The pointers are taken once argv is complete, since growing it could move the strings.
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const std::string stdoutPath =
      options.stdoutPath.empty() ? run.outPath : options.stdoutPath;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string stdinPath =
      options.stdinPath.empty() ? "/dev/null" : options.stdinPath;
  posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY,
                                   0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, run.errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The tool runs in dir, so relative paths name the fixtures' files.
  std::string script = "cd \"$0\" && exec \"$@\"";
  // Joined with &&, so a limit that cannot be set ends the shell before the tool starts.
  if (!options.limits.empty()) script = options.limits + " && " + script;
  // After -c and the script, sh takes the next argument as $0 and the others as $@. The folder and
  // the arguments thus need no quoting, and exec gives the tool the shell's pid, which Finish
  // waits for and kills.
  std::vector<char*> shell = {
      const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
      const_cast<char*>(script.c_str()), const_cast<char*>(dir.path().c_str())};
  shell.insert(shell.end(), cargv.begin(), cargv.end());

  pid_t pid;
  // On failure run.pid stays -1, and Finish skips the wait and reports status -1.
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, shell.data(), environ) ==
      0)
    run.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

Outcome Finish(const Running& run) {
  int result = -1;
  bool killed = false;
  if (run.pid > 0) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(run.timeoutSeconds);
    pid_t done;
    // With WNOHANG, waitpid gives 0 while the child runs, its pid once it has ended and -1 on an
    // error, so either of the last two ends the loop.
    while ((done = waitpid(run.pid, &status, WNOHANG)) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(run.pid, SIGKILL);
        killed = true;
        // Reaps the killed child, which would otherwise stay a zombie.
        done = waitpid(run.pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child ended by a signal has no exit status, so a crash leaves -1 just as a timeout does.
    if (done == run.pid && WIFEXITED(status)) result = WEXITSTATUS(status);
  }
  return Collect(run, result, killed);
}

#endif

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

std::vector<NotAFile> NotRegularFiles() {
  // The lambdas capture nothing, which lets them convert to the plain function pointer in
  // NotAFile.
  std::vector<NotAFile> out = {
      {"a directory",
       [](const std::string& path) {
         std::filesystem::create_directory(path);
       }}};
#ifndef _WIN32
  out.push_back({"a FIFO", [](const std::string& path) {
                   mkfifo(path.c_str(), 0600);
                 }});
  out.push_back({"a link to another file", [](const std::string& path) {
                   const std::string other =
                       (std::filesystem::path(path).parent_path() / "other")
                           .string();
                   chanbase_image::WriteFile(other, {'o'});
                   // The target is relative, so it resolves in the link's own folder, where
                   // "other" was just written.
                   symlink("other", path.c_str());
                 }});
#endif
  return out;
}

void RemoveAll(const std::string& path) {
  std::error_code ec;
  // remove_all deletes a link without following it, so "other" is removed separately. The
  // error_code overloads keep a missing path from throwing.
  std::filesystem::remove_all(path, ec);
  std::filesystem::remove(
      std::filesystem::path(path).parent_path() / "other", ec);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace chanbase_cli_test
