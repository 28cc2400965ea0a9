// The tool's platform shim: what the tool asks of the system where POSIX and
// Windows differ, with one implementation for each (Platform_posix.cc,
// Platform_win32.cc). No other unit of the tool tests _WIN32.
#ifndef CHANBASE_TOOL_PLATFORM_H_
#define CHANBASE_TOOL_PLATFORM_H_

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace chanbase_cli {
namespace platform {

// The characters that end a directory's part of a path.
extern const char kDirectorySeparators[];

// At the start of the process, before any output: on POSIX a write over a
// file-size limit then fails with EFBIG instead of ending the tool in the
// middle of a save. On Windows lines end in LF alone on stdout and stderr,
// as on Linux, so that output redirected to a file or a pipe is the same
// bytes on either system; and std::cout and std::cerr, where they are a
// console, hand their UTF-8 to it as UTF-16, so that a shown "Café" is that
// word whatever the console's code page.
void SetUpProcess();

// The process's arguments in UTF-8, the tool's text. On POSIX they are
// argv. On Windows argv holds them in the ANSI code page, which has no byte
// for most characters: they are taken from the command line as the system
// keeps it, in UTF-16, split by the system's CommandLineToArgvW, and made UTF-8
// (an unpaired surrogate becomes U+FFFD). The tool's manifest makes UTF-8 the
// process's ANSI code page too, so that the file names among them open as
// typed (Windows 10 version 1903 and later).
std::vector<std::string> Arguments(int argc, char** argv);

// Opens path for reading and tells its length; anything but a regular file
// is refused with *why ("it is a directory", "not a regular file", or the
// system's words). The check is made on the open file, so the path cannot
// turn into something else between the two, and on POSIX the open does not
// block: a FIFO without a writer would otherwise hold the tool for good.
std::FILE* OpenRegularFile(const std::string& path, int64_t* length,
                           std::string* why);

// Empty when path names a regular file, links followed; else why not, in
// the words of OpenRegularFile.
std::string WhyNoRegularFile(const std::string& path);

// A lock file held while it is open: by flock on POSIX, by opening it
// unshared on Windows, where the system deletes one this process made when
// it is closed, also when the process is killed.
struct LockFile {
  int fd = -1;
  void* handle = nullptr;
  bool created = false;  // POSIX: made by this process, so removed on drop
};

enum class LockOutcome {
  kHeld,     // *lock holds it
  kBusy,     // another process holds it
  kRefused,  // it cannot be taken; *why says why
};

// Takes the lock file at lockPath, made when it is not there. One left
// behind by a killed process holds nothing and is taken over; one that is
// no regular file (a FIFO, a directory, a link) is refused at once.
LockOutcome TakeLockFile(const std::string& lockPath, LockFile* lock,
                         std::string* why);
// Gives it up: removed when this process made it.
void DropLockFile(const std::string& lockPath, LockFile* lock);

// Reads the file at path whole, at most limit bytes and one more (so that a
// larger file shows as such): true, or false with *why. Of a file that is
// no regular one (a pipe) each wait for more data lasts at most
// waitSeconds (0: as long as it takes), for a caller no person watches.
// On Windows the wait is not bounded: its pipes live outside the file
// system.
bool ReadWhole(const std::string& path, std::size_t limit, int waitSeconds,
               std::string* text, std::string* why);

// A new directory in base that only this user may enter, its name starting
// with prefix; empty with *why when none can be made.
std::filesystem::path MakePrivateDirectory(const std::filesystem::path& base,
                                           const std::string& prefix,
                                           std::string* why);

}  // namespace platform
}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_PLATFORM_H_
