// The keyed lists below the exports: what only a list's own interface can
// show (allocation failure, records no AddNode makes, packing, renumbering).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Memory.h"
#include "Proglist.h"
#include "Satlist.h"
#include "Tplist.h"
#include "Walk.h"

namespace chanbase {
namespace {

using Values = std::vector<int32_t>;

template <class L>
using Rec = typename L::Record;

// Every byte is seed; Used 0 and NodeID 0, for AddNode to fill in.
template <class L>
Rec<L> Sample(uint8_t seed) {
  Rec<L> r;
  std::memset(&r, seed, sizeof r);
  r.Used = 0;
  r.NodeID = 0;
  return r;
}

template <class L>
uint8_t SeedOf(const Rec<L>& r) {
  return reinterpret_cast<const uint8_t*>(&r)[0];
}

template <class L>
void AddSamples(L& list, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    Rec<L> r = Sample<L>(static_cast<uint8_t>(i));
    ASSERT_EQ(RESULT_OK, list.AddNode(&r));
    ASSERT_EQ(i, r.NodeID);
  }
}

template <class L>
std::vector<Rec<L>> ByPosition(const L& list) {
  std::vector<Rec<L>> out;
  Rec<L> r;
  for (int32_t p = 0; list.GetAtForTesting(&r, p, sizeof r); ++p)
    out.push_back(r);
  return out;
}

template <class L>
Values IDsByPosition(const L& list) {
  return chanbase_test::IDsOf(ByPosition(list));
}

template <class L>
Values SeedsByPosition(const L& list) {
  Values out;
  for (const Rec<L>& r : ByPosition(list)) out.push_back(SeedOf<L>(r));
  return out;
}

template <class L>
Values VisibleIDs(const L& list) {
  return chanbase_test::IDsOf(chanbase_test::VisibleBy<Rec<L>>(
      [&list](int32_t v, Rec<L>* r) {
        return list.GetNodeParamByVisibleIndex(r, v);
      }));
}

template <class L>
Values SelectedPositions(const L& list) {
  Values out;
  for (int32_t p = 0; p < list.Count(); ++p)
    if (list.IsSelectedAt(p)) out.push_back(p);
  return out;
}

template <class L>
class Keyed : public ::testing::Test {};
using Lists = ::testing::Types<CSatList, CTPList, CProgList>;
TYPED_TEST_SUITE(Keyed, Lists);

TYPED_TEST(Keyed, AddNodeThatCannotAllocateChangesNeitherListNorRecord) {
  TypeParam list;
  AddSamples(list, 3);
  Rec<TypeParam> r = Sample<TypeParam>(40);
  r.NodeID = 77;
  const Rec<TypeParam> sent = r;

  FailAllocationForTesting(0);
  EXPECT_EQ(RESULT_FAILED, list.AddNode(&r));
  FailAllocationForTesting(-1);
  EXPECT_EQ(0, std::memcmp(&sent, &r, sizeof r));
  EXPECT_EQ(3, list.Count());
  EXPECT_EQ((Values{0, 1, 2}), VisibleIDs(list));

  EXPECT_EQ(RESULT_OK, list.AddNode(&r));
  EXPECT_EQ(3, r.NodeID);
  EXPECT_EQ((Values{0, 1, 2, 3}), VisibleIDs(list));
}

TYPED_TEST(Keyed, PackUnusedMovesOnlyTheFreeNodesAndClearsTheSelection) {
  struct Case {
    Values freed;  // in place, by UpdateNodeParam, so not yet packed
    Values selected;
    Values expected;  // IDs by position
  };
  const Case cases[] = {
      {{1, 3}, {0, 4, 3}, {0, 2, 4, 5, 1, 3}},
      {{0}, {}, {1, 2, 3, 4, 5, 0}},
      {{4, 5}, {1}, {0, 1, 2, 3, 4, 5}},  // already behind the used ones
      {{3, 5}, {}, {0, 1, 2, 4, 3, 5}},
      {{}, {2}, {0, 1, 2, 3, 4, 5}},
      {{0, 1, 2, 3, 4, 5}, {3}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.freed.size() << " freed, first "
                                      << (c.freed.empty() ? -1 : c.freed[0]));
    TypeParam list;
    AddSamples(list, 6);
    for (int32_t id : c.freed) {
      Rec<TypeParam> r = Sample<TypeParam>(static_cast<uint8_t>(id));
      r.NodeID = id;
      ASSERT_EQ(RESULT_OK, list.UpdateNodeParam(&r));
    }
    for (int32_t id : c.selected) ASSERT_EQ(RESULT_OK, list.SelectNode(id));

    list.PackUnused();
    EXPECT_EQ(c.expected, IDsByPosition(list));
    EXPECT_EQ(c.expected, SeedsByPosition(list));
    EXPECT_EQ(Values{}, SelectedPositions(list));
    const Values used(c.expected.begin(),
                      c.expected.end() - static_cast<long>(c.freed.size()));
    EXPECT_EQ(used, VisibleIDs(list));
  }
}

TYPED_TEST(Keyed, ResetNodeIDsNumbersEveryNodeByItsPosition) {
  TypeParam list;
  AddSamples(list, 5);
  for (int32_t id : {0, 3}) ASSERT_EQ(RESULT_OK, list.SelectNode(id));
  ASSERT_EQ(RESULT_OK, list.MoveSelectedNodesToPositionByID(4));
  ASSERT_EQ(RESULT_OK, list.SelectNode(2));
  ASSERT_EQ(RESULT_OK, list.DeleteSelectedNodes());
  ASSERT_EQ((Values{1, 4, 0, 3, 2}), IDsByPosition(list));

  EXPECT_EQ(RESULT_OK, list.ResetNodeIDs());
  EXPECT_EQ((Values{0, 1, 2, 3, 4}), IDsByPosition(list));
  EXPECT_EQ((Values{1, 4, 0, 3, 2}), SeedsByPosition(list));
  const std::vector<Rec<TypeParam>> records = ByPosition(list);
  for (int32_t k = 0; k < 5; ++k) {
    Rec<TypeParam> r;
    ASSERT_EQ(RESULT_OK, list.GetNodeParamByNodeID(&r, k));
    EXPECT_EQ(0, std::memcmp(&records[k], &r, sizeof r)) << k;
  }
  // The tables were rebuilt: the paths that trust them name the new IDs.
  ASSERT_EQ(RESULT_OK, list.SelectNode(1));
  EXPECT_EQ(Values{1}, SelectedPositions(list));
  Rec<TypeParam> edited = records[2];
  std::memset(&edited, 60, 4);
  ASSERT_EQ(RESULT_OK, list.UpdateNodeParam(&edited));
  EXPECT_EQ((Values{1, 4, 60, 3, 2}), SeedsByPosition(list));
}

// Every answer of the lookups, key by key, as a host and the save see them.
template <class L>
std::vector<std::vector<uint8_t>> Answers(const L& list) {
  std::vector<std::vector<uint8_t>> out;
  Rec<L> r;
  auto add = [&](int32_t result) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
    out.emplace_back(b, b + (result == RESULT_OK ? sizeof r : 0));
    out.back().push_back(static_cast<uint8_t>(result));
  };
  for (int32_t k = -1; k <= L::kCapacity; ++k) {
    add(list.GetNodeParamByNodeID(&r, k));
    add(list.GetNodeParamByVisibleIndex(&r, k));
  }
  return out;
}

