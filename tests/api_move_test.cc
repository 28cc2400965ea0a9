// MoveSelectedNodesToPositionByID and ...ByVisibleIndex: the selected
// records gather, in their order, into one run next to the target, and the
// move ends with nothing selected.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "Records.h"

namespace chanbase_test {
namespace {

using Ids = std::vector<int32_t>;

// In a new list filled with AddNode, node ID, position and visible index
// coincide, so one table serves both moves: Ni is the record that stood at
// position i before the move.
struct MoveCase {
  const char* name;
  int32_t count;
  Ids selected;
  int32_t target;
  Ids expected;
};

const MoveCase kCases[] = {
    {"OneTowardsTheTailLandsOnTheTarget", 5, {1}, 3, {0, 2, 3, 1, 4}},
    {"OneTowardsTheHeadLandsOnTheTarget", 5, {3}, 1, {0, 3, 1, 2, 4}},
    {"SelectionOnBothSidesGathersBehind", 6, {1, 4}, 3, {0, 2, 3, 1, 4, 5}},
    {"TargetIsTheFirstSelected", 5, {1, 3}, 1, {0, 1, 3, 2, 4}},
    {"TargetIsALaterSelected", 5, {1, 3}, 3, {0, 2, 1, 3, 4}},
    {"TargetAtTheHead", 5, {2, 4}, 0, {2, 4, 0, 1, 3}},
    {"TargetAtTheTail", 5, {0, 2}, 4, {1, 3, 4, 0, 2}},
    {"TargetBetweenTheSelected", 5, {0, 4}, 2, {1, 2, 0, 4, 3}},
    {"TargetAtTheCountGoesToTheEnd", 5, {1, 2}, 5, {0, 3, 4, 1, 2}},
    {"TargetBeyondTheCapacityGoesToTheEnd", 5, {1, 2}, 5000, {0, 3, 4, 1, 2}},
    {"TargetBeyondWithTheTailSelected", 5, {1, 4}, 9, {0, 2, 3, 1, 4}},
    {"NegativeGoesBeforeTheTail", 5, {1}, -1, {0, 2, 3, 1, 4}},
    {"VeryNegativeGoesBeforeTheTail", 5, {0, 2}, INT_MIN, {1, 3, 0, 2, 4}},
    {"NegativeWithTheTailSelected", 5, {0, 4}, -1, {1, 2, 3, 0, 4}},
    {"EverythingSelected", 5, {0, 1, 2, 3, 4}, 2, {0, 1, 2, 3, 4}},
    {"NothingSelected", 5, {}, 2, {0, 1, 2, 3, 4}},
};

enum class By { kID, kVisibleIndex };

struct MoveParam {
  int32_t kind;
  By by;
  MoveCase c;
};

void PrintTo(const MoveParam& p, std::ostream* os) {
  *os << KindName(p.kind) << (p.by == By::kID ? " by ID " : " by index ")
      << p.c.target;
}

int32_t Move(int32_t kind, By by, int32_t target) {
  return by == By::kID
             ? MoveSelectedNodesToPositionByID(kind, target)
             : MoveSelectedNodesToPositionByVisibleIndex(kind, target);
}

std::vector<MoveParam> AllMoves() {
  std::vector<MoveParam> out;
  for (int32_t kind : kKinds) {
    for (By by : {By::kID, By::kVisibleIndex}) {
      for (const MoveCase& c : kCases) {
        // Satellite moves by ID take only IDs a satellite can bear.
        const bool satID = kind == LIST_SAT && by == By::kID;
        if (satID && (c.target < 0 || c.target >= Capacity(kind))) continue;
        out.push_back({kind, by, c});
      }
    }
  }
  return out;
}

std::string MoveName(const ::testing::TestParamInfo<MoveParam>& p) {
  return std::string(KindName(p.param.kind)) +
         (p.param.by == By::kID ? "ByID_" : "ByVisibleIndex_") + p.param.c.name;
}

class MoveTable : public ::testing::TestWithParam<MoveParam> {};

TEST_P(MoveTable, GathersTheSelectionNextToTheTarget) {
  const MoveParam& p = GetParam();
  Fill(p.kind, p.c.count);
  for (int32_t id : p.c.selected) SelectIDs(p.kind, {id});
  EXPECT_EQ(RESULT_OK, Move(p.kind, p.by, p.c.target));
  EXPECT_EQ(p.c.expected, VisibleIDs(p.kind));
  EXPECT_EQ(Ids{}, TakeSelection(p.kind));
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveTable, ::testing::ValuesIn(AllMoves()),
                         MoveName);

class MoveKeys : public ::testing::TestWithParam<int32_t> {
 protected:
  const int32_t k = GetParam();
};

// Once the order has changed, IDs and visible indexes name records, not
// positions.
TEST_P(MoveKeys, TheTargetIsTheRecordTheKeyNames) {
  Fill(k, 5);
  SelectIDs(k, {0});
  ASSERT_EQ(RESULT_OK, MoveSelectedNodesToPositionByID(k, 2));
  ASSERT_EQ((Ids{1, 2, 0, 3, 4}), VisibleIDs(k));

  SelectIDs(k, {4});
  EXPECT_EQ(RESULT_OK, MoveSelectedNodesToPositionByID(k, 0));  // at 2
  EXPECT_EQ((Ids{1, 2, 4, 0, 3}), VisibleIDs(k));

  SelectIDs(k, {1});
  EXPECT_EQ(RESULT_OK, MoveSelectedNodesToPositionByVisibleIndex(k, 3));
  EXPECT_EQ((Ids{2, 4, 0, 1, 3}), VisibleIDs(k));
}

// A free node can be the target: by its ID, or as the first position
// behind the used records.
TEST_P(MoveKeys, AFreeNodeCanBeTheAnchor) {
  Fill(k, 5);
  SelectIDs(k, {1});
  ASSERT_EQ(RESULT_OK, DeleteSelectedNodes(k));  // 0 2 3 4, free 1

  SelectIDs(k, {0});
  EXPECT_EQ(RESULT_OK, MoveSelectedNodesToPositionByVisibleIndex(k, 4));
  EXPECT_EQ((Ids{2, 3, 4, 0}), VisibleIDs(k));  // 2 3 4 (1) 0
  EXPECT_EQ(1, Add(Sample(k, 9)));  // refilled where it now stands
  EXPECT_EQ((Ids{2, 3, 4, 1, 0}), VisibleIDs(k));

  SelectIDs(k, {4});
  ASSERT_EQ(RESULT_OK, DeleteSelectedNodes(k));  // 2 3 1 0, free 4
  SelectIDs(k, {3});
  EXPECT_EQ(RESULT_OK, MoveSelectedNodesToPositionByID(k, 4));
  EXPECT_EQ((Ids{2, 1, 0, 3}), VisibleIDs(k));  // 2 1 0 (4) 3
  EXPECT_EQ(4, Add(Sample(k, 8)));
  EXPECT_EQ((Ids{2, 1, 0, 4, 3}), VisibleIDs(k));
}

INSTANTIATE_TEST_SUITE_P(Lists, MoveKeys, ::testing::ValuesIn(kKinds),
                         KindParamName);

TEST(Moves, SatelliteMoveByIDOutsideItsRangeIsRefused) {
  Fill(LIST_SAT, 4);
  SelectIDs(LIST_SAT, {1});
  for (int32_t id : {200, 255, 256, 257, -1, INT_MIN, INT_MAX}) {
    EXPECT_EQ(RESULT_FAILED, MoveSelectedNodesToPositionByID(LIST_SAT, id))
        << id;
    EXPECT_EQ((Ids{0, 1, 2, 3}), VisibleIDs(LIST_SAT)) << id;
  }
  // The selection survived: an ID in range that no satellite bears is a
  // position, here beyond the end.
  EXPECT_EQ(RESULT_OK, MoveSelectedNodesToPositionByID(LIST_SAT, 199));
  EXPECT_EQ((Ids{0, 2, 3, 1}), VisibleIDs(LIST_SAT));
}

}  // namespace
}  // namespace chanbase_test
