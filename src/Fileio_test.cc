// The save's file layer under memory exhaustion. The library is built
// without exceptions, so an allocation that throws would leave it past
// every clean-up (the temporary file, the stream) and, in a host without
// exceptions, end the host. Every allocation must go through AllocBytes,
// which reports failure, and each one may fail.
#include "Fileio.h"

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

}  // namespace
}  // namespace chanbase