// The same records in the same order in a list that never had tables, so
// that its BuildTables works from nothing.
template <class L>
std::vector<std::vector<uint8_t>> AnswersOfARebuild(const L& list) {
  L twin;
  for (const Rec<L>& r : ByPosition(list))
    EXPECT_TRUE(twin.AddTail(&r, sizeof r, 0));
  twin.BuildTables();
  return Answers(twin);
}

// The tables that AddNode brings up to date itself, and those that the
// deletions and moves keep or rebuild, answer as tables built afresh.
TYPED_TEST(Keyed, TablesKeptUpToDateAnswerAsARebuild) {
  TypeParam list;
  const int32_t n = TypeParam::kCapacity < 40 ? TypeParam::kCapacity : 40;
  AddSamples(list, n - 4);
  EXPECT_EQ(AnswersOfARebuild(list), Answers(list));
  const Values steps[] = {{1, 2, 7}, {0}, {3, 30}, {}, {5, 6, 8, 9}};
  for (const Values& selected : steps) {
    SCOPED_TRACE(::testing::Message() << selected.size() << " selected");
    for (int32_t id : selected) ASSERT_EQ(RESULT_OK, list.SelectNode(id));
    ASSERT_EQ(RESULT_OK, list.DeleteSelectedNodes());
    EXPECT_EQ(AnswersOfARebuild(list), Answers(list));
    // Refill the freed nodes and append behind them, one AddNode at a time.
    for (int32_t i = 0; i < 3; ++i) {
      Rec<TypeParam> r = Sample<TypeParam>(static_cast<uint8_t>(100 + i));
      ASSERT_EQ(RESULT_OK, list.AddNode(&r));
      EXPECT_EQ(AnswersOfARebuild(list), Answers(list)) << "add " << i;
    }
    // Used nodes moved among the free ones, then more AddNode there.
    for (int32_t id : selected) list.SelectNode(id);
    ASSERT_EQ(RESULT_OK, list.MoveSelectedNodesToPositionByID(n - 1));
    Rec<TypeParam> r = Sample<TypeParam>(120);
    list.AddNode(&r);
    EXPECT_EQ(AnswersOfARebuild(list), Answers(list));
  }
}

