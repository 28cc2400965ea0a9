// The exports reach the list that the caller's kind names, and only that
// one; every other kind, and every call a list does not serve, is refused
// with 5 before any list is touched.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Records.h"

namespace chanbase_test {
namespace {

using Ids = std::vector<int32_t>;

// Four records in each list; TP and program 2 belong to satellite 9 and
// program 3 to transponder 9, so that owner removal has work to do. Node 1
// of every list is selected, as a marker that a call must not disturb.
void FillAllWithMarkers() {
  // Add must return i, so the lists have to be empty on entry. The expected IDs and orders in the
  // tests below rest on these numbers.
  for (int32_t kind : kKinds) {
    for (int32_t i = 0; i < 4; ++i) {
      Record r = Sample(kind, i);
      if (kind == LIST_TP && i == 2) r.tp().SatNodeID = 9;
      if (kind == LIST_PROG && i == 2) r.prog().SatNodeID = 9;
      if (kind == LIST_PROG && i == 3) r.prog().TPNodeID = 9;
      ASSERT_EQ(i, Add(r));
    }
    SelectIDs(kind, {1});
  }
}

// Runs the test below once for each kind in kKinds, so the three lists are held to the same
// expectations.
class EachKind : public ::testing::TestWithParam<int32_t> {};

// Takes one list through a chain of calls, each starting from the order the one before left, so
// the steps can't be rearranged. At the end the other two lists must match the snapshot taken at
// the start and still have their markers selected.
TEST_P(EachKind, EveryOperationWorksOnTheNamedListOnly) {
  const int32_t k = GetParam();
  FillAllWithMarkers();
  ASSERT_EQ(RESULT_OK, UnSelectAllNodes(k));  // k's marker goes
  const Snapshot start = Snapshot::Take();

  Record got(k);
  ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(k, got.data(), 2));
  // Stored gives the plain sample, so the owner that FillAllWithMarkers changed in record 2 has to
  // be set here too.
  Record want = Stored(k, 2);
  if (k == LIST_TP) want.tp().SatNodeID = 9;
  if (k == LIST_PROG) want.prog().SatNodeID = 9;
  EXPECT_EQ(want, got);
  ASSERT_EQ(RESULT_OK, GetNodeParamByVisibleIndex(k, got.data(), 1));
  EXPECT_EQ(Stored(k, 1), got);

  EXPECT_EQ(4, Add(Sample(k, 4)));
  Record changed = Stored(k, 4);
  // Byte 10 lies outside the node ID, so the update still finds node 4 and the changed record is
  // read back under the same ID.
  static_cast<uint8_t*>(changed.data())[10] ^= 0xFF;
  EXPECT_EQ(RESULT_OK, UpdateNodeParam(k, changed.data()));
  EXPECT_EQ(changed, ByID(k, 4));

  // ID 0 stands at index 0 here, so this move alone could not tell a position given by ID from one
  // given by index. The next one can: index 0 now holds ID 3, so node 4 lands in front of 3, while
  // going by ID 0 would give 3, 4, 0, 1, 2.
  SelectIDs(k, {3});
  EXPECT_EQ(RESULT_OK, MoveSelectedNodesToPositionByID(k, 0));
  EXPECT_EQ((Ids{3, 0, 1, 2, 4}), VisibleIDs(k));
  SelectIDs(k, {4});
  EXPECT_EQ(RESULT_OK, MoveSelectedNodesToPositionByVisibleIndex(k, 0));
  EXPECT_EQ((Ids{4, 3, 0, 1, 2}), VisibleIDs(k));

  SelectIDs(k, {1});
  EXPECT_EQ(RESULT_OK, UnSelectAllNodes(k));
  // With nothing selected the delete still succeeds and removes nothing, which also shows that the
  // unselect took node 1 out.
  EXPECT_EQ(RESULT_OK, DeleteSelectedNodes(k));
  EXPECT_EQ((Ids{4, 3, 0, 1, 2}), VisibleIDs(k));
  SelectIDs(k, {0});
  EXPECT_EQ(RESULT_OK, DeleteSelectedNodes(k));
  EXPECT_EQ((Ids{4, 3, 1, 2}), VisibleIDs(k));

  // Satellites have no owner, so both owner removals are skipped for them. Satellite 9 takes
  // record 2 from either other list; transponder 9 then takes program 3, leaving 4 and 1.
  if (k != LIST_SAT) {
    EXPECT_EQ(RESULT_OK, DeleteNodesOfSat(k, 9));
    EXPECT_EQ((Ids{4, 3, 1}), VisibleIDs(k));
  }
  if (k == LIST_PROG) {
    EXPECT_EQ(RESULT_OK, DeleteNodesOfTP(k, 9));
    EXPECT_EQ((Ids{4, 1}), VisibleIDs(k));
  }

