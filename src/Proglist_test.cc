#include "Proglist.h"

#include <gtest/gtest.h>

#include <cstring>

namespace chanbase {
namespace {

// Records whose bytes hold no NUL: the name compare runs to the end of the
// record, and no further.
TEST(ProgSortCompare, NameCompareStopsAtTheRecordEnd) {
  constexpr int32_t kSize = sizeof(ProgNodeParam);
  uint8_t a[kSize + 1];
  uint8_t b[kSize + 1];
  std::memset(a, 'x', sizeof a);
  std::memset(b, 'x', sizeof b);

  a[kSize] = 'y';  // just behind the record
  EXPECT_EQ(0, CProgList::CompareByKey(a, b, SORT_BY_NAME));

  a[kSize - 1] = 'y';  // its last byte
  EXPECT_GT(CProgList::CompareByKey(a, b, SORT_BY_NAME), 0);
  EXPECT_LT(CProgList::CompareByKey(b, a, SORT_BY_NAME), 0);
}

}  // namespace
}  // namespace chanbase
