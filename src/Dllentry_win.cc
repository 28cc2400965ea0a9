// Entry hook of Chanbase.dll. The MinGW runtime constructs the library's
// objects of static storage duration (the one database manager) before it
// calls the hook on process attach, and destroys them after the hook has run
// on process detach, so the hook itself has nothing to do. It answers TRUE
// to every notification so that the host's LoadLibrary never fails on the
// library's account.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

#if defined(__GLIBCXX__)
// libstdc++ is linked into the DLL, and with it the pool it keeps for
// exceptions thrown when memory runs out. It allocates the pool when the DLL
// is attached and, being made for executables, never frees it: every
// LoadLibrary and FreeLibrary of a host would lose it (19 KB on x86, 73 KB
// on x64). Its own release hook, meant for leak checkers, gives it back with
// the other static objects; nothing throws during detach.
namespace __gnu_cxx {
void __freeres();
}  // namespace __gnu_cxx

namespace {
struct RuntimePoolRelease {
  ~RuntimePoolRelease() { __gnu_cxx::__freeres(); }
} g_runtimePoolRelease;
}  // namespace
#endif
