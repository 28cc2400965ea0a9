#include "Normallist.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Memory.h"

namespace chanbase {
namespace {

using Values = std::vector<int32_t>;

// A list of int32_t records; the record of the node added i-th is i.
class IntList : public CNormallist {
 public:
  explicit IntList(int32_t count, int32_t capacity = 8)
      : CNormallist(capacity) {
    for (int32_t i = 0; i < count; ++i) EXPECT_TRUE(AddTail(&i, sizeof i, 0));
  }
  using CNormallist::NodeAt;

  // The records by position, through GetAtForTesting (and so through the
  // index when it is current).
  Values Order() const {
    Values out;
    int32_t v;
    for (int32_t p = 0; GetAtForTesting(&v, p, sizeof v); ++p) out.push_back(v);
    return out;
  }
  Values Selected() const {
    Values out;
    int32_t v;
    for (int32_t p = 0; GetAtForTesting(&v, p, sizeof v); ++p)
      if (IsSelectedAt(p)) out.push_back(v);
    return out;
  }
  void Select(const Values& positions) {
    for (int32_t p : positions) EXPECT_TRUE(SelectAt(p));
  }

  // Both link directions and the tail agree with the order GetAtForTesting
  // sees: a node appended now must come out last.
  ::testing::AssertionResult LinksHold() {
    const Values order = Order();
    const ListNode* prev = nullptr;
    int32_t p = 0;
    for (const ListNode* n = NodeAt(0); n != nullptr; n = n->pNext, ++p) {
      if (n->pPrev != prev)
        return ::testing::AssertionFailure() << "pPrev broken at " << p;
      prev = n;
    }
    if (p != static_cast<int32_t>(order.size()))
      return ::testing::AssertionFailure() << "walk found " << p << " nodes";
    const int32_t marker = 99;
    if (!AddTail(&marker, sizeof marker, 0))
      return ::testing::AssertionFailure() << "no room for the tail check";
    Values want = order;
    want.push_back(marker);
    if (Order() != want)
      return ::testing::AssertionFailure() << "the tail is not the last node";
    return ::testing::AssertionSuccess();
  }
};

TEST(Normallist, ANewListHasNothingAndMovesNothing) {
  IntList list(0);
  int32_t v = 7;
  EXPECT_FALSE(list.GetAtForTesting(&v, 0, sizeof v));
  EXPECT_FALSE(list.SetAtForTesting(&v, 0, sizeof v));
  EXPECT_FALSE(list.SelectAt(0));
  EXPECT_EQ(0, list.IsSelectedAt(0));
  EXPECT_TRUE(list.UnSelectAll());
  EXPECT_TRUE(list.MoveSelectedTo(0, 0));
  EXPECT_EQ(Values{}, list.Order());
}

TEST(Normallist, PositionsCountFromTheHeadWithOrWithoutTheIndex) {
  IntList list(3);
  for (bool indexed : {false, true}) {
    if (indexed) list.BuildIndex();
    EXPECT_EQ((Values{0, 1, 2}), list.Order());
    int32_t v = 7;
    EXPECT_FALSE(list.GetAtForTesting(&v, 3, sizeof v));
    EXPECT_FALSE(list.GetAtForTesting(&v, -1, sizeof v));
    EXPECT_FALSE(list.SelectAt(-1));
    EXPECT_FALSE(list.SelectAt(3));
    EXPECT_EQ(7, v);
  }
}

struct MoveCase {
  int32_t count;
  Values selected;  // positions
  int32_t target;
  uint8_t after;
  Values expected;
};

TEST(Normallist, MoveSelectedToGathersTheSelectionNextToTheAnchor) {
  const MoveCase cases[] = {
      {5, {1}, 3, 0, {0, 2, 3, 1, 4}},
      {5, {3}, 1, 0, {0, 3, 1, 2, 4}},
      {6, {1, 4}, 3, 0, {0, 2, 3, 1, 4, 5}},
      {5, {1, 3}, 3, 0, {0, 2, 1, 3, 4}},
      {5, {1}, 7, 0, {0, 2, 3, 4, 1}},
      {5, {1}, -1, 0, {0, 2, 3, 1, 4}},
      // The after flag puts the run behind the anchor even when it comes
      // from behind it.
      {5, {3}, 1, 1, {0, 1, 3, 2, 4}},
      {5, {4}, 0, 1, {0, 4, 1, 2, 3}},
      {5, {1}, 3, 1, {0, 2, 3, 1, 4}},
      {5, {1}, -1, 1, {0, 2, 3, 4, 1}},
      {5, {0, 4}, -1, 1, {1, 2, 3, 0, 4}},
      {5, {0, 4}, 9, 1, {1, 2, 3, 0, 4}},
      // As the packing of free nodes uses it: behind the last used node.
      {6, {1, 3, 5}, 4, 1, {0, 2, 4, 1, 3, 5}},
      {5, {0, 1}, 4, 1, {2, 3, 4, 0, 1}},
      {4, {0, 1, 2, 3}, 1, 1, {0, 1, 2, 3}},
      {4, {0, 1, 2, 3}, 2, 0, {0, 1, 2, 3}},
      {1, {0}, 0, 0, {0}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.count << " nodes, target " << c.target << ", after "
                 << int{c.after} << ", first selected " << c.selected[0]);
    IntList list(c.count);
    list.BuildIndex();  // a current index, which the move must rebuild
    list.Select(c.selected);
    EXPECT_TRUE(list.MoveSelectedTo(c.target, c.after));
    EXPECT_EQ(c.expected, list.Order());
    EXPECT_EQ(c.selected, list.Selected());  // flags stay, order kept
    EXPECT_TRUE(list.LinksHold());
  }
}

// With nothing selected the move leaves even a stale index stale: the entry
// of the node appended last stays empty, so SetAtDirectForTesting cannot
// reach it.
TEST(Normallist, MoveSelectedToWithNothingSelectedLeavesTheIndexAlone) {
  IntList list(3);
  list.BuildIndex();
  const int32_t three = 3, thirty = 30;
  ASSERT_TRUE(list.AddTail(&three, sizeof three, 0));
  EXPECT_TRUE(list.MoveSelectedTo(1, 0));
  list.SetAtDirectForTesting(3, &thirty, sizeof thirty);
  EXPECT_EQ((Values{0, 1, 2, 3}), list.Order());

  list.BuildIndex();
  list.SetAtDirectForTesting(3, &thirty, sizeof thirty);
  EXPECT_EQ((Values{0, 1, 2, 30}), list.Order());
}

TEST(Normallist, MoveNodeRelinksBeforeOrAfterTheOtherNode) {
  struct Case {
    int32_t node, other;
    uint8_t before;
    Values expected;
  };
  const Case cases[] = {
      {0, 2, 1, {1, 0, 2, 3}}, {3, 0, 1, {3, 0, 1, 2}},
      {0, 3, 0, {1, 2, 3, 0}}, {3, 0, 0, {0, 3, 1, 2}},
      {1, 2, 0, {0, 2, 1, 3}}, {2, 1, 1, {0, 2, 1, 3}},
      {2, 1, 0, {0, 1, 2, 3}}, {1, 2, 1, {0, 1, 2, 3}},
      {0, 1, 1, {0, 1, 2, 3}}, {3, 2, 0, {0, 1, 2, 3}},
      {2, 2, 1, {0, 1, 2, 3}}, {2, 2, 0, {0, 1, 2, 3}},
      {0, 0, 0, {0, 1, 2, 3}}, {3, 3, 1, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.node << (c.before ? " before " : " after ")
                                      << c.other);
    IntList list(4);  // no index: every access walks the links
    list.MoveNode(list.NodeAt(c.node), list.NodeAt(c.other), c.before);
    EXPECT_EQ(c.expected, list.Order());
    EXPECT_TRUE(list.LinksHold());
  }
}

TEST(Normallist, RemoveAllEmptiesTheListForReuse) {
  IntList empty(0);
  empty.RemoveAll();
  EXPECT_EQ(Values{}, empty.Order());

  IntList list(8);
  list.BuildIndex();
  list.Select({2});
  list.RemoveAll();
  int32_t v;
  EXPECT_FALSE(list.GetAtForTesting(&v, 0, sizeof v));
  EXPECT_EQ(0, list.Count());
  for (int32_t i = 10; i < 13; ++i) ASSERT_TRUE(list.AddTail(&i, sizeof i, 0));
  EXPECT_EQ((Values{10, 11, 12}), list.Order());
  EXPECT_EQ(Values{}, list.Selected());
}

TEST(Normallist, AddTailThatCannotAllocateLeavesTheListAsItWas) {
  IntList list(3);
  list.BuildIndex();
  const int32_t three = 3;
  FailAllocationForTesting(0);
  EXPECT_FALSE(list.AddTail(&three, sizeof three, 0));
  FailAllocationForTesting(-1);
  EXPECT_EQ(3, list.Count());
  EXPECT_EQ((Values{0, 1, 2}), list.Order());
  EXPECT_TRUE(list.LinksHold());
}

TEST(Normallist, AddTailStopsAtTheRoomOfTheIndex) {
  IntList list(3, 2);  // index of capacity + 1 = 3 entries
  const int32_t three = 3;
  EXPECT_FALSE(list.AddTail(&three, sizeof three, 0));
  EXPECT_EQ((Values{0, 1, 2}), list.Order());
}

}  // namespace
}  // namespace chanbase