  EXPECT_TRUE(Snapshot::Take().OthersEqual(start, k));
  for (int32_t other : kKinds) {
    if (other == k) continue;
    // The selection is checked apart from the snapshot: a call that reached the wrong list might
    // change no record and still disturb its marker.
    EXPECT_EQ(Ids{1}, TakeSelection(other)) << KindName(other);
  }
}

INSTANTIATE_TEST_SUITE_P(Dispatch, EachKind,
                         ::testing::ValuesIn(kKinds), KindParamName);

// One call expected to fail, with the name that failure messages print. The call gets the host's
// record buffer, which operations without a record argument ignore.
struct RefusedCall {
  std::string name;
  std::function<int32_t(void* record)> call;
};

// Every operation of the dispatch table with the given kind.
std::vector<RefusedCall> AllOperations(int32_t kind) {
  const std::string k = " kind " + std::to_string(kind);
  // The lambdas capture kind by value, as they run after this function has returned. ID 0 and
  // index 0 exist in the filled lists, so a lookup or move can't fail merely for want of a node.
  return {
      {"GetNodeParamByNodeID" + k,
       [kind](void* r) { return GetNodeParamByNodeID(kind, r, 0); }},
      {"GetNodeParamByVisibleIndex" + k,
       [kind](void* r) { return GetNodeParamByVisibleIndex(kind, r, 0); }},
      {"SelectNode" + k, [kind](void*) { return SelectNode(kind, 0); }},
      {"UnSelectAllNodes" + k, [kind](void*) { return UnSelectAllNodes(kind); }},
      {"DeleteSelectedNodes" + k,
       [kind](void*) { return DeleteSelectedNodes(kind); }},
      {"DeleteNodesOfSat" + k,
       [kind](void*) { return DeleteNodesOfSat(kind, 0); }},
      {"DeleteNodesOfTP" + k, [kind](void*) { return DeleteNodesOfTP(kind, 0); }},
      {"UpdateNodeParam" + k,
       [kind](void* r) { return UpdateNodeParam(kind, r); }},
      {"AddNode" + k, [kind](void* r) { return AddNode(kind, r); }},
      {"MoveSelectedNodesToPositionByID" + k,
       [kind](void*) { return MoveSelectedNodesToPositionByID(kind, 0); }},
      {"MoveSelectedNodesToPositionByVisibleIndex" + k,
       [kind](void*) {
         return MoveSelectedNodesToPositionByVisibleIndex(kind, 0);
       }},
      {"SortSelected" + k, [kind](void*) { return SortSelected(kind, 0); }},
  };
}

// Each call must give 5 and leave every list, its selection and the host's
// buffer as they were.
void ExpectRefusedAndHarmless(const std::vector<RefusedCall>& calls) {
  FillAllWithMarkers();
  const Snapshot start = Snapshot::Take();
  for (const RefusedCall& c : calls) {
    // A record that would change list 0 if the call reached it.
    Record buffer = Stored(LIST_TP, 0);
    // Makes the buffer differ from the stored record, so an update that got through would show in
    // the snapshot.
    static_cast<uint8_t*>(buffer.data())[0] ^= 0xFF;
    const Record sent = buffer;
    EXPECT_EQ(RESULT_FAILED, c.call(buffer.data())) << c.name;
    // A refused read must not write into the host's buffer either.
    EXPECT_EQ(sent, buffer) << c.name;
    // Compared after each call, so a failure names the call that caused it.
    EXPECT_EQ(start, Snapshot::Take()) << c.name;
  }
  // Selections are looked at once, after the last call, so a disturbed marker names the list but
  // not the call.
  for (int32_t kind : kKinds)
    EXPECT_EQ(Ids{1}, TakeSelection(kind)) << KindName(kind);
}

TEST(Dispatch, UnsupportedKindsAreRefusedWithoutTouchingAnyList) {
  std::vector<RefusedCall> calls;
  // 3 is the first value past the valid kinds, and 256 would pass for kind 0 if it were cut to one
  // byte. The others try negative values and both ends of the int range.
  for (int32_t kind : {3, 256, -1, INT_MIN, INT_MAX}) {
    std::vector<RefusedCall> more = AllOperations(kind);
    calls.insert(calls.end(), more.begin(), more.end());
  }
  ExpectRefusedAndHarmless(calls);
}

// The kinds are valid here, so the refusal has to come from the pairing: satellites have no owner
// to delete by, transponders have no owning transponder, and sorting is for programs.
TEST(Dispatch, CallsAListDoesNotServeAreRefused) {
  ExpectRefusedAndHarmless({
      {"DeleteNodesOfSat kind 0",
       [](void*) { return DeleteNodesOfSat(LIST_SAT, 0); }},
      {"DeleteNodesOfTP kind 0",
       [](void*) { return DeleteNodesOfTP(LIST_SAT, 0); }},
      {"DeleteNodesOfTP kind 1",
       [](void*) { return DeleteNodesOfTP(LIST_TP, 0); }},
      {"SortSelected kind 0", [](void*) { return SortSelected(LIST_SAT, 0); }},
      {"SortSelected kind 1", [](void*) { return SortSelected(LIST_TP, 0); }},
  });
}

// Kind, ID and index would all be accepted with a real buffer, which leaves the null pointer as
// the reason for each refusal.
TEST(Dispatch, NullRecordPointersAreRefusedForEveryKind) {
  FillAllWithMarkers();
  const Snapshot start = Snapshot::Take();
  for (int32_t kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    EXPECT_EQ(RESULT_FAILED, GetNodeParamByNodeID(kind, nullptr, 0));
    EXPECT_EQ(RESULT_FAILED, GetNodeParamByVisibleIndex(kind, nullptr, 0));
    EXPECT_EQ(RESULT_FAILED, UpdateNodeParam(kind, nullptr));
    EXPECT_EQ(RESULT_FAILED, AddNode(kind, nullptr));
  }
  EXPECT_EQ(start, Snapshot::Take());
  for (int32_t kind : kKinds)
    EXPECT_EQ(Ids{1}, TakeSelection(kind)) << KindName(kind);
}

TEST(Dispatch, BeforeAnyLoadTheListsAreEmptyAndThereIsNothingToSave) {
  for (int32_t kind : kKinds) {
    // For satellites 256 is cut to 0, and that must find nothing in an empty list as well.
    for (int32_t v : {0, 1, 255, 256, -1}) {
      Record r(kind);
      EXPECT_EQ(RESULT_FAILED, GetNodeParamByVisibleIndex(kind, r.data(), v))
          << KindName(kind) << " " << v;
      EXPECT_EQ(RESULT_FAILED, GetNodeParamByNodeID(kind, r.data(), v))
          << KindName(kind) << " " << v;
    }
  }
  EXPECT_EQ(RESULT_FAILED, SaveDBToFile("never-written.db"));
}

// Satellite node IDs and visible indexes are one byte at the boundary; the
// other lists take the whole value.
TEST(Dispatch, SatelliteKeysAreCutToTheirLowByte) {
  Fill(LIST_SAT, 6);
  // 262 transponders make 261 the last ID, so the same key that wraps to 5 for satellites (261 -
  // 256) names a node of its own here.
  Fill(LIST_TP, 262);
  EXPECT_EQ(Stored(LIST_SAT, 5), ByID(LIST_SAT, 261));
  EXPECT_EQ(Stored(LIST_SAT, 0), ByID(LIST_SAT, 256));
  EXPECT_EQ(Stored(LIST_TP, 261), ByID(LIST_TP, 261));

  Record r(LIST_SAT);
  // The visible index is cut in the same way: 256 reads the satellite at 0 and 261 the one at 5,
  // while transponder 256 is reached directly.
  ASSERT_EQ(RESULT_OK, GetNodeParamByVisibleIndex(LIST_SAT, r.data(), 256));
  EXPECT_EQ(Stored(LIST_SAT, 0), r);
  ASSERT_EQ(RESULT_OK, GetNodeParamByVisibleIndex(LIST_SAT, r.data(), 261));
  EXPECT_EQ(Stored(LIST_SAT, 5), r);
  Record t(LIST_TP);
  ASSERT_EQ(RESULT_OK, GetNodeParamByVisibleIndex(LIST_TP, t.data(), 256));
  EXPECT_EQ(Stored(LIST_TP, 256), t);
}

TEST(Dispatch, DeleteNodesOfSatCutsTheSatelliteToItsLowByte) {
  for (int32_t kind : {LIST_TP, LIST_PROG}) {
    for (int32_t i = 0; i < 6; ++i) {
      Record r = Sample(kind, i);
      const uint8_t sat = static_cast<uint8_t>(43 + i % 3);  // 43, 44, 45
      if (kind == LIST_TP) r.tp().SatNodeID = sat;
      else r.prog().SatNodeID = sat;
      Add(r);
    }
    // 300 - 256 is 44, the satellite of records 1 and 4. Satellites 43 and 45 on either side must
    // keep theirs, and a value taken whole would delete nothing.
    EXPECT_EQ(RESULT_OK, DeleteNodesOfSat(kind, 300));
    EXPECT_EQ((Ids{0, 2, 3, 5}), VisibleIDs(kind)) << KindName(kind);
  }
}

}  // namespace
}  // namespace chanbase_test
