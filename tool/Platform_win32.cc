// The tool's platform shim for Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <system_error>

#include "Platform.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
namespace platform {

const char kDirectorySeparators[] = "/\\:";

namespace {

std::string Utf8(const wchar_t* text) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// How many bytes of [text, text + n) end on a whole UTF-8 character: the
// rest waits for the bytes after it, which a later write brings.
std::size_t WholeCharacters(const char* text, std::size_t n) {
  std::size_t start = n;
  for (std::size_t back = 0; back < 4 && start > 0; ++back) {
    const unsigned char b = static_cast<unsigned char>(text[start - 1]);
    if ((b & 0xC0) != 0x80) {
      // A lead byte (or ASCII) at start - 1: is its character complete?
      const std::size_t need = b < 0x80    ? 1
                               : b >= 0xF0 ? 4
                               : b >= 0xE0 ? 3
                               : b >= 0xC0 ? 2
                                           : 1;
      return n - (start - 1) >= need ? n : start - 1;
    }
    --start;
  }
  return n;  // no lead byte among the last four: nothing to wait for
}

// A stream buffer that hands whole lines (or what a flush asks for) to
// WriteConsoleW.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    pending_ += traits_type::to_char_type(c);
    if (c == '\n' && !Write(false)) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find('\n') != std::string::npos && !Write(false)) return 0;
    return n;
  }
  // A flush writes what there is, a character cut short as U+FFFD.
  int sync() override { return Write(true) ? 0 : -1; }

 private:
  bool Write(bool all) {
    const std::size_t whole =
        all ? pending_.size()
            : WholeCharacters(pending_.data(), pending_.size());
    if (whole == 0) return true;
    const int wide = MultiByteToWideChar(CP_UTF8, 0, pending_.data(),
                                         static_cast<int>(whole), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole),
                        &text[0], wide);
    pending_.erase(0, whole);
    for (std::size_t done = 0; done < text.size();) {
      DWORD wrote = 0;
      const DWORD chunk = static_cast<DWORD>(
          text.size() - done < 8192 ? text.size() - done : 8192);
      if (!WriteConsoleW(console_, text.data() + done, chunk, &wrote,
                         nullptr) ||
          wrote == 0)
        return false;
      done += wrote;
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

// A handle is a console when it has a console mode: a file or a pipe has
// none.
bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
}

}  // namespace

void SetUpProcess() {
  // The console takes a bare LF as a new line too.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Made once and never freed: the streams use them to the very end.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsConsole(out)) std::cout.rdbuf(new ConsoleBuffer(out));
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(err)) std::cerr.rdbuf(new ConsoleBuffer(err));
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

std::FILE* OpenRegularFile(const std::string& path, int64_t* length,
                           std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    const int err = errno;
    std::error_code ec;
    *why = std::filesystem::is_directory(path, ec) ? Tr("it is a directory")
                                                   : std::strerror(err);
    return nullptr;
  }
  struct _stat64 st;
  if (_fstat64(_fileno(f), &st) != 0) {
    *why = std::strerror(errno);
    std::fclose(f);
    return nullptr;
  }
  if ((st.st_mode & _S_IFMT) != _S_IFREG) {
    *why = Tr("not a regular file");
    std::fclose(f);
    return nullptr;
  }
  *length = static_cast<int64_t>(st.st_size);
  return f;
}

bool ReadWhole(const std::string& path, std::size_t limit, int,
               std::string* text, std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *why = std::strerror(errno);
    return false;
  }
  char buf[65536];
  text->clear();
  std::size_t got;
  while (text->size() <= limit && (got = std::fread(buf, 1, sizeof buf, f)) > 0)
    text->append(buf, got);
  const bool ok = !std::ferror(f);
  if (!ok) *why = Tr("a read failed");
  std::fclose(f);
  return ok;
}

std::string WhyNoRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::strerror(ENOENT);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Tr("it is a directory");
  return "";
}

LockOutcome TakeLockFile(const std::string& lockPath, LockFile* lock,
                         std::string* why) {
  // Opened unshared, so a second edit cannot open it at all. One this edit
  // makes is deleted when closed, which Windows does also for a process that
  // is killed; one that was there before stays.
  for (int attempt = 0;; ++attempt) {
    HANDLE h = CreateFileA(
        lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
        CREATE_NEW,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE |
            FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
      h = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                      nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                      nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileType(h) != FILE_TYPE_DISK ||
          !GetFileInformationByHandle(h, &info) ||
          (info.dwFileAttributes &
           (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(h);
        *why = Tr("not a regular file");
        return LockOutcome::kRefused;
      }
      lock->handle = h;
      return LockOutcome::kHeld;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return LockOutcome::kBusy;
    const DWORD attributes = GetFileAttributesA(lockPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *why = Tr("not a regular file");
      return LockOutcome::kRefused;
    }
    // A lock file that its holder has just closed is refused for the moment
    // it takes to delete it, and one that is gone by now is made anew.
    if ((error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND) &&
        attempt < 50) {
      if (error == ERROR_ACCESS_DENIED) Sleep(10);
      continue;
    }
    *why = Tr("Windows error {code}", {{"code", error}});
    return LockOutcome::kRefused;
  }
}

void DropLockFile(const std::string&, LockFile* lock) {
  if (lock->handle == nullptr) return;
  CloseHandle(static_cast<HANDLE>(lock->handle));
  *lock = LockFile();
}

std::filesystem::path MakePrivateDirectory(const std::filesystem::path& base,
                                           const std::string& prefix,
                                           std::string* why) {
  // The temporary directory is the user's own; a new name in it is taken
  // by the first that creates it.
  std::error_code ec;
  for (unsigned n = 0; n < 1000; ++n) {
    const std::filesystem::path dir =
        base / (prefix + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(n));
    if (std::filesystem::create_directory(dir, ec)) return dir;
    if (ec) break;
  }
  *why = ec ? ec.message() : std::string();
  return {};
}

}  // namespace platform
}  // namespace chanbase_cli
