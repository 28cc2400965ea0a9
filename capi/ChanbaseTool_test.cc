// The tool's C API as a script calls it: answers and refusals come back as
// text the caller frees, nothing is printed, and an edit refused by the tool
// changes nothing.
#include "chanbase/ChanbaseTool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DbImage.h"
#include "Walk.h"

namespace {

using chanbase_image::MakeProg;
using chanbase_image::MakeSat;
using chanbase_image::MakeTP;

// Takes the text a function handed out, and frees it.
struct Answer {
  // The code is kept apart from the text because refusals carry text too; tests check both.
  ChanbaseToolResult rc;
  std::string text;
};

// Runs one API call that hands out text through a char** and turns it into an Answer. Every call
// made through here must hand out text, even when it refuses. The text is copied up to its first
// NUL, so a caller that needs the exact length captures a size of its own in the callable.
template <class F>
Answer Call(F f) {
  char* text = nullptr;
  // The call runs inside this initializer, so text is set before the lines below look at it.
  Answer a{f(&text), ""};
  EXPECT_NE(text, nullptr);
  // EXPECT_NE lets the test run on after a failure, and a std::string must not be assigned from a
  // null pointer, hence the second check.
  if (text != nullptr) a.text = text;
  ChanbaseToolFree(text);
  return a;
}

// A snapshot of the three record lists that owns its memory. Later edits to the held database do
// not reach it, which lets a test compare before with after, or pass the snapshot off as another
// database.
struct Held {
  std::vector<SatNodeParam> sats;
  std::vector<TPNodeParam> tps;
  std::vector<ProgNodeParam> progs;
  // The result only points into the vectors. The Held must outlive it, and a vector that is
  // resized or reassigned needs a new call. That is why tests change a Held first and ask for its
  // records afterwards.
  ChanbaseToolRecords records() const {
    return {sats.data(), static_cast<int32_t>(sats.size()), tps.data(),
            static_cast<int32_t>(tps.size()), progs.data(),
            static_cast<int32_t>(progs.size())};
  }
};

// Reads all three lists of the database held at this moment. The API calls take no handle, so
// there is one held database per process and each call of Copy sees the state the last edit left.
Held Copy() {
  return {chanbase_test::Visible<SatNodeParam>(),
          chanbase_test::Visible<TPNodeParam>(),
          chanbase_test::Visible<ProgNodeParam>()};
}

// Gives each test a freshly written file, already loaded as the held database. IDs, indexes and
// order all start out equal (0 to 3 for the programs), so expected values in the tests can be read
// as either until an edit moves something.
class ToolApi : public ::testing::Test {
 protected:
  // Two satellites; transponder 0 on satellite 0, 1 on satellite 1;
  // "A", "B", "A" on transponder 0, "C" on transponder 1.
  void SetUp() override {
    chanbase_image::DbImage image;
    image.SetSat(0, MakeSat(1));
    image.SetSat(1, MakeSat(2));
    image.SetTP(0, MakeTP(0, 1));
    image.SetTP(1, MakeTP(1, 2));
    const char* names[] = {"A", "B", "A", "C"};
    // i == 3 is 0 for the first three programs and 1 for the last, which puts "C" alone on the
    // second satellite and transponder. The two "A" programs get different last arguments, so the
    // duplicates the tests look for are not made from identical calls.
    for (int i = 0; i < 4; ++i)
      image.SetProg(i, MakeProg(names[i], i == 3, i == 3, 1,
                                static_cast<uint16_t>(i),
                                static_cast<uint8_t>(i + 1)));
    // The process ID keeps test processes that run side by side from writing over each other's
    // file. Every other file name in the tests is built from this one and shares that property.
    path_ = ::testing::TempDir() + "tool_api_" + std::to_string(getpid()) +
            ".db";
    // A fatal failure in SetUp keeps the test body from running, so no test works on a database
    // left by the one before it.
    ASSERT_TRUE(chanbase_image::WriteFile(path_, image.Bytes()));
    ASSERT_EQ(LoadDBFromFile(path_.c_str()), RESULT_OK);
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // The program IDs in their visible order, which is how the tests observe moves and deletes. An
  // ID stays with its program when the program moves: after a reversal the result is 3, 2, 1, 0.
  std::vector<int32_t> ProgIDs() {
    std::vector<int32_t> ids(4000);
    // Starts at 0, so a failed call that leaves it alone yields an empty list rather than 4000
    // zeros.
    int32_t n = 0;
    EXPECT_EQ(ChanbaseToolVisibleNodeIDs(LIST_PROG, ids.data(), 4000, &n),
              CHANBASE_TOOL_OK);
    ids.resize(static_cast<std::size_t>(n));
    return ids;
  }

  std::string path_;
};

TEST_F(ToolApi, RefusalsComeBackAsTextAndChangeNothing) {
  const Held before = Copy();
  // Built from the test's own path, so no other test creates a file of this name.
  const std::string missing = path_ + ".no-such-table.csv";
  Answer a = Call([&](char** t) { return ChanbaseToolApply(missing.c_str(), 0, t); });
  EXPECT_EQ(a.rc, CHANBASE_TOOL_UNREADABLE);
  EXPECT_NE(a.text.find("cannot read"), std::string::npos) << a.text;

  // One unknown ID among known ones: the copy refuses before adding any.
  const int32_t ids[] = {0, 77};
  const ChanbaseToolRecords from = before.records();
  // The known ID 0 comes before the unknown 77. A copy that added programs while still checking
  // would leave five behind, and the size comparison below would show it.
  a = Call([&](char** t) { return ChanbaseToolCopy(&from, ids, 2, t); });
  EXPECT_EQ(a.rc, CHANBASE_TOOL_FAILED);
  EXPECT_NE(a.text.find("77"), std::string::npos) << a.text;
  EXPECT_EQ(Copy().progs.size(), before.progs.size());

  // Only the pointer is cleared; the count still says 4. A null list with a positive count is
  // refused as unreadable input, and so is a null pointer to the records themselves.
  ChanbaseToolRecords broken = from;
  broken.progs = nullptr;
  a = Call([&](char** t) { return ChanbaseToolDiff(&broken, t); });
  EXPECT_EQ(a.rc, CHANBASE_TOOL_UNREADABLE);
  a = Call([&](char** t) { return ChanbaseToolDiff(nullptr, t); });
  EXPECT_EQ(a.rc, CHANBASE_TOOL_UNREADABLE);
}

TEST_F(ToolApi, TypedNames) {
  const struct {
    const char* typed;
    ChanbaseToolResult rc;
    const char* bytes;
  } cases[] = {
      {"News", CHANBASE_TOOL_OK, "News"},
      {"a\\x41\\\\", CHANBASE_TOOL_OK, "aA\\"},
      {"", CHANBASE_TOOL_FAILED, ""},
      {"tab\there", CHANBASE_TOOL_FAILED, ""},
      {"lone \\ backslash", CHANBASE_TOOL_FAILED, ""},
      {"0123456789012345678901234567890123456789012345678901234567890123",
       CHANBASE_TOOL_FAILED, ""},
  };
  for (const auto& c : cases) {
    char* text = nullptr;
    // A value no case expects, so a refusal has to write the 0 itself to pass.
    size_t length = 99;
    EXPECT_EQ(ChanbaseToolTypedName(c.typed, CHANBASE_TOOL_ENCODING_UTF8,
                                    nullptr, 0, &text, &length),
              c.rc)
        << c.typed;
    // Must be fatal: the line after it builds a string from this pointer.
    ASSERT_NE(text, nullptr);
    if (c.rc == CHANBASE_TOOL_OK) {
      EXPECT_EQ(std::string(text, length), c.bytes);
    } else {
      EXPECT_EQ(length, 0u);
    }
    ChanbaseToolFree(text);
  }
  // Typed text by its length: a NUL in it is refused, never cut off at.
  const Answer cut = Call([](char** t) {
    size_t n = 0;
    // Five bytes with the NUL at offset 2. Read as a C string this would be the valid name "ab",
    // so only a call that honours the length can refuse it.
    return ChanbaseToolTypedText("ab\0cd", 5, CHANBASE_TOOL_ENCODING_UTF8,
                                 nullptr, 0, t, &n);
  });
  EXPECT_EQ(cut.rc, CHANBASE_TOOL_FAILED) << cut.text;
  EXPECT_NE(cut.text.find("zero byte"), std::string::npos) << cut.text;
  const Answer shown = Call([](char** t) {
    // Showing a name follows the opposite rule from typing one: the 8 bytes are read up to the NUL
    // and "tail" is dropped. The quote gets a backslash and the control byte becomes the four
    // characters \x1b.
    return ChanbaseToolEscapeName("a\"\x1b\0tail", 8, t);
  });
  EXPECT_EQ(shown.text, "a\\\"\\x1b");

  // Bytes as they are: any byte but the zero byte, a control byte too.
  const struct {
    // A std::string, because one case holds a NUL. That case passes its length 3 to the
    // constructor, which would otherwise stop at the NUL and leave the valid name "a". 63 bytes is
    // the longest name accepted, 64 the shortest refused for its length.
    std::string bytes;
    ChanbaseToolResult rc;
  } names[] = {
      {"\t\x1b\x7f\x07", CHANBASE_TOOL_OK},
      {std::string(63, '\xff'), CHANBASE_TOOL_OK},
      {std::string("a\0b", 3), CHANBASE_TOOL_FAILED},
      {"", CHANBASE_TOOL_FAILED},
      {std::string(64, 'x'), CHANBASE_TOOL_FAILED},
  };
  for (const auto& n : names)
    EXPECT_EQ(Call([&](char** t) {
                return ChanbaseToolCheckName(n.bytes.data(), n.bytes.size(), t);
              }).rc,
              n.rc)
        << n.bytes.size();
}

TEST_F(ToolApi, DiffDuplicatesAndDeleteOnTheHeldDatabase) {
  const Held before = Copy();
  const ChanbaseToolRecords rec = before.records();
  // The snapshot equals the held database here, and no difference is an empty text, not a message.
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolDiff(&rec, t); }).text, "");
  // The same group in two forms: the IDs of one group on a line, and JSON with one array per
  // group.
  EXPECT_EQ(Call([](char** t) { return ChanbaseToolDuplicates(t); }).text,
            "0 2\n");
  EXPECT_EQ(Call([](char** t) { return ChanbaseToolDuplicateGroups(t); }).text,
            "[[0,2]]");

  // Deleting a satellite takes along what sits on it: satellite 1 has transponder 1 and program 3.
  // The programs that remain keep their IDs.
  const Answer del =
      Call([](char** t) { return ChanbaseToolDeleteSatellite(1, t); });
  EXPECT_EQ(del.rc, CHANBASE_TOOL_OK) << del.text;
  EXPECT_NE(del.text.find("1 transponder and 1 program"), std::string::npos)
      << del.text;
  EXPECT_EQ(Copy().sats.size(), 1u);
  EXPECT_EQ(Copy().tps.size(), 1u);
  EXPECT_EQ(ProgIDs(), (std::vector<int32_t>{0, 1, 2}));
  // rec still points into the snapshot taken before the delete, so "C" exists on one side only and
  // must be named in the diff.
  const Answer diff = Call([&](char** t) { return ChanbaseToolDiff(&rec, t); });
  EXPECT_NE(diff.text.find("\"C\""), std::string::npos) << diff.text;
}

