// copy --from and edit --script: programs merged from another file with
// the satellites and transponders they need, and many edits in one session
// with one save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fixture.h"
#include "Run.h"

namespace chanbase_cli_test {
namespace {

using namespace chanbase_test;
using Strings = std::vector<std::string>;

// The text goes out byte for byte, so a script's \r\n endings and quotes reach the program exactly
// as the test spells them.
void WriteText(const TempDir& dir, const std::string& name,
               const std::string& text) {
  WriteFile(dir.File(name), std::vector<uint8_t>(text.begin(), text.end()));
}

// Beside SmallDatabase (satellites by seed 10-12, transponders 20-23): a
// satellite like its satellite 0 and one of its own; a transponder like
// its transponder 0, one more on that satellite, one on the new one.
DbImage Other() {
  // The slots differ from those a copy will give: satellites sit in 5 and 7, transponders in 2, 3,
  // 4 and 6. A copy that kept the old numbers instead of translating them would point at the wrong
  // nodes.
  DbImage db;
  db.SetSat(5, MakeSat(40));
  db.SetSat(7, MakeSat(10));
  db.SetTP(2, MakeTP(7, 20));
  db.SetTP(3, MakeTP(7, 50));
  db.SetTP(4, MakeTP(5, 51));
  db.SetTP(6, MakeTP(9, 52));  // satellite 9 is no used satellite
  // Program IDs 10 to 14 differ from the slots 0 to 4, so --prog 10 finds "Alt" only when it is
  // read as a node ID.
  db.SetProg(0, MakeProg("Alt", 7, 2, 1, 10, 60));
  db.SetProg(1, MakeProg("Neu", 7, 3, 1, 11, 61));
  db.SetProg(2, MakeProg("Fremd", 5, 4, 2, 12, 62));
  db.SetProg(3, MakeProg("Fremd 2", 5, 4, 1, 13, 63));
  // "Lost" names satellite 9, which has no record, so it can serve only as a program that must be
  // refused.
  db.SetProg(4, MakeProg("Lost", 9, 6, 1, 14, 64));
  return db;
}

TEST(Copy, AddsTheProgramsWithWhatTheyNeedAndReusesWhatIsThere) {
  // The totals count on SmallDatabase's 3 satellites, 4 transponders and 6 programs. With all four
  // programs copied, "Alt" reuses a satellite and a transponder, "Neu" reuses the satellite and
  // adds transponder 50, and both "Fremd" programs share one added satellite and one added
  // transponder: 3 + 1 = 4 satellites, 4 + 2 = 6 transponders.
  const struct {
    Strings progs;
    std::string said;
    std::size_t sats, tps;
  } cases[] = {
      {{"10", "11", "12", "13"},
       "Copied 4 programs from other: added 1 satellite and 2 transponders, "
       "used 1 satellite and 1 transponder of f with the same bytes.\n",
       4, 6},
      {{"10"},
       "Copied 1 program from other: added 0 satellites and 0 transponders, "
       "used 1 satellite and 1 transponder of f with the same bytes.\n",
       3, 4},
      {{"12"},
       "Copied 1 program from other: added 1 satellite and 1 transponder, "
       "used 0 satellites and 0 transponders of f with the same bytes.\n",
       4, 5},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    WriteImage(dir, "other", Other());
    // --prog stands last because it takes several values: the IDs appended next all belong to it.
    Strings args = {"copy", "f", "--from", "other", "-o", "out", "--prog"};
    args.insert(args.end(), c.progs.begin(), c.progs.end());
    const Outcome o = Chanbase(dir, args);
    ASSERT_EQ(0, o.status) << o;
    // Position 0 pins the start of the output only; what the command prints after this summary is
    // left open.
    EXPECT_EQ(0u, o.out.find(c.said)) << o;
    const std::vector<uint8_t> out = ReadFile(dir.File("out"));
    const auto sats = UsedSlotsIn<SatNodeParam>(out);
    const auto tps = UsedSlotsIn<TPNodeParam>(out);
    const auto progs = UsedSlotsIn<ProgNodeParam>(out);
    EXPECT_EQ(c.sats, sats.size());
    EXPECT_EQ(c.tps, tps.size());
    ASSERT_EQ(6 + c.progs.size(), progs.size());
    // Each copied program sits on a transponder and a satellite with the
    // bytes it had in other, and its own bytes came along.
    const auto theirs = UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("other")));
    for (const ProgNodeParam& p : progs) {
      // Copied programs are recognised by name, as the save has given them new IDs.
      for (const ProgNodeParam& q : theirs) {
        if (std::strcmp(p.Name, q.Name) != 0) continue;
        EXPECT_EQ(0, std::memcmp(p.Opaque82, q.Opaque82, sizeof p.Opaque82));
        // The save numbers nodes 0, 1, 2, ... in list order, so a node ID is also the index into
        // these vectors. An ID beyond the list makes at() throw, which fails the test.
        const TPNodeParam& tp = tps.at(p.TPNodeID);
        EXPECT_EQ(p.SatNodeID, tp.SatNodeID) << p.Name;
        // The first letter tells which transponder of Other() is due: "Alt" had seed 20, "Neu" 50,
        // both "Fremd" programs 51. The satellite follows in the same way below, 40 for "Fremd"
        // and 10 for the rest.
        const uint8_t tpSeed = q.Name[0] == 'A' ? 20 : q.Name[0] == 'N' ? 50 : 51;
        EXPECT_EQ(0, std::memcmp(tp.Opaque0, MakeTP(0, tpSeed).Opaque0, 23))
            << p.Name;
        const uint8_t satSeed = q.Name[0] == 'F' ? 40 : 10;
        EXPECT_EQ(0, std::memcmp(sats.at(p.SatNodeID).Opaque0,
                                 MakeSat(satSeed).Opaque0, 84))
            << p.Name;
      }
    }
    const Outcome check = Chanbase(dir, {"check", "out"});
    EXPECT_EQ(0, check.status) << check;
  }
}

