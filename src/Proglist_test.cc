#include "Proglist.h"

#include <gtest/gtest.h>

#include <cstring>

namespace chanbase {
namespace {

// Records whose bytes hold no NUL: the sort's name compare, bounded by the
// record's size, runs to the end of the record, and no further.
TEST(ProgSortCompare, NameCompareStopsAtTheRecordEnd) {
  constexpr int32_t kSize = sizeof(ProgNodeParam);
  uint8_t a[kSize + 1];
  uint8_t b[kSize + 1];
  std::memset(a, 'x', sizeof a);
  std::memset(b, 'x', sizeof b);

  a[kSize] = 'y';  // just behind the record
  EXPECT_EQ(0, CNormallist::CompareStrings(a, b, kSize));

  a[kSize - 1] = 'y';  // its last byte
  EXPECT_GT(CNormallist::CompareStrings(a, b, kSize), 0);
  EXPECT_LT(CNormallist::CompareStrings(b, a, kSize), 0);
}

}  // namespace
}  // namespace chanbase