TEST_F(ToolApi, DeleteDuplicatesKeepsTheFirstOrTheMarkedOne) {
  // "A" is programs 0 and 2 on transponder 0.
  const struct {
    // The IDs to spare. With none given the first of each group stays, so program 2 goes; with 2
    // given, program 0 goes instead. Two marks in one group contradict each other and are refused
    // as unreadable input, while an ID that names no program fails the edit. Both refusals leave
    // all four programs.
    std::vector<int32_t> keep;
    ChanbaseToolResult rc;
    std::vector<int32_t> left;
  } cases[] = {
      {{}, CHANBASE_TOOL_OK, {0, 1, 3}},
      {{2}, CHANBASE_TOOL_OK, {1, 2, 3}},
      {{1, 2}, CHANBASE_TOOL_OK, {1, 2, 3}},  // 1 is in no group
      {{0, 2}, CHANBASE_TOOL_UNREADABLE, {0, 1, 2, 3}},
      {{2, 77}, CHANBASE_TOOL_FAILED, {0, 1, 2, 3}},  // 77 names no program
  };
  for (const auto& c : cases) {
    // An accepted row deletes a program, so each row needs the file loaded again.
    ASSERT_EQ(LoadDBFromFile(path_.c_str()), RESULT_OK);
    const Answer a = Call([&](char** t) {
      return ChanbaseToolDeleteDuplicates(c.keep.data(),
                                          static_cast<int32_t>(c.keep.size()), t);
    });
    EXPECT_EQ(a.rc, c.rc) << a.text;
    EXPECT_EQ(ProgIDs(), c.left) << a.text;
  }
  // Once they are gone, there are none to delete.
  EXPECT_EQ(ChanbaseToolDeleteDuplicates(nullptr, 0, nullptr), CHANBASE_TOOL_OK);
  const Answer none =
      Call([](char** t) { return ChanbaseToolDeleteDuplicates(nullptr, 0, t); });
  // Having nothing to delete is a failure, not a quiet success, so a caller can tell the two
  // apart.
  EXPECT_EQ(none.rc, CHANBASE_TOOL_FAILED);
  EXPECT_NE(none.text.find("no duplicates"), std::string::npos) << none.text;
}

