// The receiver's lists and the moves within them, held against the
// library's move and the file a save writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database.h"
#include "Console.h"
#include "Fixture.h"
#include "ReceiverLists.h"

namespace {

using namespace chanbase_cli;
using namespace chanbase_test;

// Loads a fresh database of twelve programs for each test. Their node IDs are 0 to 11 in file
// order, so right after a load an ID is also the program's index; after a move only the ID still
// tells which program is meant.
class ListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RESULT_OK, db_.Load(WriteImage(dir_, "f", TwelveDatabase())));
  }
  // Node IDs of the list's programs in its order.
  std::vector<int32_t> Ids(ReceiverList list) const {
    // ListMembers gives indexes into progs(), which shift as programs move; mapping them to node
    // IDs lets a test follow the programs themselves.
    std::vector<int32_t> ids;
    for (int i : ListMembers(db_, list))
      ids.push_back(db_.progs()[static_cast<std::size_t>(i)].NodeID);
    return ids;
  }
  int Move(ReceiverList list, std::vector<int32_t> ids, Place place,
           std::string* done = nullptr) {
    // Runs the step directly on db_, without RunEdit, so nothing is loaded or saved around it. The
    // step gets a real string even when the caller wants no line.
    std::string line;
    const int rc = MoveInListStep(list, std::move(ids), place)(db_, &line);
    if (done != nullptr) *done = line;
    return rc;
  }
  TempDir dir_;
  Database db_;
};

TEST_F(ListsTest, EachProgramIsInOneListAtItsPlaceInTheSavedFile) {
  EXPECT_EQ((std::vector<int32_t>{0, 2, 3, 5, 6, 8, 10}), Ids(ReceiverList::kTv));
  EXPECT_EQ((std::vector<int32_t>{1, 4, 7, 9, 11}), Ids(ReceiverList::kRadio));
  EXPECT_TRUE(Ids(ReceiverList::kOther).empty());
  EXPECT_EQ(12u, Ids(ReceiverList::kAll).size());
  // What the save leaves out is in no saved list.
  ProgNodeParam p = db_.progs()[3];
  // Program 3 is changed in the library, and Refresh is needed before db_ shows it. It then leaves
  // the TV list for kOther, and the TV programs behind it close up.
  p.ServiceType = 7;
  ASSERT_EQ(RESULT_OK, UpdateNodeParam(LIST_PROG, &p));
  db_.Refresh();
  EXPECT_EQ((std::vector<int32_t>{0, 2, 5, 6, 8, 10}), Ids(ReceiverList::kTv));
  EXPECT_EQ((std::vector<int32_t>{3}), Ids(ReceiverList::kOther));
  const std::vector<ListPlace> places = ListPlaces(db_);
  // ListPlaces is indexed like progs(), and place counts from 0: program 4 is second in the Radio
  // list, behind program 1, so its place is 1.
  EXPECT_EQ(ReceiverList::kRadio, places[4].list);
  EXPECT_EQ(1, places[4].place);
}

// Moves in the library's own order: the programs selected (visible
// indexes) go into the gap before an index (12: the end) and keep their
// order; the order that results.
TEST_F(ListsTest, AMoveInTheMixedListLandsInTheGapAskedFor) {
  // The gap is counted in the order before the move. Moving {1, 4} into gap 7 puts them behind
  // program 6, at indexes 5 and 6, because taking them out shifts the rest up by two. The gap may
  // also lie before a selected program, as with {2, 3, 8} and gap 3.
  const struct {
    const char* what;
    std::vector<int32_t> selected;
    int gap;
    std::vector<int32_t> order;
  } cases[] = {
      {"one to the top", {5}, 0, {5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}},
      {"one to the end", {2}, 12, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2}},
      {"two apart, down", {1, 4}, 7, {0, 2, 3, 5, 6, 1, 4, 7, 8, 9, 10, 11}},
      {"two apart, up", {6, 9}, 2, {0, 1, 6, 9, 2, 3, 4, 5, 7, 8, 10, 11}},
      {"just below the first selected", {2, 5}, 3,
       {0, 1, 2, 5, 3, 4, 6, 7, 8, 9, 10, 11}},
      {"between two selected", {2, 3, 8}, 3,
       {0, 1, 2, 3, 8, 4, 5, 6, 7, 9, 10, 11}},
      {"onto itself", {4, 5}, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"a run down by one", {3, 4}, 6, {0, 1, 2, 5, 3, 4, 6, 7, 8, 9, 10, 11}},
      {"all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 4,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the original order, since its indexes mean nothing in the order the
    // last case left.
    ASSERT_EQ(RESULT_OK, db_.Load(WriteImage(dir_, "f", TwelveDatabase())));
    // No program has index 12, so the end cannot be named as a place before one and is asked for
    // as kBottom.
    const Place place = c.gap < 12 ? Place{PlaceKind::kBefore, c.gap}
                                   : Place{PlaceKind::kBottom, 0};
    ASSERT_EQ(kExitOk, Move(ReceiverList::kAll, c.selected, place));
    EXPECT_EQ(c.order, Ids(ReceiverList::kAll));
  }
}