// A move of one node shifts the tables in place while it stays among the
// used nodes of a packed list, and rebuilds them otherwise; either way the
// lookups, the positions FindPosByID gives and the order are a rebuild's.
TYPED_TEST(Keyed, OneNodeMovedAnswersAsARebuild) {
  TypeParam list;
  const int32_t n = TypeParam::kCapacity < 40 ? TypeParam::kCapacity : 40;
  AddSamples(list, n);
  ASSERT_EQ(RESULT_OK, list.SelectNode(n - 1));
  ASSERT_EQ(RESULT_OK, list.SelectNode(n - 2));
  ASSERT_EQ(RESULT_OK, list.DeleteSelectedNodes());  // two free nodes last
  struct Move {
    int32_t id;
    bool byID;
    int32_t key;
  };
  const Move moves[] = {
      {3, true, 20},      // towards the tail
      {20, true, 3},      // towards the head
      {7, false, 0},      // to the head, by visible index
      {0, false, n - 3},  // onto the last used node
      {5, true, 5},       // onto itself
      {9, false, n - 2},  // onto the first free node
      {1, false, 999},    // past the end
      {n - 1, true, 2},   // a free node among the used ones
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(::testing::Message() << "node " << m.id << " to "
                                      << (m.byID ? "ID " : "index ") << m.key);
    const Values before = IDsByPosition(list);
    ASSERT_EQ(RESULT_OK, list.SelectNode(m.id));
    ASSERT_EQ(RESULT_OK, m.byID ? list.MoveSelectedNodesToPositionByID(m.key)
                                : list.MoveSelectedNodesToPositionByVisibleIndex(
                                      m.key));
    EXPECT_EQ(AnswersOfARebuild(list), Answers(list));
    EXPECT_EQ(Values{}, SelectedPositions(list));
    const Values ids = IDsByPosition(list);
    EXPECT_EQ(before.size(), ids.size());
    Rec<TypeParam> r;
    for (int32_t p = 0; p < static_cast<int32_t>(ids.size()); ++p) {
      ASSERT_TRUE(list.GetAtForTesting(&r, p, sizeof r));
      EXPECT_EQ(r.Used ? p : -1, list.FindPosByID(ids[p])) << "ID " << ids[p];
    }
  }
}

// A sort that only permutes used records updates the ID table alone, and
// one that moves a free record rebuilds; either way the lookups, the
// positions FindPosByID gives and a later renumbering are a rebuild's.
TEST(KeyedSort, SortedTablesAnswerAsARebuild) {
  CProgList list;
  constexpr int32_t n = 24;
  for (int32_t i = 0; i < n; ++i) {  // names descending, by seed
    Rec<CProgList> r = Sample<CProgList>(static_cast<uint8_t>(200 - 3 * i));
    ASSERT_EQ(RESULT_OK, list.AddNode(&r));
  }
  ASSERT_EQ(RESULT_OK, list.SelectNode(n - 1));
  ASSERT_EQ(RESULT_OK, list.DeleteSelectedNodes());  // one free node last
  Values used;
  for (int32_t id = 0; id < n - 1; ++id) used.push_back(id);
  struct Step {
    const char* what;
    Values selected;
    int32_t key;
  };
  const Step steps[] = {
      {"in order already: nothing moves", used, SORT_BY_NODEID},
      {"every used record moves", used, SORT_BY_NAME},
      {"sorted again: nothing moves", used, SORT_BY_NAME},
      {"a few, apart", {2, 9, 15, 4}, SORT_BY_NODEID},
      {"with the free record", {n - 1, 0, 1, 2}, SORT_BY_NAME},
      {"back in node ID order", used, SORT_BY_NODEID},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (int32_t id : step.selected) ASSERT_EQ(RESULT_OK, list.SelectNode(id));
    ASSERT_EQ(RESULT_OK, list.SortSelected(step.key));
    EXPECT_EQ(AnswersOfARebuild(list), Answers(list));
    EXPECT_EQ(Values{}, SelectedPositions(list));
    const Values ids = IDsByPosition(list);
    Rec<CProgList> r;
    for (int32_t p = 0; p < static_cast<int32_t>(ids.size()); ++p) {
      ASSERT_TRUE(list.GetAtForTesting(&r, p, sizeof r));
      EXPECT_EQ(r.Used ? p : -1, list.FindPosByID(ids[p])) << "ID " << ids[p];
    }
  }
  // Renumbering after sorts that moved records must not take the IDs for
  // positions still.
  ASSERT_EQ(RESULT_OK, list.SelectNode(0));
  ASSERT_EQ(RESULT_OK, list.SelectNode(1));
  ASSERT_EQ(RESULT_OK, list.SortSelected(SORT_BY_NAME));
  ASSERT_EQ(RESULT_OK, list.ResetNodeIDs());
  Values positions;
  for (int32_t p = 0; p < n; ++p) positions.push_back(p);
  EXPECT_EQ(positions, IDsByPosition(list));
  EXPECT_EQ(AnswersOfARebuild(list), Answers(list));
}