TEST_F(ToolApi, CopyAndReorderTakeAnotherDatabasesRecords) {
  const Held other = Copy();
  const ChanbaseToolRecords from = other.records();
  const int32_t three = 3;
  // The source is a snapshot of the same database, so the satellite of program 3 is found by its
  // bytes and not added again. The program itself is always new: five programs, still two
  // satellites.
  Answer a = Call([&](char** t) { return ChanbaseToolCopy(&from, &three, 1, t); });
  ASSERT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  EXPECT_EQ(Copy().progs.size(), 5u);
  EXPECT_EQ(Copy().sats.size(), 2u);  // the satellite's bytes were there

  // The reference's order: C first, then the rest as they stand.
  Held ref = other;
  // ref has its own vectors, so the swap leaves other, and the records from points to, as they
  // were.
  std::swap(ref.progs[0], ref.progs[3]);
  const ChanbaseToolRecords like = ref.records();
  a = Call([&](char** t) { return ChanbaseToolReorderLike(&like, t); });
  ASSERT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  // After the copy two programs match the reference's leading "C". The one that stands earlier in
  // the held list, ID 3, is the one that takes the place.
  EXPECT_EQ(ProgIDs().front(), 3);
}

// A host's selection belongs to the host: every edit starts from none, so
// programs it selected are neither swept into a delete nor gathered by a
// reorder, and a refused edit leaves the records as they were.
TEST_F(ToolApi, AHostsSelectionStaysOutOfTheEdits) {
  const std::string table = path_ + ".table.csv";
  // Returns nothing because ASSERT_NE needs a void function. A failure there leaves only the
  // lambda, not the test.
  const auto writeTable = [&](const char* text) {
    std::FILE* f = std::fopen(table.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  };
  const struct {
    const char* what;
    const char* table;  // for ChanbaseToolApply; NULL: delete duplicates
    ChanbaseToolResult rc;
    // The order expected after the edit. A table sets both order and membership: rows 1 and 0
    // alone leave programs 1 and 0 in that order, and the programs without a row are removed. Row
    // 9 names no program, so that whole table is refused, its first good row included.
    std::vector<int32_t> left;
  } cases[] = {
      {"duplicates", nullptr, CHANBASE_TOOL_OK, {0, 1, 3}},
      {"reversed", "id,name\n3,C\n2,A\n1,B\n0,A\n", CHANBASE_TOOL_OK,
       {3, 2, 1, 0}},
      {"two rows removed", "id,name\n1,B\n0,A\n", CHANBASE_TOOL_OK, {1, 0}},
      {"refused", "id,name\n3,C\n9,A\n", CHANBASE_TOOL_FAILED, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(LoadDBFromFile(path_.c_str()), RESULT_OK);
    const Held before = Copy();
    // Program 1 survives every edit below and 3 survives the duplicates delete, so a selection
    // that leaked into an edit would show up as a missing or misplaced ID.
    const int32_t selected[] = {1, 3};
    ASSERT_EQ(ChanbaseToolSelect(LIST_PROG, selected, 2), CHANBASE_TOOL_OK);
    Answer a;
    if (c.table == nullptr) {
      a = Call([](char** t) { return ChanbaseToolDeleteDuplicates(nullptr, 0, t); });
    } else {
      writeTable(c.table);
      a = Call([&](char** t) { return ChanbaseToolApply(table.c_str(), 0, t); });
    }
    EXPECT_EQ(a.rc, c.rc) << c.what << ": " << a.text;
    EXPECT_EQ(ProgIDs(), c.left) << c.what << ": " << a.text;
    if (c.rc != CHANBASE_TOOL_OK) {
      const Held after = Copy();
      ASSERT_EQ(after.progs.size(), before.progs.size()) << c.what;
      // IDs alone would miss a change inside a record, so a refusal is checked byte by byte as
      // well.
      for (std::size_t i = 0; i < after.progs.size(); ++i)
        EXPECT_TRUE(chanbase_test::SameBytes(before.progs[i], after.progs[i]))
            << c.what << ": program at " << i;
    }
    // Nothing stays selected behind the edit: a delete of the selection
    // now removes nothing.
    ASSERT_EQ(DeleteSelectedNodes(LIST_PROG), RESULT_OK);
    EXPECT_EQ(ProgIDs(), c.left) << c.what;
  }
  std::remove(table.c_str());
}

// The notes the tool prints beside an edit come back behind its line: a
// TV program copied behind a radio one is saved before it.
TEST_F(ToolApi, AnEditsNotesComeBackWithItsAnswer) {
  const Held other = Copy();
  ProgNodeParam radio;
  // Index 1 is "B". Changing its type after the snapshot leaves the copy source with only TV
  // programs.
  ASSERT_EQ(GetNodeParamByVisibleIndex(LIST_PROG, &radio, 1), RESULT_OK);
  radio.ServiceType = 2;
  ASSERT_EQ(UpdateNodeParam(LIST_PROG, &radio), RESULT_OK);
  const ChanbaseToolRecords from = other.records();
  const int32_t first = 0;
  const Answer a =
      Call([&](char** t) { return ChanbaseToolCopy(&from, &first, 1, t); });
  ASSERT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  EXPECT_EQ(a.text.find("Copied 1 program"), 0u) << a.text;
  // The copy is appended at index 4, behind the radio "B" at 1. A save writes TV before radio, so
  // the order becomes A, A, C, the copy, B, and the copy lands at 3.
  EXPECT_NE(a.text.find("\nnote: the save puts \"A\" at index 3, not 4"),
            std::string::npos)
      << a.text;
  // Notes are joined by line breaks, with none after the last one.
  EXPECT_NE(a.text.back(), '\n') << a.text;
}

// A table's text handed over as it is, named as the caller says; a pipe
// read by path is read while data comes, and given up after a wait without
// any, since no person watches a host's call.
TEST_F(ToolApi, ApplyTakesATablesTextAndBoundsTheWaitForAPipe) {
  const std::string reversed = "id,name\n3,C\n2,A\n1,B\n0,A\n";
  Answer a = Call([&](char** t) {
    // Text and size are passed separately, and the name is used only for the answer's wording:
    // "t.csv" here, "the table" when it is null below.
    return ChanbaseToolApplyTable(reversed.data(), reversed.size(), "t.csv",
                                  0, t);
  });
  ASSERT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  EXPECT_EQ(a.text.find("Applied t.csv: 4 programs"), 0u) << a.text;
  EXPECT_EQ(ProgIDs(), (std::vector<int32_t>{3, 2, 1, 0}));
  const std::string bad = "id,name\n7,X\n";
  a = Call([&](char** t) {
    return ChanbaseToolApplyTable(bad.data(), bad.size(), nullptr, 0, t);
  });
  EXPECT_EQ(a.rc, CHANBASE_TOOL_FAILED);
  EXPECT_EQ(a.text.find("the table: line 2: no program"), 0u) << a.text;
#ifndef _WIN32
  const std::string fifo = path_ + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs its
  // own thread while the call below reads on this one.
  std::thread writer([&] {
    std::FILE* f = std::fopen(fifo.c_str(), "w");  // waits for the reader
    if (f == nullptr) return;
    std::fputs("id,name\n0,A\n1,B\n", f);
    std::fclose(f);
  });
  a = Call([&](char** t) { return ChanbaseToolApply(fifo.c_str(), 1, t); });
  // Joined before the pipe is used again, so the writer cannot supply data to the second call,
  // which has to find none.
  writer.join();
  EXPECT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  // Nobody writes: the call ends after the bound.
  a = Call([&](char** t) { return ChanbaseToolApply(fifo.c_str(), 1, t); });
  EXPECT_EQ(a.rc, CHANBASE_TOOL_UNREADABLE);
  EXPECT_NE(a.text.find("nothing came from it for 10 seconds"),
            std::string::npos)
      << a.text;
  std::remove(fifo.c_str());
#endif
}

TEST_F(ToolApi, NodeIDsIntoTheCallersArray) {
  // Values that are no node's ID, so any write into the array shows.
  int32_t ids[2] = {-7, -7};
  int32_t n = 0;
  EXPECT_EQ(ChanbaseToolVisibleNodeIDs(LIST_PROG, ids, 2, &n),
            CHANBASE_TOOL_FAILED);
  // The count needed comes back even though the call failed, so a caller can size its array and
  // ask again.
  EXPECT_EQ(n, 4);
  // Too small an array is left as it was, as the header promises.
  EXPECT_EQ(ids[0], -7);
  EXPECT_EQ(ids[1], -7);
  // 9 is no kind of list. That is unreadable input, a different answer from an array that is too
  // small.
  EXPECT_EQ(ChanbaseToolVisibleNodeIDs(9, ids, 2, &n),
            CHANBASE_TOOL_UNREADABLE);
  // Two satellites fill the array exactly, which is enough.
  EXPECT_EQ(ChanbaseToolVisibleNodeIDs(LIST_SAT, ids, 2, &n), CHANBASE_TOOL_OK);
  EXPECT_EQ(ids[1], 1);
}

// The answers a front end takes fields from, not lines: the lists, a move
// planned and made, what a delete takes along, the diff with its programs.
TEST_F(ToolApi, StructuredAnswers) {
  // Program 1 ("B") becomes Radio: TV is 0 2 3.
  ProgNodeParam b;
  ASSERT_EQ(GetNodeParamByNodeID(LIST_PROG, &b, 1), RESULT_OK);
  b.ServiceType = CHANBASE_SERVICE_RADIO;
  ASSERT_EQ(UpdateNodeParam(LIST_PROG, &b), RESULT_OK);
  const Held before = Copy();
  const ChanbaseToolRecords rec = before.records();
  EXPECT_EQ(Call([](char** t) { return ChanbaseToolLists(t); }).text,
            R"({"tv":[0,2,3],"radio":[1],"other":[]})");
  EXPECT_EQ(Call([](char** t) { return ChanbaseToolFindings(t); }).text, "[]");

  const int32_t c = 3;
  // TV number 2 is held by program 2 at index 2, so "C" would go to index 2. Planning changes
  // nothing; the move below is made from the same order and reaches the planned place.
  EXPECT_EQ(Call([&](char** t) {
              return ChanbaseToolPlanMove(CHANBASE_TOOL_LIST_TV, &c, 1,
                                          CHANBASE_TOOL_PLACE_NUMBER, 2, t);
            }).text,
            R"({"index":2,"number":2,"last":false})");
  Answer a = Call([&](char** t) {
    return ChanbaseToolMove(CHANBASE_TOOL_LIST_TV, &c, 1,
                            CHANBASE_TOOL_PLACE_NUMBER, 2, t);
  });
  EXPECT_EQ(a.text, "moved 1 program to number 2 of the TV list");
  // The radio program 1 keeps index 1 although only TV numbers were given; "C" takes index 2 and
  // pushes the second "A" to 3.
  EXPECT_EQ(ProgIDs(), (std::vector<int32_t>{0, 1, 3, 2}));
  a = Call([&](char** t) { return ChanbaseToolDiffLines(&rec, t); });
  // One line covers the swap of two neighbours. "program" is the index after the edit, 3, not the
  // ID, which is 2. The raw strings use the delimiter j because the text itself contains a
  // parenthesis followed by a quote, which would end a plain one.
  EXPECT_EQ(a.text,
            R"j([{"line":"program moved: \"A\" index 2 -> 3 (id 2 -> 2)",)j"
            R"j("program":3}])j");
  // The same in the lists' terms, and no encoding but the header's.
  a = Call([&](char** t) {
    return ChanbaseToolListEdits(&rec, CHANBASE_TOOL_ENCODING_AUTO, t);
  });
  // "before" and "after" are indexes in the whole list, "from" and "to" are numbers within the TV
  // list. TV was 0, 2, 3 and is now 0, 3, 2, so this "A" goes from number 2 to 3; it sits at index
  // 3 as well because the radio program takes up one index before it.
  EXPECT_EQ(a.text,
            R"j([{"line":"A: TV 2 → TV 3","detail":"program moved: )j"
            R"j(\"A\" index 2 -> 3 (id 2 -> 2)","record":"program",)j"
            R"j("change":"moved","before":2,"after":3,"program":3,"from":2,)j"
            R"j("to":3,"name":"A","list":"tv"}])j");
  EXPECT_NE(Call([&](char** t) { return ChanbaseToolListEdits(&rec, 9, t); }).rc,
            CHANBASE_TOOL_OK);

  // The programs of a list only; and no list or place but the header's.
  const int32_t radio = 1;
  // In turn: a radio program moved within the TV list, a list that does not exist, and a place
  // that does not exist.
  const std::pair<int32_t, int32_t> bads[] = {
      {CHANBASE_TOOL_LIST_TV, CHANBASE_TOOL_PLACE_NUMBER}, {7, 0}, {0, 9}};
  for (const auto& bad : bads) {
    a = Call([&](char** t) {
      return ChanbaseToolMove(bad.first, &radio, 1, bad.second, 1, t);
    });
    EXPECT_NE(a.rc, CHANBASE_TOOL_OK) << a.text;
  }
  EXPECT_EQ(ProgIDs(), (std::vector<int32_t>{0, 1, 3, 2}));

  // Only counts what a delete would take: transponder 0 and programs 0 to 2. An ID that does not
  // exist fails rather than counting zero.
  EXPECT_EQ(Call([](char** t) { return ChanbaseToolDeleteCounts(LIST_SAT, 0, t); })
                .text,
            R"({"transponders":1,"programs":3})");
  EXPECT_EQ(
      Call([](char** t) { return ChanbaseToolDeleteCounts(LIST_TP, 9, t); }).rc,
      CHANBASE_TOOL_FAILED);
}