// Within the TV or the Radio list: the selected programs start at the
// number asked for (the last there is, past it), in their order, and no
// other list changes.
TEST_F(ListsTest, ToNumberNOfAListIsPlaceNMinusOneThere) {
  // Numbers asked for and printed count from 1, first from 0. A block must fit whole: the TV list
  // has 7 programs, so two sent to number 99 start at number 6, place 5. Moving by -1 shifts the
  // block's start, so {5, 6} goes from place 3 to 2, while program 0, already at the top, stays
  // there.
  const struct {
    ReceiverList list;
    std::vector<int32_t> ids;
    Place place;
    int first;  // 0-based place of the first one after the move
    const char* line;
  } cases[] = {
      {ReceiverList::kTv, {8}, {PlaceKind::kNumber, 1}, 0,
       "moved 1 program to number 1 of the TV list"},
      {ReceiverList::kTv, {0, 5}, {PlaceKind::kNumber, 4}, 3,
       "moved 2 programs to number 4 of the TV list"},
      {ReceiverList::kTv, {3, 10}, {PlaceKind::kNumber, 99}, 5,
       "moved 2 programs to number 6, the last, of the TV list"},
      {ReceiverList::kRadio, {11}, {PlaceKind::kNumber, 2}, 1,
       "moved 1 program to number 2 of the Radio list"},
      {ReceiverList::kRadio, {1, 9}, {PlaceKind::kBottom, 0}, 3,
       "moved 2 programs to number 4 of the Radio list"},
      {ReceiverList::kRadio, {7}, {PlaceKind::kTop, 0}, 0,
       "moved 1 program to number 1 of the Radio list"},
      {ReceiverList::kTv, {5, 6}, {PlaceKind::kBy, -1}, 2,
       "moved 2 programs to number 3 of the TV list"},
      {ReceiverList::kTv, {0}, {PlaceKind::kBy, -1}, 0,
       "moved 1 program to number 1 of the TV list"},
      {ReceiverList::kTv, {2}, {PlaceKind::kBy, 1}, 2,
       "moved 1 program to number 3 of the TV list"},
      {ReceiverList::kTv, {0}, {PlaceKind::kAfter, 10}, 6,
       "moved 1 program to number 7 of the TV list"},
      {ReceiverList::kTv, {10}, {PlaceKind::kBefore, 2}, 1,
       "moved 1 program to number 2 of the TV list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(RESULT_OK, db_.Load(WriteImage(dir_, "f", TwelveDatabase())));
    const ReceiverList other =
        c.list == ReceiverList::kTv ? ReceiverList::kRadio : ReceiverList::kTv;
    // Taken after the reload and before the move, so the comparison at the end sees this move
    // alone.
    const std::vector<int32_t> untouched = Ids(other);
    std::string done;
    ASSERT_EQ(kExitOk, Move(c.list, c.ids, c.place, &done));
    EXPECT_EQ(c.line, done);
    const std::vector<int32_t> now = Ids(c.list);
    // Stops the test before the iterators below could run past the end of the list.
    ASSERT_LE(static_cast<std::size_t>(c.first) + c.ids.size(), now.size());
    EXPECT_EQ(c.ids, std::vector<int32_t>(now.begin() + c.first,
                                          now.begin() + c.first +
                                              static_cast<long>(c.ids.size())));
    EXPECT_EQ(untouched, Ids(other));
  }
}

TEST_F(ListsTest, AMoveItCannotMakeChangesNothing) {
  // In order: nothing selected, a Radio program moved in the TV list, number 0 where numbers start
  // at 1, an ID that no program has, and a TV program as the anchor of a Radio move. Only the bad
  // number gives kExitUnreadable.
  const struct {
    ReceiverList list;
    std::vector<int32_t> ids;
    Place place;
    int rc;
  } cases[] = {
      {ReceiverList::kTv, {}, {PlaceKind::kTop, 0}, kExitFailed},
      {ReceiverList::kTv, {1}, {PlaceKind::kTop, 0}, kExitFailed},
      {ReceiverList::kTv, {0}, {PlaceKind::kNumber, 0}, kExitUnreadable},
      {ReceiverList::kTv, {77}, {PlaceKind::kTop, 0}, kExitFailed},
      {ReceiverList::kRadio, {1}, {PlaceKind::kBefore, 0}, kExitFailed},
  };
  const std::vector<int32_t> before = Ids(ReceiverList::kAll);
  // The database is not reloaded between cases: each refusal must leave the order as it was, so
  // one snapshot serves them all.
  for (const auto& c : cases) {
    EXPECT_EQ(c.rc, Move(c.list, c.ids, c.place));
    EXPECT_EQ(before, Ids(ReceiverList::kAll));
  }
}

}  // namespace
