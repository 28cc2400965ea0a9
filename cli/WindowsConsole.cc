#include "WindowsConsole.h"

#ifdef _WIN32

#include <windows.h>

#include <iostream>
#include <streambuf>

namespace chanbase_cli {

namespace {

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0,
                                    nullptr, nullptr);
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
      const std::size_t need = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3
                                             : b >= 0xC0 ? 2 : 1;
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
        all ? pending_.size() : WholeCharacters(pending_.data(), pending_.size());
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

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8(argv[i]));
  return args;
}

void UseConsoleText() {
  // Made once and never freed: the streams use them until the very end.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsConsole(out)) std::cout.rdbuf(new ConsoleBuffer(out));
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(err)) std::cerr.rdbuf(new ConsoleBuffer(err));
}

}  // namespace chanbase_cli

#else

namespace chanbase_cli {

void UseConsoleText() {}

}  // namespace chanbase_cli

#endif