// What the page and Python ask about the records they read: the same
// answer for records passed in as for the held database, and the records
// passed in are what is answered on, not the held ones.
TEST_F(ToolApi, QuestionsOnRecordsReadBefore) {
  // "B" becomes Radio and "C" of type 7; then a copy, and "A" (0) deleted
  // from the held database only.
  ProgNodeParam p;
  ASSERT_EQ(GetNodeParamByNodeID(LIST_PROG, &p, 1), RESULT_OK);
  p.ServiceType = CHANBASE_SERVICE_RADIO;
  ASSERT_EQ(UpdateNodeParam(LIST_PROG, &p), RESULT_OK);
  ASSERT_EQ(GetNodeParamByNodeID(LIST_PROG, &p, 3), RESULT_OK);
  p.ServiceType = 7;
  ASSERT_EQ(UpdateNodeParam(LIST_PROG, &p), RESULT_OK);
  const Held read = Copy();
  const ChanbaseToolRecords rec = read.records();
  // "saved" gives each program's index after a save, or -1 if it is left out. TV comes first, so
  // the programs at 0 and 2 go to 0 and 1, and the radio one at 1 goes to 2. "numbers" counts
  // within each program's own list: TV 1, radio 1, TV 2, other 1.
  const std::string report =
      R"({"tpsDropped":0,"progsDropped":0,"progsLeftOut":1,"saved":[0,2,1,-1],)"
      R"("notSaved":[{"index":3,"type":7}],)"
      R"("lists":{"tv":[0,2],"radio":[1],"other":[3]},)"
      R"("numbers":[1,1,2,1],"stored":[1,2,3,4],)"
      R"("lines":["program 3 \"C\": left out: service type 7 is not saved"]})";
  // Null records stand for the held database. The snapshot passed in further down must give
  // exactly this text.
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolSaveReport(nullptr, t); }).text,
            report);
  std::vector<std::string> lines;
  {
    std::istringstream text(
        Call([](char** t) { return ChanbaseToolSaveEffects(t); }).text);
    for (std::string l; std::getline(text, l);) lines.push_back(l);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "program 3 \"C\": left out: service type 7 is not saved"}));

  // From here the held database has three programs and the snapshot four, so an answer drawn from
  // the wrong one shows.
  ASSERT_EQ(SelectNode(LIST_PROG, 0), RESULT_OK);
  ASSERT_EQ(DeleteSelectedNodes(LIST_PROG), RESULT_OK);
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolSaveReport(&rec, t); }).text,
            report);
  EXPECT_EQ(Call([&](char** t) {
              return ChanbaseToolNames(&rec, CHANBASE_TOOL_ENCODING_AUTO, t);
            }).text,
            R"(["A","B","A","C"])");
  EXPECT_EQ(Call([&](char** t) {
              return ChanbaseToolNames(nullptr, CHANBASE_TOOL_ENCODING_AUTO, t);
            }).text,
            R"(["B","A","C"])");
  const struct {
    const char* query;
    int32_t prefix;
    const char* found;
  } searches[] = {{"a", 0, "[0,2]"}, {"", 1, "[0,1,2,3]"}, {"c", 1, "[3]"},
                  {"x", 0, "[]"}};
  // The search ignores case, and an empty query finds every program. No match is an empty array,
  // not a failure.
  for (const auto& s : searches)
    EXPECT_EQ(Call([&](char** t) {
                return ChanbaseToolSearch(&rec, s.query,
                                          CHANBASE_TOOL_ENCODING_AUTO, s.prefix,
                                          t);
              }).text,
              s.found)
        << s.query;

  // Satellite 1 holds transponder 0 and programs 0-2, satellite 2 the rest.
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolPlaces(&rec, t); }).text,
            R"({"sats":{"number":[1,2],"transponders":[1,1],"programs":[3,1]},)"
            R"("tps":{"number":[1,1],"programs":[3,1]}})");

  // Both transponders on satellite 1: the second is its second.
  Held moved = read;
  // Only the transponder is moved; program "C" still names satellite 2. The counts below show it:
  // satellite 2 has no transponder but keeps one program, because programs are counted by their
  // own satellite, not through their transponder.
  moved.tps[1].SatNodeID = moved.sats[0].NodeID;
  const ChanbaseToolRecords both = moved.records();
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolPlaces(&both, t); }).text,
            R"({"sats":{"number":[1,2],"transponders":[2,0],"programs":[3,1]},)"
            R"("tps":{"number":[1,2],"programs":[3,1]}})");

  // A negative count is refused as unreadable input, like an unknown encoding and a null query
  // below. A null query is not the same as the empty one, which is valid.
  ChanbaseToolRecords broken = rec;
  broken.progCount = -1;
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolSaveReport(&broken, t); }).rc,
            CHANBASE_TOOL_UNREADABLE);
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolNames(&rec, 9, t); }).rc,
            CHANBASE_TOOL_UNREADABLE);
  EXPECT_EQ(Call([&](char** t) {
              return ChanbaseToolSearch(&rec, nullptr, 0, 0, t);
            }).rc,
            CHANBASE_TOOL_UNREADABLE);
}

