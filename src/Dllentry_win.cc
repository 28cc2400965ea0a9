// Entry hook of Chanbase.dll. The MinGW runtime constructs the library's
// objects of static storage duration (the one database manager) before it
// calls the hook on process attach, and destroys them after the hook has run
// on process detach, so the hook itself has nothing to do. It answers TRUE
// to every notification so that the host's LoadLibrary never fails on the
// library's account.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