template <class L>
class FindPos : public ::testing::Test {};
using ListsWithFindPos = ::testing::Types<CSatList, CTPList>;
TYPED_TEST_SUITE(FindPos, ListsWithFindPos);

TYPED_TEST(FindPos, FindsTheUsedNodeThatBearsTheID) {
  TypeParam list;
  AddSamples(list, 4);
  ASSERT_EQ(RESULT_OK, list.SelectNode(0));
  ASSERT_EQ(RESULT_OK, list.MoveSelectedNodesToPositionByID(2));  // 1 2 0 3
  EXPECT_EQ(2, list.FindPosByID(0));
  EXPECT_EQ(0, list.FindPosByID(1));
  ASSERT_EQ(RESULT_OK, list.SelectNode(1));
  ASSERT_EQ(RESULT_OK, list.DeleteSelectedNodes());  // 2 0 3, free 1
  EXPECT_EQ(-1, list.FindPosByID(1));
  EXPECT_EQ(2, list.FindPosByID(3));
  for (int32_t id : {4, -1, TypeParam::kCapacity, TypeParam::kCapacity - 1})
    EXPECT_EQ(-1, list.FindPosByID(id)) << id;
}

// The satellite list's own lookups, which the save calls directly, read a
// key as one byte; SelectNode and the moves cut nothing.
TEST(SatList, LookupsSeeOnlyTheLowByteOfTheKey) {
  CSatList list;
  AddSamples(list, 6);
  EXPECT_EQ(5, list.FindPosByID(261));
  EXPECT_EQ(0, list.FindPosByID(-256));
  SatNodeParam r{};
  ASSERT_EQ(RESULT_OK, list.GetNodeParamByNodeID(&r, 261));
  EXPECT_EQ(5, r.NodeID);
  ASSERT_EQ(RESULT_OK, list.GetNodeParamByVisibleIndex(&r, 256 + 2));
  EXPECT_EQ(2, r.NodeID);
  EXPECT_EQ(RESULT_FAILED, list.GetNodeParamByVisibleIndex(&r, 256 + 6));
  EXPECT_EQ(RESULT_FAILED, list.SelectNode(257));
  EXPECT_EQ(RESULT_FAILED, list.MoveSelectedNodesToPositionByID(257));
}

// Program IDs come from the file, so a loaded list can hold IDs that
// AddNode never gives: ones of 4000 and more.
ProgNodeParam Prog(int32_t id, uint8_t seed) {
  ProgNodeParam r = Sample<CProgList>(seed);
  r.Used = 1;
  r.NodeID = id;
  return r;
}

TEST(ProgList, IDsOfTheCapacityAndMoreAreReachedByScanOnly) {
  CProgList list;
  for (const ProgNodeParam& r :
       {Prog(1, 0), Prog(4000, 1), Prog(2, 2), Prog(65535, 3)})
    ASSERT_TRUE(list.AddTail(&r, sizeof r, 0));
  list.BuildTables();

  ProgNodeParam got;
  EXPECT_EQ(RESULT_FAILED, list.GetNodeParamByNodeID(&got, 4000));
  EXPECT_EQ(RESULT_FAILED, list.GetNodeParamByNodeID(&got, 65535));
  ProgNodeParam edited = Prog(65535, 30);
  EXPECT_EQ(RESULT_OK, list.UpdateNodeParam(&edited));
  EXPECT_EQ((Values{0, 1, 2, 30}), SeedsByPosition(list));

  EXPECT_EQ(RESULT_OK, list.SelectNode(65535));
  EXPECT_EQ(Values{3}, SelectedPositions(list));
  EXPECT_EQ(RESULT_OK, list.MoveSelectedNodesToPositionByID(4000));
  EXPECT_EQ((Values{1, 65535, 4000, 2}), IDsByPosition(list));
  EXPECT_EQ(Values{}, SelectedPositions(list));
  EXPECT_EQ(RESULT_FAILED, list.SelectNode(4001));
}

}  // namespace
}  // namespace chanbase