// Why a file does not open, and what the tool reads from it by itself.
TEST_F(ToolApi, FilesThatDoNotOpenAndTheFactsOfOneThatDoes) {
  const std::string facts =
      Call([&](char** t) { return ChanbaseToolFileFacts(path_.c_str(), t); }).text;
  EXPECT_NE(facts.find(R"("checksumMatches":true)"), std::string::npos) << facts;
  EXPECT_EQ(Call([&](char** t) {
              return ChanbaseToolCheckLines(path_.c_str(), t);
            }).text,
            "[]");

  std::vector<uint8_t> bytes;
  {
    std::ifstream in(path_, std::ios::binary);
    // Read in binary mode, since any translated byte would break the checksum in the copies
    // written below.
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string bad = path_ + ".bad";
  const auto write = [&](const std::vector<uint8_t>& b) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // load that follows sees the whole file.
    std::ofstream(bad, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()),
               static_cast<std::streamsize>(b.size()));
  };
  std::vector<uint8_t> flipped = bytes;
  // One changed bit leaves size and layout alone, so the checksum is what gives it away.
  flipped[100] ^= 1;
  const struct {
    std::vector<uint8_t> bytes;
    const char* sentence;
  } files[] = {
      {std::vector<uint8_t>(10, 1), "not a channel database: it is 10 bytes long"},
      {std::vector<uint8_t>(bytes.size(), 0), "all its"},
      {flipped, "damaged: its checksum does not match"},
  };
  for (const auto& f : files) {
    write(f.bytes);
    const int32_t result = LoadDBFromFile(bad.c_str());
    ASSERT_NE(result, RESULT_OK);
    // Takes the code the load returned as well as the path. Each answer has a sentence for people
    // and at least one entry under "details".
    const std::string why = Call([&](char** t) {
                              return ChanbaseToolWhyRefused(bad.c_str(), result, t);
                            }).text;
    EXPECT_NE(why.find(f.sentence), std::string::npos) << why;
    EXPECT_NE(why.find(R"("details":[")"), std::string::npos) << why;
  }
  std::remove(bad.c_str());
  // The file is gone by now, so the answer is about reading it, whatever load result is passed.
  const std::string gone =
      Call([&](char** t) { return ChanbaseToolWhyRefused(bad.c_str(), 1, t); }).text;
  EXPECT_NE(gone.find(R"("sentence":"it cannot be read")"), std::string::npos)
      << gone;
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolFileFacts(bad.c_str(), t); }).rc,
            CHANBASE_TOOL_UNREADABLE);
  EXPECT_EQ(Call([&](char** t) { return ChanbaseToolCheckLines(bad.c_str(), t); }).rc,
            CHANBASE_TOOL_UNREADABLE);
}

