// A host that loads and unloads the library again and again, with databases
// loaded and saved in between: every unload must free what the library
// held, and every load must start from nothing.
#include <gtest/gtest.h>

#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "DbImage.h"
#include "Fixture.h"
#include "LoadedLibrary.h"
#include "Stats.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHANBASE_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CHANBASE_UNDER_ASAN 1
#endif

#ifdef CHANBASE_UNDER_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace chanbase_model {
namespace {

// Bytes the process's heap hands out now; -1 where that cannot be told
// (the sanitizers keep a heap of their own and check leaks themselves).
long HeapInUse() {
#if defined(__GLIBC__) && !defined(CHANBASE_UNDER_ASAN)
  return static_cast<long>(mallinfo2().uordblks);
#else
  return -1;
#endif
}

TEST(LibraryLifetime, EveryUnloadFreesWhatTheLibraryHeld) {
  chanbase_test::TempDir dir;
  const std::string db =
      chanbase_test::WriteImage(dir, "db", chanbase_test::SmallDatabase());
  const std::string out = dir.File("out");
  constexpr int kCycles = 40;
  constexpr int kWarmUp = 11;
  long heap = -1;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE(cycle);
    LoadedLibrary lib(CHANBASE_LIBRARY_PATH);
    ASSERT_TRUE(lib.ok()) << lib.error();
    const Api& api = lib.api();
    // Just attached: nothing loaded, whatever the last instance held.
    ProgNodeParam p;
    for (int32_t kind = 0; kind < 3; ++kind)
      EXPECT_EQ(RESULT_FAILED, api.GetNodeParamByVisibleIndex(kind, &p, 0));
    // Every other cycle unloads without a single call in between.
    if (cycle % 2 == 1) {
      EXPECT_EQ(RESULT_FAILED, api.SaveDBToFile(out.c_str()));
      ASSERT_EQ(RESULT_OK, api.LoadDBFromFile(db.c_str()));
      ASSERT_EQ(RESULT_OK, api.SelectNode(LIST_PROG, 2));
      ASSERT_EQ(RESULT_OK, api.DeleteSelectedNodes(LIST_PROG));
      ASSERT_EQ(RESULT_OK, api.GetNodeParamByVisibleIndex(LIST_PROG, &p, 0));
      ASSERT_EQ(RESULT_OK, api.AddNode(LIST_PROG, &p));
      ASSERT_EQ(RESULT_OK, api.SaveDBToFile(out.c_str()));
      ASSERT_EQ(RESULT_OK, api.LoadDBFromFile(out.c_str()));  // frees the first image
      ASSERT_EQ(RESULT_OPEN_FAILED, api.LoadDBFromFile(dir.path().c_str()));
    }
    ASSERT_TRUE(lib.Close());
    EXPECT_FALSE(LoadedLibrary::IsMapped(CHANBASE_LIBRARY_PATH));
    // The system's loader keeps a little for its first few unloads; from
    // then on the heap must come back to the same size after every cycle.
    if (cycle == kWarmUp) heap = HeapInUse();
    if (cycle > kWarmUp && cycle % 2 == 1) {
      EXPECT_EQ(heap, HeapInUse());
    }
  }
#ifdef CHANBASE_UNDER_ASAN
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
  chanbase_test::RecordStat("library_load_cycles", kCycles);
}

}  // namespace
}  // namespace chanbase_model