// The file is source and target at once, and its two transponders agree in their bytes and their
// satellite. Taking the first one with equal bytes would put the copy of "B" on transponder 0; it
// has to stay on 1, where "B" itself is.
TEST(Copy, TellsTranspondersAlikeInEveryByteApartByTheirPlace) {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetTP(0, MakeTP(0, 5));
  db.SetTP(1, MakeTP(0, 5));
  db.SetProg(0, MakeProg("A", 0, 0, 1, 0, 7));
  db.SetProg(1, MakeProg("B", 0, 1, 1, 1, 8));
  TempDir dir;
  WriteImage(dir, "f", db);
  const Outcome o =
      Chanbase(dir, {"copy", "f", "--from", "f", "--prog", "1", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  const auto progs = UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("out")));
  ASSERT_EQ(3u, progs.size());
  EXPECT_EQ(std::string("B"), progs[2].Name);
  EXPECT_EQ(1, progs[2].TPNodeID);
}

// Fills the lists close to their limits. Satellite seeds run 0 to 39 and then from 41, so 200
// satellites end at seed 200, still within a byte. All programs share satellite 0 and transponder
// 0, and their IDs equal their slots.
DbImage Full(int sats, int progs) {
  DbImage db;
  // None like other's satellite by seed 40.
  for (int s = 0; s < sats; ++s)
    db.SetSat(s, MakeSat(static_cast<uint8_t>(s < 40 ? s : s + 1)));
  db.SetTP(0, MakeTP(0, 1));
  for (int p = 0; p < progs; ++p)
    db.SetProg(p, MakeProg("P", 0, 0, 1, static_cast<uint16_t>(p), 3));
  return db;
}