TEST_F(ToolApi, ANameIsWrittenWithItsNulAndTheBytesBehindItStay) {
  ProgNodeParam rec;
  ASSERT_EQ(GetNodeParamByNodeID(LIST_PROG, &rec, 0), RESULT_OK);
  // Fills the field to its last byte, which leaves no NUL, and gives every byte a known value so
  // that the later checks can tell written from untouched.
  std::memset(rec.Name, 'x', sizeof rec.Name);
  // A whole field without a NUL is the name's; then up to the NUL.
  const auto name = [&] {
    size_t n = 0;
    // n is the name's length in bytes. rec is captured by reference, so each call reads the record
    // as it is at that moment.
    const Answer got =
        Call([&](char** t) { return ChanbaseToolRecordName(&rec, t, &n); });
    return got.rc == CHANBASE_TOOL_OK ? got.text.substr(0, n) : "refused";
  };
  EXPECT_EQ(name(), std::string(64, 'x'));
  Answer a = Call([&](char** t) { return ChanbaseToolPutName(&rec, "News", 4, t); });
  ASSERT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  // Four letters and one NUL are written; the sixth byte is still the old "x", and so is the last
  // of the field.
  EXPECT_EQ(std::string(rec.Name, 6), std::string("News\0x", 6));
  EXPECT_EQ(rec.Name[63], 'x');
  EXPECT_EQ(name(), "News");
  const ProgNodeParam kept = rec;
  a = Call([&](char** t) { return ChanbaseToolPutName(&rec, "a\0b", 3, t); });
  EXPECT_EQ(a.rc, CHANBASE_TOOL_FAILED);
  // A refused name leaves the caller's record the same in every byte, not just in the name.
  EXPECT_EQ(std::memcmp(&kept, &rec, sizeof rec), 0);

  // PutName worked on the caller's own record; this call renames a program in the held database,
  // by its ID.
  a = Call([](char** t) { return ChanbaseToolSetName(2, "Zwei", 4, t); });
  EXPECT_EQ(a.text, R"(renamed program 2 "A" to "Zwei")");
  ASSERT_EQ(GetNodeParamByNodeID(LIST_PROG, &rec, 2), RESULT_OK);
  EXPECT_STREQ(rec.Name, "Zwei");
  EXPECT_EQ(Call([](char** t) { return ChanbaseToolSetName(77, "X", 1, t); }).rc,
            CHANBASE_TOOL_FAILED);
}

