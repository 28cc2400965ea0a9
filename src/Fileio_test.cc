// The save's file layer under memory exhaustion and under power loss. The
// library is built without exceptions, so an allocation that throws would
// leave it past every clean-up (the temporary file, the stream) and, in a
// host without exceptions, end the host: every allocation must go through
// AllocBytes, which reports failure. And whenever the power goes, the disk
// must hold the old file or the new one.
#include "Fileio_fault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Dbmanagement.h"
#include "Fixture.h"
#include "Memory.h"
#include "Stats.h"

// AddressSanitizer brings its own operator new, which a second one would
// clash with; there the count is left to the plain build.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHANBASE_OWN_NEW 0
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CHANBASE_OWN_NEW 0
#endif
#ifndef CHANBASE_OWN_NEW
#define CHANBASE_OWN_NEW 1
#endif

namespace {
long g_newCalls = 0;
bool g_countNews = false;
}  // namespace

#if CHANBASE_OWN_NEW

// Counts what reaches the global allocator while a test asks for it. The
// replacements pair malloc with free, which the compiler cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (g_countNews) ++g_newCalls;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace chanbase {
namespace {

using chanbase_test::TempDir;

TEST(SaveMemory, NothingOfASaveGoesToTheThrowingAllocator) {
  if (!CHANBASE_OWN_NEW) GTEST_SKIP() << "no allocator of our own here";
  TempDir dir;
  const std::string source =
      chanbase_test::WriteImage(dir, "source", chanbase_test::SmallDatabase());
  std::unique_ptr<CDBManagement> db(new CDBManagement);
  ASSERT_EQ(RESULT_OK, db->LoadDBFromFile(source.c_str()));
  const std::string targets[] = {dir.File("new"), source};
  for (const std::string& target : targets) {
    g_newCalls = 0;
    g_countNews = true;
    const int32_t result = db->SaveDBToFile(target.c_str());
    g_countNews = false;
    EXPECT_EQ(RESULT_OK, result);
    EXPECT_EQ(0, g_newCalls) << target;
  }
}

// The power goes at every system call of a save in turn, and the disk
// keeps only what was synced (the directory's changes since its last sync
// kept or lost): the target must be the old file, whole (or still absent),
// or the new one. A save that renamed before the new file's data was
// synced, that never synced it, or that removed the old file before the
// rename, fails here.
TEST(PowerLoss, AtEveryMomentOfASaveTheTargetIsTheOldOrTheNewFile) {
  TempDir dir;
  const std::string source =
      chanbase_test::WriteImage(dir, "source", chanbase_test::SmallDatabase());
  const std::string target = dir.File("target");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  CDBManagement db;
  ASSERT_EQ(RESULT_OK, db.LoadDBFromFile(source.c_str()));
  ASSERT_EQ(RESULT_OK, db.SaveDBToFile(target.c_str()));
  const std::vector<uint8_t> now = chanbase_test::ReadFile(target);

  for (int c = 0; c < 4; ++c) {
    const bool exists = c < 2, keep = c % 2 == 0;
    SCOPED_TRACE(exists ? "over a file" : "a new file");
    SCOPED_TRACE(keep ? "directory changes kept" : "directory changes lost");
    std::remove(target.c_str());
    if (exists) {
      ASSERT_TRUE(chanbase_test::WriteFile(target, old));
    }
    const long before = FileCallCountForTesting();
    ASSERT_EQ(RESULT_OK, db.SaveDBToFile(target.c_str()));
    const long calls = FileCallCountForTesting() - before;
    ASSERT_GE(calls, 5);  // create, write, sync, close, rename at least
    int oldSeen = 0;
    for (long cut = 0; cut <= calls; ++cut) {
      SCOPED_TRACE(cut);
      std::remove(target.c_str());
      if (exists) {
        ASSERT_TRUE(chanbase_test::WriteFile(target, old));
      }
      CutPowerAtFileCallForTesting(FileCallCountForTesting() + cut, keep);
      db.SaveDBToFile(target.c_str());
      const bool cutNow = PowerWasCutForTesting();
      // The cut just after the save finds nothing left to lose.
      CutPowerAtFileCallForTesting(FileCallCountForTesting(), keep);
      db.SaveDBToFile(dir.File("after").c_str());
      ResetFileFaultsForTesting();
      std::remove(dir.File("after").c_str());
      EXPECT_EQ(cut < calls, cutNow);
      const std::vector<uint8_t> left = chanbase_test::ReadFile(target);
      const bool asBefore = exists ? left == old : left.empty();
      EXPECT_TRUE(asBefore || left == now);
      oldSeen += asBefore;
      if (cut == calls) {
        EXPECT_EQ(now, left);
      }
      // Nothing but a temporary file of this process may be left over. It
      // goes, so that every save starts from the same directory: the next
      // one would remove it, in a call of its own.
      for (const std::string& e : dir.Entries()) {
        const bool temporary = e.rfind("target.tmp-", 0) == 0;
        EXPECT_TRUE(e == "source" || e == "target" || temporary) << e;
        if (temporary) std::remove(dir.File(e).c_str());
      }
    }
    EXPECT_GT(oldSeen, 0);
  }
}

}  // namespace
}  // namespace chanbase
