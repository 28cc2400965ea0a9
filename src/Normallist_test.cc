#include "Normallist.h"

#include <gtest/gtest.h>

namespace chanbase {
namespace {

TEST(Normallist, AddAndGet) {
  CNormallist list(8);
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(list.AddTail(&i, sizeof i, 0));
  list.BuildIndex();
  int32_t v = -1;
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(list.GetAt(&v, i, sizeof v));
    EXPECT_EQ(i, v);
  }
  EXPECT_FALSE(list.GetAt(&v, 3, sizeof v));
  EXPECT_FALSE(list.GetAt(&v, -1, sizeof v));
}

}  // namespace
}  // namespace chanbase