TEST_F(ToolApi, CopyToAPlaceAndReorderReportInTheFrontEndsNames) {
  const Held other = Copy();
  const ChanbaseToolRecords from = other.records();
  const int32_t three = 3;
  // The names hold for later calls until they are set again, which is why the test clears them
  // with nulls at its end.
  ASSERT_EQ(ChanbaseToolNameDatabases("your list", "theirs.db"), CHANBASE_TOOL_OK);
  Answer a = Call([&](char** t) {
    return ChanbaseToolCopyTo(&from, &three, 1, CHANBASE_TOOL_LIST_TV,
                              CHANBASE_TOOL_PLACE_BEFORE, 1, t);
  });
  ASSERT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  EXPECT_NE(a.text.find("theirs.db"), std::string::npos) << a.text;
  const std::vector<int32_t> ids = ProgIDs();
  ASSERT_EQ(ids.size(), 5u);
  // The copy's ID is the tool's to choose, so it is read from the list at index 1, right in front
  // of program 1, and then looked for in the answer.
  EXPECT_NE(a.text.find("\"copies\":[" + std::to_string(ids[1]) + "]"),
            std::string::npos)
      << a.text;
  EXPECT_EQ(ids, (std::vector<int32_t>{0, ids[1], 1, 2, 3}));

  // Ordered like a list of "C" alone: four programs follow it.
  Held ref = other;
  // The records are asked for after this assignment, so they carry the new count of one program.
  ref.progs = {other.progs[3]};
  const ChanbaseToolRecords like = ref.records();
  a = Call([&](char** t) { return ChanbaseToolReorderLikeReport(&like, t); });
  ASSERT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  // The copy matched (its bytes are C's); the others follow in their order.
  EXPECT_NE(a.text.find(R"("matched":1,"byNameAlone":0,"following":4,)"
                        R"("followers":[0,1,2,3])"),
            std::string::npos)
      << a.text;
  EXPECT_NE(a.text.find("of theirs.db"), std::string::npos) << a.text;
  EXPECT_NE(a.text.find("of your list"), std::string::npos) << a.text;
  ASSERT_EQ(ChanbaseToolNameDatabases(nullptr, nullptr), CHANBASE_TOOL_OK);
}

// Apply as the page makes it: to the held database as saved, previewed
// first by the same call's diff.
TEST_F(ToolApi, ApplyToTheSavedFileAndItsPreview) {
  const Answer csv = Call([](char** t) {
    return ChanbaseToolExport(CHANBASE_TOOL_FORMAT_CSV, nullptr, t);
  });
  ASSERT_EQ(csv.rc, CHANBASE_TOOL_OK);
  // The table without its last program's row.
  std::istringstream rows(csv.text);
  std::string table, row;
  // Keeps every line but the one starting with "prog,3,". rfind with position 0 tests the start of
  // the line only.
  while (std::getline(rows, row))
    if (row.rfind("prog,3,", 0) != 0) table += row + "\n";
  const std::string path = path_ + ".csv";
  std::ofstream(path) << table;

  Answer a = Call([&](char** t) { return ChanbaseToolPreviewApply(path.c_str(), 0, t); });
  ASSERT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  // A removed program has no index after the edit, so "program" is -1.
  EXPECT_EQ(a.text,
            R"j([{"line":"program removed: \"C\" index 3 (id 3)","program":-1}])j");
  // Loads the file again, so the real edit starts from it whatever the preview did.
  ASSERT_EQ(LoadDBFromFile(path_.c_str()), RESULT_OK);
  a = Call([&](char** t) { return ChanbaseToolApplySaved(path.c_str(), 0, t); });
  EXPECT_EQ(a.rc, CHANBASE_TOOL_OK) << a.text;
  EXPECT_EQ(ProgIDs(), (std::vector<int32_t>{0, 1, 2}));
  std::remove(path.c_str());
}

}  // namespace

namespace {
// The text of a call that answers with expected.
template <class Call>
std::string TextOf(ChanbaseToolResult expected, Call call) {
  char* text = nullptr;
  const ChanbaseToolResult rc = call(&text);
  // The expected code is checked here, so a caller may drop the text it gets back. Unlike the
  // fixture's helper, this one takes a null text as an empty answer.
  EXPECT_EQ(rc, expected) << (text ? text : "");
  std::string s = text ? text : "";
  ChanbaseToolFree(text);
  return s;
}
}  // namespace

