#include <gtest/gtest.h>

#include <cstring>

#include "chanbase/Chanbase.h"

namespace {

TEST(Dispatch, UnsupportedKindsAreRefused) {
  TPNodeParam tp{};
  for (int32_t kind : {3, 256, -1}) {
    EXPECT_EQ(RESULT_FAILED, AddNode(kind, &tp));
    EXPECT_EQ(RESULT_FAILED, GetNodeParamByVisibleIndex(kind, &tp, 0));
    EXPECT_EQ(RESULT_FAILED, UnSelectAllNodes(kind));
  }
}

TEST(Dispatch, AddThenRead) {
  TPNodeParam tp{};
  tp.SatNodeID = 7;
  ASSERT_EQ(RESULT_OK, AddNode(LIST_TP, &tp));
  EXPECT_EQ(1, tp.Used);
  EXPECT_EQ(0, tp.NodeID);
  TPNodeParam back{};
  ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_TP, &back, 0));
  EXPECT_EQ(0, std::memcmp(&tp, &back, sizeof tp));
}

}  // namespace
