// Chanbase.dll as a host that binds at run time sees it: LoadLibrary,
// GetProcAddress by name and by ordinal, calls through function pointers in
// the exports' calling convention, and FreeLibrary. Linked without the
// import library, so only the loader connects this program to the DLL.
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "chanbase/Chanbase.h"

namespace {

constexpr const char* kDll = "Chanbase.dll";

// The ordinal table, from the def: ordinal i + 1 is kExportNames[i].
constexpr const char* kExportNames[] = {
#define CHANBASE_EXPORT(name, ordinal) #name,
#include "ChanbaseExports.inc"
#undef CHANBASE_EXPORT
};
constexpr WORD kExportCount = sizeof kExportNames / sizeof kExportNames[0];

FARPROC ByOrdinal(HMODULE dll, WORD ordinal) {
  return GetProcAddress(dll, MAKEINTRESOURCEA(ordinal));
}

// Owns one LoadLibrary reference.
class Library {
 public:
  Library() : m_dll(LoadLibraryA(kDll)) {}
  ~Library() {
    if (m_dll) FreeLibrary(m_dll);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  HMODULE get() const { return m_dll; }
  bool Free() {
    const bool ok = FreeLibrary(m_dll) != 0;
    m_dll = nullptr;
    return ok;
  }

 private:
  HMODULE m_dll;
};

// Every argument of every export is one machine word: an integer or a
// pointer. The exports are called through pointers to functions of N words
// in the exports' convention; only the word count matters to the caller.
using Word = uintptr_t;
using Fn1 = int32_t(CHANBASE_CALL*)(Word);
using Fn2 = int32_t(CHANBASE_CALL*)(Word, Word);
using Fn3 = int32_t(CHANBASE_CALL*)(Word, Word, Word);

template <class Fn>
Fn As(FARPROC p) {
  // Through the generic function pointer type, which GCC accepts as a cast
  // to and from any other.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

Word W(int32_t value) {
  return static_cast<Word>(static_cast<uint32_t>(value));
}
Word W(const void* p) { return reinterpret_cast<Word>(p); }

int32_t CallWords(FARPROC f, const std::vector<Word>& a) {
  switch (a.size()) {
    case 1:
      return As<Fn1>(f)(a[0]);
    case 2:
      return As<Fn2>(f)(a[0], a[1]);
    case 3:
      return As<Fn3>(f)(a[0], a[1], a[2]);
    default:
      ADD_FAILURE() << "no export takes " << a.size() << " words";
  }
  return -1;
}

// One call of each export that changes nothing in an empty database.
struct Call {
  WORD ordinal;
  std::vector<Word> args;
  int32_t expected;
};

std::vector<Call> HarmlessCalls(void* record) {
  static const char kMissing[] = "no-such-dir\\no-such-file.db";
  return {
      {1, {W(kMissing)}, RESULT_OPEN_FAILED},
      {2, {W(kMissing)}, RESULT_FAILED},  // no database loaded
      {3, {W(3), W(record), W(0)}, RESULT_FAILED},
      {4, {W(LIST_PROG), W(record), W(0)}, RESULT_FAILED},
      {5, {W(-1), W(0)}, RESULT_FAILED},
      {6, {W(LIST_SAT)}, RESULT_OK},
      {7, {W(LIST_TP)}, RESULT_OK},
      {8, {W(LIST_SAT), W(0)}, RESULT_FAILED},
      {9, {W(LIST_TP), W(0)}, RESULT_FAILED},
      {10, {W(LIST_PROG), W(nullptr)}, RESULT_FAILED},
      {11, {W(LIST_TP), W(nullptr)}, RESULT_FAILED},
      {12, {W(256), W(0)}, RESULT_FAILED},
      {13, {W(3), W(0)}, RESULT_FAILED},
      {14, {W(LIST_SAT), W(SORT_BY_NAME)}, RESULT_FAILED},
  };
}

void ExpectResult(const Call& c, int32_t result) {
  EXPECT_EQ(c.expected, result) << kExportNames[c.ordinal - 1];
}

TEST(Loader, EachExportHasItsNameAndOrdinal) {
  Library lib;
  ASSERT_NE(nullptr, lib.get()) << "LoadLibrary: error " << GetLastError();
  for (WORD i = 0; i < kExportCount; ++i) {
    FARPROC byName = GetProcAddress(lib.get(), kExportNames[i]);
    ASSERT_NE(nullptr, byName) << kExportNames[i];
    EXPECT_EQ(byName, ByOrdinal(lib.get(), i + 1)) << kExportNames[i];
  }
  EXPECT_EQ(nullptr, ByOrdinal(lib.get(), kExportCount + 1));
  // Hosts bind the plain names; the compiler's names stay inside.
  for (const char* hidden : {"LoadDBFromFile@4", "_LoadDBFromFile@4",
                             "SortSelected@8", "DllMain", "DllMain@12"})
    EXPECT_EQ(nullptr, GetProcAddress(lib.get(), hidden)) << hidden;
}

TEST(Loader, EachExportAnswersThroughItsPointer) {
  Library lib;
  ASSERT_NE(nullptr, lib.get());
  uint8_t record[sizeof(ProgNodeParam)] = {};
  for (const Call& c : HarmlessCalls(record)) {
    FARPROC f = ByOrdinal(lib.get(), c.ordinal);
    ASSERT_NE(nullptr, f) << c.ordinal;
    ExpectResult(c, CallWords(f, c.args));
  }

  // Arguments arrive in order: a record stored by AddNode (11) comes back
  // whole from GetNodeParamByNodeID (3) under the ID it was given.
  TPNodeParam tp{};
  tp.SatNodeID = 0x5A;
  tp.Opaque24[0] = 0xC3;
  ASSERT_EQ(RESULT_OK,
            CallWords(ByOrdinal(lib.get(), 11), {W(LIST_TP), W(&tp)}));
  EXPECT_EQ(1, tp.Used);
  TPNodeParam back{};
  ASSERT_EQ(RESULT_OK, CallWords(ByOrdinal(lib.get(), 3),
                                 {W(LIST_TP), W(&back), W(tp.NodeID)}));
  EXPECT_EQ(0, std::memcmp(&tp, &back, sizeof tp));
}

#if defined(__i386__)
// Pushes count words (words[0] last, so it lands on top), calls fn, and
// stores in *left how many bytes of them are still on the stack afterwards:
// 0 when the callee removed its arguments, as the exports must.
extern "C" int32_t chanbase_call_measured(FARPROC fn, const Word* words,
                                          int32_t count, int32_t* left);
asm(R"(
    .text
    .globl _chanbase_call_measured
_chanbase_call_measured:
    pushl %ebp
    movl  %esp, %ebp
    pushl %ebx
    pushl %esi
    movl  12(%ebp), %esi
    movl  16(%ebp), %ecx
    movl  %esp, %ebx
1:  testl %ecx, %ecx
    jz    2f
    decl  %ecx
    pushl (%esi,%ecx,4)
    jmp   1b
2:  call  *8(%ebp)
    movl  %ebx, %ecx
    subl  %esp, %ecx
    movl  20(%ebp), %edx
    movl  %ecx, (%edx)
    movl  %ebx, %esp
    popl  %esi
    popl  %ebx
    popl  %ebp
    ret
)");

TEST(Loader, EachExportRemovesItsArguments) {
  Library lib;
  ASSERT_NE(nullptr, lib.get());
  uint8_t record[sizeof(ProgNodeParam)] = {};
  for (const Call& c : HarmlessCalls(record)) {
    int32_t left = -1;
    const int32_t result =
        chanbase_call_measured(ByOrdinal(lib.get(), c.ordinal), c.args.data(),
                               static_cast<int32_t>(c.args.size()), &left);
    EXPECT_EQ(0, left) << kExportNames[c.ordinal - 1] << " left " << left
                       << " of " << 4 * c.args.size() << " argument bytes";
    ExpectResult(c, result);
  }
}
#endif

// Bytes the C runtime's heap has handed out and not taken back; the DLL and
// this program share that runtime (msvcrt.dll).
size_t HeapBytesInUse() {
  _HEAPINFO info{};
  size_t used = 0;
  int status;
  while ((status = _heapwalk(&info)) == _HEAPOK)
    if (info._useflag == _USEDENTRY) used += info._size;
  EXPECT_EQ(_HEAPEND, status);
  return used;
}

struct ThreadCall {
  FARPROC getByVisibleIndex;
  ProgNodeParam record;
};

DWORD WINAPI ReadFirstProgram(LPVOID arg) {
  auto* call = static_cast<ThreadCall*>(arg);
  return static_cast<DWORD>(
      As<Fn3>(call->getByVisibleIndex)(W(LIST_PROG), W(&call->record), W(0)));
}

TEST(Loader, EachLoadStartsEmptyAndEachFreeReleasesAll) {
  constexpr int kCycles = 20;
  constexpr int kPrograms = 300;  // some 60 KB of records per cycle
  size_t baseline = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    Library lib;
    ASSERT_NE(nullptr, lib.get()) << "cycle " << cycle;
    FARPROC add = ByOrdinal(lib.get(), 11);
    ThreadCall call{ByOrdinal(lib.get(), 4), {}};

    // A new manager on every attach: nothing of the last cycle is left.
    ASSERT_EQ(RESULT_FAILED, CallWords(call.getByVisibleIndex,
                                       {W(LIST_PROG), W(&call.record), W(0)}))
        << "cycle " << cycle;
    ProgNodeParam prog{};
    for (int i = 0; i < kPrograms; ++i)
      ASSERT_EQ(RESULT_OK, CallWords(add, {W(LIST_PROG), W(&prog)}));

    // A thread's attach and detach notifications leave the database alone.
    HANDLE thread =
        CreateThread(nullptr, 0, ReadFirstProgram, &call, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    DWORD threadResult = 0;
    GetExitCodeThread(thread, &threadResult);
    CloseHandle(thread);
    EXPECT_EQ(static_cast<DWORD>(RESULT_OK), threadResult);

    ASSERT_TRUE(lib.Free()) << "cycle " << cycle;
    EXPECT_EQ(nullptr, GetModuleHandleA(kDll)) << "cycle " << cycle;
    if (cycle == 0) baseline = HeapBytesInUse();
  }
  // A manager not destroyed at detach would keep every cycle's records, a
  // runtime pool not given back 19 KB or more a cycle. What stays is the
  // 32-bit winpthread's record of the loading thread and one lock, some
  // 350 bytes a cycle, which the DLL has no way to release.
  EXPECT_LT(HeapBytesInUse(), baseline + 16 * 1024);
}

}  // namespace