TEST(Copy, RefusesBeforeAnythingChanges) {
  // Status 1 goes with refusals that come from what the files hold, status 2 with a command line
  // that is wrong in itself. For the program list, 3998 + 3 exceeds 4000, so the message says 2
  // more fit, and not even those two are copied.
  const struct {
    DbImage file;
    Strings progs;
    int status;
    std::string message;
  } cases[] = {
      {Full(200, 1), {"12"}, 1,
       "cannot copy: the satellite list holds 200, the file has 200 and the "
       "copy adds 1: 0 more fit; nothing was changed"},
      {Full(1, 3998), {"10", "11", "12"}, 1,
       "cannot copy: the program list holds 4000, the file has 3998 and the "
       "copy adds 3: 2 more fit; nothing was changed"},
      {SmallDatabase(), {"42"}, 1, "no program has ID 42"},
      {SmallDatabase(), {"14"}, 1,
       "program 14 \"Lost\" of other is on no transponder of its satellite"},
      {SmallDatabase(), {"10", "10"}, 2, "program 10 is named twice"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", c.file);
    WriteImage(dir, "other", Other());
    // With --in-place the target is the loaded file itself, so its bytes are kept here to compare.
    // The directory listing at the end also shows that no temporary file stays behind.
    const std::vector<uint8_t> before = ReadFile(dir.File("f"));
    Strings args = {"copy", "f", "--from", "other", "--in-place", "--prog"};
    args.insert(args.end(), c.progs.begin(), c.progs.end());
    const Outcome o = Chanbase(dir, args);
    EXPECT_EQ(c.status, o.status) << o;
    EXPECT_TRUE(Contains(o.err, "chanbase: " + c.message)) << o;
    EXPECT_EQ(before, ReadFile(dir.File("f")));
    EXPECT_EQ((Strings{"f", "other"}), dir.Entries());
  }
}

TEST(Script, RunsEveryLineInOneSessionWithOneSave) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  // IDs are those of f as loaded, over the whole script: 3 is still "Four"
  // after program 1 went, and 5 still "Six".
  WriteText(dir, "s.txt",
            "# tidy up\n"
            "\n"
            "delete --prog 1          # Two\r\n"
            "rename --prog 3 \"Vier \\\"TV\\\"\"\n"
            "  move --prog 5 --to-index 0\n"
            "rename --prog 0 'One # not a comment'\n"
            "delete --type 2\n");
  const Outcome o = Chanbase(dir, {"edit", "f", "--script", "s.txt", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ(
      "deleted 1 program\n"
      "renamed program 3 \"Four\" to \"Vier \\\"TV\\\"\"\n"
      "moved 1 program to index 0\n"
      "renamed program 0 \"One\" to \"One # not a comment\"\n"
      "deleted 1 program\n"
      "ran 5 edits of s.txt in one session\n"
      "wrote out: 3 satellites, 4 transponders, 4 programs; node IDs now count "
      "0, 1, 2, ... in list order\n",
      o.out);
  // Program 1 goes first, program 5 moves to the front, and the last line then finds just one
  // program of type 2 left, program 4.
  EXPECT_EQ((Strings{"Six", "One # not a comment", "Three", "Vier \"TV\""}),
            NamesIn(dir.File("out")));

  // The dry run of the script reports what diff says of its result.
  const Outcome dry = Chanbase(dir, {"edit", "f", "--script", "s.txt", "-n"});
  EXPECT_EQ(0, dry.status) << dry;
  EXPECT_EQ(Chanbase(dir, {"diff", "f", "out"}).out, dry.out);

  // From standard input.
  RunOptions script;
  script.stdinPath = dir.File("s.txt");
  const Outcome piped =
      Chanbase(dir, {"edit", "f", "--script", "-", "-o", "in"}, script);
  ASSERT_EQ(0, piped.status) << piped;
  // The same script must give the same file to the byte, whether it is read from a file or from
  // standard input.
  EXPECT_EQ(ReadFile(dir.File("out")), ReadFile(dir.File("in")));
}

// Moves and renames leave the order to be read when a later line needs it,
// and every line starts from the verbs' defaults, whatever the line before
// gave: the third line finds program 5 by its ID after two moves, the sixth
// picks its programs from the order all four edits made.
TEST(Script, LinesAfterMovesSeeTheOrderTheyMade) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  WriteText(dir, "s.txt",
            "move --prog 5 --to-index 0\n"
            "move --prog 0 --to 5\n"
            "rename --prog 5 Neu\n"
            "move --prog 1 2 --to-index 4\n"
            "rename --prog 3 Vier\n"
            "delete --type 2\n");
  const Outcome o = Chanbase(dir, {"edit", "f", "--script", "s.txt", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out,
                       "moved 1 program to index 0\n"
                       "moved 1 program to program 5\n"
                       "renamed program 5 \"Six\" to \"Neu\"\n"
                       "moved 2 programs to index 4\n"
                       "renamed program 3 \"Four\" to \"Vier\"\n"
                       "deleted 2 programs\n"))
      << o;
  // By ID the order goes from 0 1 2 3 4 5 to 5 0 1 2 3 4, then 0 5 1 2 3 4. The move of 1 and 2
  // puts them behind 3, and deleting type 2 takes 1 and 4, which leaves 0 5 3 2.
  EXPECT_EQ((Strings{"One", "Neu", "Vier", "Three"}), NamesIn(dir.File("out")));
}

TEST(Script, StopsAtTheFirstFailingLineAndWritesNothing) {
  const struct {
    const char* script;
    int status;
    std::string message;
  } cases[] = {
      {"rename --prog 3 X\ndelete --prog 42\nrename --prog 4 Y\n", 1,
       "s.txt: line 2: no program has ID 42"},
      {"delete --prog 1\ndelete --prog 1\n", 1,
       "s.txt: line 2: no program has ID 1"},
      {"delete --prog 1\n\nfrobnicate --now\n", 2,
       "s.txt: line 3: 'frobnicate' is no edit: a line starts with sort, "
       "delete, move or rename"},
      {"edit --script s.txt\n", 2, "s.txt: line 1: 'edit' is no edit"},
      {"rename --prog 3 'unclosed\n", 2,
       "s.txt: line 1: a single quote is not closed"},
      {"delete --prog 1 -o x\n", 2, "s.txt: line 1: "},
      {"delete --prog 1 --in-place\n", 2, "s.txt: line 1: "},
      {"rename --prog 2 ''\n", 2, "s.txt: line 1: the new name is empty"},
      {"# nothing\n\n", 1, "s.txt holds no edit; nothing was written"},
      {"sort --by name\nmove --help\n", 2,
       "s.txt: line 2: --help is no edit; see: chanbase move --help"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    WriteText(dir, "s.txt", c.script);
    const std::vector<uint8_t> before = ReadFile(dir.File("f"));
    const Outcome o =
        Chanbase(dir, {"edit", "f", "--script", "s.txt", "--in-place"});
    EXPECT_EQ(c.status, o.status) << c.script << o;
    EXPECT_TRUE(Contains(o.err, "chanbase: " + c.message)) << c.script << o;
    EXPECT_TRUE(Contains(o.err, "nothing was written")) << c.script << o;
    EXPECT_EQ("", o.out) << c.script;
    EXPECT_EQ(before, ReadFile(dir.File("f")));
    EXPECT_EQ((Strings{"f", "s.txt"}), dir.Entries());
  }
}

}  // namespace
}  // namespace chanbase_cli_test