TEST_F(ToolApi, ReplacePlansAppliesAndRefusesLikeTheTool) {
  // The IDs given, in their order; a name the rule leaves alone is not listed.
  const int32_t some[] = {3, 0, 1};
  // "$1" stands for the captured letter, so "C" becomes "CC". "B" does not match and is absent
  // from both lists, and the order 3, 0 follows the IDs given.
  EXPECT_EQ(TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolPlanReplace("^([AC])$", "$1$1", CHANBASE_TOOL_REPLACE_REGEX,
                                           CHANBASE_TOOL_ENCODING_UTF8, some, 3, t); }),
            R"({"changes":[{"id":3,"old":"C","new":"CC"},{"id":0,"old":"A","new":"AA"}],"refused":[]})");
  // Null IDs with a count of -1 mean every program. The two bytes are "ł" in UTF-8, which latin-1
  // lacks, so both "A" programs are listed as refused with a reason; a plan with refusals is still
  // an OK answer.
  EXPECT_EQ(TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolPlanReplace("a", "\xc5\x82", CHANBASE_TOOL_REPLACE_IGNORE_CASE,
                                           CHANBASE_TOOL_ENCODING_LATIN1, nullptr, -1, t); }),
            R"({"changes":[],"refused":[{"id":0,"old":"A","new":"ł","reason":"the new name holds \"ł\", which latin-1 cannot write"},)"
            R"({"id":2,"old":"A","new":"ł","reason":"the new name holds \"ł\", which latin-1 cannot write"}]})");
  EXPECT_NE(TextOf(CHANBASE_TOOL_UNREADABLE, [&](char** t) { return ChanbaseToolPlanReplace("(", "x", CHANBASE_TOOL_REPLACE_REGEX,
                                           CHANBASE_TOOL_ENCODING_UTF8, nullptr, -1, t); })
                .find("without its )"),
            std::string::npos);
  // Refused names fail the edit with nothing changed, unless skipped.
  const int32_t all[] = {0, 1, 2, 3};
  // Each one-letter name would outgrow the 63 bytes a name can have. The last check of this test
  // finds program 0 still called "A".
  TextOf(CHANBASE_TOOL_FAILED, [&](char** t) { return ChanbaseToolReplace("^(.)$", "$1xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                             CHANBASE_TOOL_REPLACE_REGEX, CHANBASE_TOOL_ENCODING_UTF8, all, 4, t); });
  // Without flags the pattern is plain text and its case counts, so "B" is the only match among
  // the four.
  TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolReplace("B", "Be", 0, CHANBASE_TOOL_ENCODING_UTF8, all, 4, t); });
  ProgNodeParam rec;
  ASSERT_EQ(GetNodeParamByNodeID(LIST_PROG, &rec, 1), RESULT_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(rec.Name), "Be");
  ASSERT_EQ(GetNodeParamByNodeID(LIST_PROG, &rec, 0), RESULT_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(rec.Name), "A");
}

TEST_F(ToolApi, ThePagesFormReadsTypesAndReplacesAsSeen) {
  EXPECT_EQ(TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolNameAsRead("AC\\DC", 5, CHANBASE_TOOL_ENCODING_UTF8, t); }),
            R"j({"name":"AC\\DC","table":"Unicode (UTF-8)"})j");
  // 0xe9 on its own is not valid UTF-8, so the name comes as an array with the readable text and
  // the escaped byte as separate items. A backslash that is part of the name, as in the call
  // above, stays inside a plain string and cannot be mistaken for an escape. The bytes behind the
  // NUL are ignored.
  EXPECT_EQ(TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolNameAsRead("Caf\xe9\0tail", 9, CHANBASE_TOOL_ENCODING_UTF8, t); }),
            R"j({"name":["Caf","\\xe9"],"table":"Unicode (UTF-8)"})j");
  char* text = nullptr;
  size_t length = 0;
  // In this form a backslash that starts no byte escape stands for itself, where the other typed
  // form refuses it. The nine characters typed give six bytes: \xe9 becomes one byte and \D stays
  // two.
  ASSERT_EQ(ChanbaseToolTypedAsRead("AC\\DC\\xe9", 9, CHANBASE_TOOL_ENCODING_UTF8, nullptr, 0, &text, &length), CHANBASE_TOOL_OK);
  EXPECT_EQ(std::string(text, length), "AC\\DC\xe9");
  ChanbaseToolFree(text);
  // A replace typed as seen: a backslash found and written as itself,
  // and the plan's names as read.
  TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolSetName(1, "AC\\DC\xe9", 6, t); });
  const int32_t one[] = {1};
  // The pattern is one backslash. It matches the one between AC and DC, but not the one shown in
  // front of xe9, which is only the way that byte is displayed.
  EXPECT_EQ(TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolPlanReplace("\\", "\\/", CHANBASE_TOOL_REPLACE_AS_READ,
                                           CHANBASE_TOOL_ENCODING_UTF8, one, 1, t); }),
            R"({"changes":[{"id":1,"old":["AC\\DC","\\xe9"],"new":["AC\\/DC","\\xe9"]}],"refused":[]})");
  // The plan above changed nothing, so the name still ends in the byte 0xe9. It is found by its
  // escape and replaced by 0x5c, which is a backslash.
  TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolReplace("\\xe9", "\\x5c", CHANBASE_TOOL_REPLACE_AS_READ,
                                           CHANBASE_TOOL_ENCODING_UTF8, one, 1, t); });
  ProgNodeParam rec;
  ASSERT_EQ(GetNodeParamByNodeID(LIST_PROG, &rec, 1), RESULT_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(rec.Name), "AC\\DC\\");
}

TEST_F(ToolApi, WeighedEncodingOfTheHeldNames) {
  int32_t encoding = -1;
  EXPECT_EQ(ChanbaseToolWeighedEncoding(&encoding), CHANBASE_TOOL_OK);
  // Plain ASCII reads the same in the candidate encodings, so it gives no reason to choose one.
  EXPECT_EQ(encoding, CHANBASE_TOOL_ENCODING_AUTO);  // ASCII alone
  TextOf(CHANBASE_TOOL_OK, [&](char** t) {
    return ChanbaseToolSetName(1, "Caf\xe9", 4, t);
  });
  EXPECT_EQ(ChanbaseToolWeighedEncoding(&encoding), CHANBASE_TOOL_OK);
  // One name with a lone 0xe9, which is not valid UTF-8, is enough to tip the answer to latin-1.
  EXPECT_EQ(encoding, CHANBASE_TOOL_ENCODING_LATIN1);
}

TEST_F(ToolApi, AutoTableByName) {
  // The leading 0x05 is not a letter of the name but the byte that selects its character table.
  EXPECT_EQ(TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolAutoTable("\x05\xdd", 2, t); }),
            "ISO/IEC 8859-9");
  // No selecting byte comes first here, so the default table applies. The 0x15 lies behind the NUL
  // and has no say.
  EXPECT_EQ(TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolAutoTable("Caf\xe9\0\x15", 6, t); }),
            "ISO/IEC 6937");
}

TEST_F(ToolApi, SearchKeyDropsAccentsAndCase) {
  // Accents go from small and capital letters alike, and the spaces between words stay.
  EXPECT_EQ(TextOf(CHANBASE_TOOL_OK, [&](char** t) { return ChanbaseToolSearchKey("Café Zürich ÄRZTE", t); }),
            "cafe zurich arzte");
}
