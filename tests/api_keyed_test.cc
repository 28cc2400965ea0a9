// Lookups, AddNode, UpdateNodeParam and DeleteSelectedNodes of the three
// lists, as a host sees them.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Records.h"

namespace chanbase_test {
namespace {

using Ids = std::vector<int32_t>;

class Keyed : public ::testing::TestWithParam<int32_t> {
 protected:
  const int32_t k = GetParam();
};

TEST_P(Keyed, AddNodeAppendsToANewListAndWritesUsedAndIDIntoTheRecord) {
  Record r(k);
  EXPECT_EQ(RESULT_FAILED, GetNodeParamByVisibleIndex(k, r.data(), 0));

  for (int32_t id = 0; id < 2; ++id) {
    Record buffer = Sample(k, id);  // Used 0, a NodeID to be overwritten
    ASSERT_EQ(RESULT_OK, AddNode(k, buffer.data()));
    EXPECT_EQ(Stored(k, id), buffer);  // nothing else of it changed
    EXPECT_EQ(buffer, ByID(k, id));
    ASSERT_EQ(RESULT_OK, GetNodeParamByVisibleIndex(k, r.data(), id));
    EXPECT_EQ(buffer, r);
  }
  EXPECT_EQ(RESULT_FAILED, GetNodeParamByVisibleIndex(k, r.data(), 2));
}

TEST_P(Keyed, DeletedRecordsArePackedAndReusedFirstWithTheirIDs) {
  Fill(k, 5);
  const Snapshot start = Snapshot::Take();
  EXPECT_EQ(RESULT_OK, DeleteSelectedNodes(k));
  EXPECT_EQ(start, Snapshot::Take());

  SelectIDs(k, {3, 1});
  EXPECT_EQ(RESULT_OK, DeleteSelectedNodes(k));
  EXPECT_EQ((Ids{0, 2, 4}), VisibleIDs(k));
  Record gone = Stored(k, 1);
  gone.SetUsed(0);
  EXPECT_EQ(gone, ByID(k, 1));  // still there by ID, every byte but Used kept
  EXPECT_EQ(Ids{}, TakeSelection(k));

  // The newly deleted record is packed ahead of those deleted before.
  SelectIDs(k, {2});
  EXPECT_EQ(RESULT_OK, DeleteSelectedNodes(k));
  EXPECT_EQ((Ids{0, 4}), VisibleIDs(k));

  const Ids reused = {2, 1, 3, 5};  // 5: every node used, so appended
  Ids visible = {0, 4};
  for (int32_t want : reused) {
    Record buffer = Sample(k, 10 + want);
    ASSERT_EQ(RESULT_OK, AddNode(k, buffer.data()));
    EXPECT_EQ(want, buffer.NodeID());
    EXPECT_EQ(1, buffer.Used());
    EXPECT_EQ(buffer, ByID(k, want));
    visible.push_back(want);
    EXPECT_EQ(visible, VisibleIDs(k));
  }
}

TEST_P(Keyed, UpdateNodeParamReplacesTheWholeRecordAndRebuildsNothing) {
  Fill(k, 5);

  Record edited = Stored(k, 2);
  uint8_t* b = static_cast<uint8_t*>(edited.data());
  for (std::size_t i = 0; i < edited.size(); ++i) b[i] ^= 0x5A;
  edited.SetUsed(7);  // any nonzero value is stored as given
  edited.SetNodeID(2);
  ASSERT_EQ(RESULT_OK, UpdateNodeParam(k, edited.data()));
  EXPECT_EQ(edited, ByID(k, 2));

  Record freed = Stored(k, 1);
  freed.SetUsed(0);
  ASSERT_EQ(RESULT_OK, UpdateNodeParam(k, freed.data()));
  EXPECT_EQ(freed, ByID(k, 1));
  // The visible indexes answer by the flags of the last rebuild ...
  EXPECT_EQ((Ids{0, 1, 2, 3, 4}), VisibleIDs(k));
  EXPECT_EQ(freed, VisibleRecords(k)[1]);
  // ... which the next rebuild brings up to date.
  ASSERT_EQ(RESULT_OK, UnSelectAllNodes(k));
  EXPECT_EQ((Ids{0, 2, 3, 4}), VisibleIDs(k));

  // The freed node was never packed: AddNode refills it in place.
  EXPECT_EQ(1, Add(Sample(k, 9)));
  EXPECT_EQ((Ids{0, 1, 2, 3, 4}), VisibleIDs(k));
}

// AddNode touches no selection flag: not of other records, and not of the
// free node it refills, which brings its flag to the new record.
TEST_P(Keyed, AddNodeLeavesTheSelection) {
  Fill(k, 4);
  SelectIDs(k, {3});
  ASSERT_EQ(RESULT_OK, DeleteSelectedNodes(k));
  SelectIDs(k, {1, 3});  // a used record and the free node
  EXPECT_EQ(3, Add(Sample(k, 13)));
  EXPECT_EQ(4, Add(Sample(k, 14)));
  EXPECT_EQ((Ids{1, 3}), TakeSelection(k));
}

TEST_P(Keyed, UpdateNodeParamLeavesTheSelection) {
  Fill(k, 3);
  SelectIDs(k, {1});
  ASSERT_EQ(RESULT_OK, UpdateNodeParam(k, Stored(k, 1).data()));
  EXPECT_EQ(Ids{1}, TakeSelection(k));
}

TEST_P(Keyed, AddNodeOnAFullListChangesNeitherListNorRecord) {
  Fill(k, Capacity(k));
  ASSERT_EQ(static_cast<std::size_t>(Capacity(k)), VisibleIDs(k).size());
  const Snapshot full = Snapshot::Take();

  Record buffer = Sample(k, 7777);
  const Record sent = buffer;
  EXPECT_EQ(RESULT_FAILED, AddNode(k, buffer.data()));
  EXPECT_EQ(sent, buffer);
  EXPECT_EQ(full, Snapshot::Take());

  // Deletion reaches the last position too; a deleted record makes room
  // again, with its own ID.
  const int32_t last = Capacity(k) - 1;
  SelectIDs(k, {7, last});
  ASSERT_EQ(RESULT_OK, DeleteSelectedNodes(k));
  EXPECT_EQ(static_cast<std::size_t>(last - 1), VisibleIDs(k).size());
  EXPECT_EQ(0, ByID(k, last).Used());
  ASSERT_EQ(RESULT_OK, AddNode(k, buffer.data()));
  EXPECT_EQ(7, buffer.NodeID());
  EXPECT_EQ(7, VisibleIDs(k).back());
}

INSTANTIATE_TEST_SUITE_P(Lists, Keyed, ::testing::ValuesIn(kKinds),
                         KindParamName);

// Keys outside a list's range, or that no node bears, find nothing, select
// nothing and change nothing; the host's buffer is written only on success.
TEST(Keyed, KeysThatNameNoNodeAreRefused) {
  for (int32_t kind : kKinds) Fill(kind, 3);
  const Snapshot start = Snapshot::Take();

  struct Key {
    int32_t kind;
    int32_t key;
  };
  // Satellite lookups see only the low byte, so 256 or INT_MIN would name
  // satellite 0 there; SelectNode and UpdateNodeParam cut nothing.
  const Key lookups[] = {
      {LIST_SAT, 3},       {LIST_SAT, 199},     {LIST_SAT, 200},
      {LIST_SAT, 255},     {LIST_SAT, -1},      {LIST_TP, 3},
      {LIST_TP, 2999},     {LIST_TP, 3000},     {LIST_TP, -1},
      {LIST_TP, INT_MAX},  {LIST_TP, INT_MIN},  {LIST_PROG, 3},
      {LIST_PROG, 3999},   {LIST_PROG, 4000},   {LIST_PROG, 65535},
      {LIST_PROG, -1},     {LIST_PROG, INT_MIN}};
  const Key selections[] = {
      {LIST_SAT, 3},   {LIST_SAT, 200},   {LIST_SAT, 256},  {LIST_SAT, -1},
      {LIST_TP, 3},    {LIST_TP, 3000},   {LIST_TP, 3001},  {LIST_TP, -1},
      {LIST_PROG, 3},  {LIST_PROG, 4000}, {LIST_PROG, 70000},
      {LIST_PROG, -1}, {LIST_PROG, INT_MAX}};
  const Key updates[] = {{LIST_SAT, 3},     {LIST_SAT, 200}, {LIST_SAT, 255},
                         {LIST_TP, 3},      {LIST_TP, 3000}, {LIST_TP, -1},
                         {LIST_PROG, 3},    {LIST_PROG, 4000},
                         {LIST_PROG, -1}};

  for (const Key& c : lookups) {
    SCOPED_TRACE(::testing::Message() << KindName(c.kind) << " " << c.key);
    Record buffer = Sample(c.kind, 1);
    const Record sent = buffer;
    EXPECT_EQ(RESULT_FAILED, GetNodeParamByNodeID(c.kind, buffer.data(), c.key));
    EXPECT_EQ(RESULT_FAILED,
              GetNodeParamByVisibleIndex(c.kind, buffer.data(), c.key));
    EXPECT_EQ(sent, buffer);
  }
  for (const Key& c : selections)
    EXPECT_EQ(RESULT_FAILED, SelectNode(c.kind, c.key))
        << KindName(c.kind) << " " << c.key;
  for (const Key& c : updates) {
    Record r = Sample(c.kind, 1);
    r.SetUsed(1);
    r.SetNodeID(c.key);
    EXPECT_EQ(RESULT_FAILED, UpdateNodeParam(c.kind, r.data()))
        << KindName(c.kind) << " " << c.key;
  }

  EXPECT_EQ(start, Snapshot::Take());
  for (int32_t kind : kKinds)
    EXPECT_EQ(Ids{}, TakeSelection(kind)) << KindName(kind);
}

}  // namespace
}  // namespace chanbase_test
