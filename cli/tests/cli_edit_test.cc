// The editing subcommands: what the saved file holds, that a refused edit
// writes nothing, and how the output is put in place.
#include <gtest/gtest.h>

#include <algorithm>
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

// Five programs of service type 1 on two satellites, so that the saved
// file keeps their list order; names, transponders, node IDs (from the
// program numbers) and flag bit 6 each sort differently.
DbImage Sortable() {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetSat(1, MakeSat(2));
  // Entry t is the satellite of transponder t. The program rows below must agree with it: Delta on
  // transponder 3 is on satellite 0, alpha on transponder 0 is on satellite 1.
  const uint8_t tpSat[] = {1, 0, 1, 0, 0};
  for (int t = 0; t < 5; ++t) db.SetTP(t, MakeTP(tpSat[t], 3));
  struct P {
    const char* name;
    uint8_t sat;
    uint16_t tp;
    uint16_t number;
    bool bit6;
  };
  // The numbers run from 4 down to 0, exactly against the list order, so program ID 0 is Alpha at
  // index 4 and ID 4 is Delta at index 0. The sort and move tests count on this.
  const P progs[] = {{"Delta", 0, 3, 4, true},
                     {"alpha", 1, 0, 3, false},
                     {"Bravo", 0, 1, 2, false},
                     {"Charlie", 1, 2, 1, true},
                     {"Alpha", 0, 4, 0, false}};
  for (int i = 0; i < 5; ++i) {
    ProgNodeParam p = MakeProg(progs[i].name, progs[i].sat, progs[i].tp, 1,
                               progs[i].number, static_cast<uint8_t>(10 + i));
    if (progs[i].bit6) p.ProgFlags |= 0x40;
    db.SetProg(i, p);
  }
  return db;
}

TEST(Sort, OrdersTheProgramsByEachKey) {
  // Names sort by byte value, so alpha with a small a comes after Delta. By ID the list is simply
  // reversed, and by transponder it follows 0 to 4. With --sat 1 only indexes 1 and 3 take part:
  // alpha and Charlie change places and the other three stay.
  const struct {
    Strings args;
    Strings names;
  } cases[] = {
      {{"--by", "name"}, {"Alpha", "Bravo", "Charlie", "Delta", "alpha"}},
      {{"--by", "id"}, {"Alpha", "Charlie", "Bravo", "alpha", "Delta"}},
      {{"--by", "tp"}, {"alpha", "Bravo", "Charlie", "Delta", "Alpha"}},
      // Only satellite 1's programs, in the places they held.
      {{"--by", "name", "--sat", "1"},
       {"Delta", "Charlie", "Bravo", "alpha", "Alpha"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", Sortable());
    Strings args = {"sort", "f", "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = Chanbase(dir, args);
    ASSERT_EQ(0, o.status) << o;
    EXPECT_EQ(c.names, NamesIn(dir.File("out"))) << o;
    // All programs are of service type 1, so the save keeps the list order and has no note to
    // print.
    EXPECT_EQ("", o.err);
  }
}

TEST(Sort, ByFlagOrSatelliteGroupsTheKeys) {
  TempDir dir;
  WriteImage(dir, "f", Sortable());
  ASSERT_EQ(0,
            Chanbase(dir, {"sort", "f", "--by", "flag", "-o", "flag"}).status);
  ASSERT_EQ(0, Chanbase(dir, {"sort", "f", "--by", "sat", "-o", "sat"}).status);
  std::string flags, sats;
  for (const ProgNodeParam& p :
       UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("flag"))))
    flags += (p.ProgFlags & 0x40) ? '1' : '0';
  for (const ProgNodeParam& p :
       UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("sat"))))
    sats += static_cast<char>('0' + p.SatNodeID);
  // The three programs without bit 6 come first, then Delta and Charlie.
  EXPECT_EQ("00011", flags);
  // Delta, Bravo and Alpha are on satellite 0, alpha and Charlie on satellite 1.
  EXPECT_EQ("00011", sats);
}

TEST(Delete, ASatelliteGoesWithItsTranspondersAndPrograms) {
  TempDir dir;
  const DbImage source = SmallDatabase();
  WriteImage(dir, "f", source);
  // Satellite 0 holds transponders 0 and 1 with One, Two and Three. Four, Five and Six stay in the
  // list in that order, and the save writes type 1 first, as Four, Six, Five: Five and Six are the
  // 2 programs the note counts.
  const Outcome o = Chanbase(dir, {"delete", "f", "--sat", "0", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out,
                       "deleted satellite 0 with 2 transponders and 3 "
                       "programs\nwrote out: 2 satellites, 2 "
                       "transponders, 3 programs"))
      << o;
  // The three left are of both kinds, and not in the order a save writes.
  EXPECT_EQ("chanbase: note: the save puts 2 programs at other indexes than "
            "the list has them: it writes the programs of service type 1 "
            "first, then those of type 2, and no others\n",
            o.err);

  const std::vector<uint8_t> before = source.Bytes();
  const std::vector<uint8_t> after = ReadFile(dir.File("out"));
  const auto sats = UsedSlotsIn<SatNodeParam>(after);
  ASSERT_EQ(2u, sats.size());
  // The former slot 1 is now slot 0, and its first 84 bytes must have come through unchanged.
  EXPECT_EQ(0, std::memcmp(sats[0].Opaque0, SlotIn(before, LIST_SAT, 1), 84));
  const auto tps = UsedSlotsIn<TPNodeParam>(after);
  ASSERT_EQ(2u, tps.size());
  EXPECT_EQ(0, tps[0].SatNodeID);  // former satellite 1, renumbered
  EXPECT_EQ(1, tps[1].SatNodeID);
  EXPECT_EQ((Strings{"Four", "Six", "Five"}), NamesIn(dir.File("out")));
  const auto progs = UsedSlotsIn<ProgNodeParam>(after);
  // progs[1] is Six, once on satellite 2 and transponder 3. Both references must follow the
  // renumbering to 1, or the program would point at a record that is gone.
  EXPECT_EQ(1, progs[1].SatNodeID);
  EXPECT_EQ(1, progs[1].TPNodeID);
}

TEST(Delete, ATransponderOrProgramsByID) {
  // The names are in the order of the saved file, type 1 before type 2. Without transponder 1, Two
  // and Three go and One, Four, Five, Six are left, saved as One, Four, Six, Five. Deleting
  // programs leaves the 4 transponders alone, even one that has lost its only program.
  const struct {
    Strings args;
    const char* done;
    Strings names;
    std::size_t tps;
  } cases[] = {
      {{"--tp", "1"},
       "deleted transponder 1 with 2 programs",
       {"One", "Four", "Six", "Five"},
       3},
      {{"--prog", "1", "4"},
       "deleted 2 programs",
       {"One", "Three", "Four", "Six"},
       4},
      {{"--prog", "3"},
       "deleted 1 program",
       {"One", "Three", "Six", "Two", "Five"},
       4},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    Strings args = {"delete", "f", "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = Chanbase(dir, args);
    ASSERT_EQ(0, o.status) << o;
    EXPECT_TRUE(Contains(o.out, c.done)) << o;
    EXPECT_EQ(c.names, NamesIn(dir.File("out")));
    EXPECT_EQ(c.tps,
              UsedSlotsIn<TPNodeParam>(ReadFile(dir.File("out"))).size());
  }
}

TEST(Move, PutsTheProgramsWhereTheTargetStands) {
  // The numbers given to --prog and --to are IDs, those given to --to-index are places. The list
  // starts as Delta, alpha, Bravo, Charlie, Alpha with IDs 4 to 0, so --prog 0 --to 3 takes Alpha
  // from the end and puts it before alpha, since it comes from behind the target.
  const struct {
    Strings args;
    Strings names;
  } cases[] = {
      {{"--prog", "0", "--to-index", "0"},
       {"Alpha", "Delta", "alpha", "Bravo", "Charlie"}},
      {{"--prog", "2", "--to-index", "4"},
       {"Delta", "alpha", "Charlie", "Alpha", "Bravo"}},
      // From ahead of the target they go behind it, keeping their order.
      {{"--prog", "3", "4", "--to", "0"},
       {"Bravo", "Charlie", "Alpha", "Delta", "alpha"}},
      {{"--prog", "0", "--to", "3"},
       {"Delta", "Alpha", "alpha", "Bravo", "Charlie"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", Sortable());
    Strings args = {"move", "f", "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = Chanbase(dir, args);
    ASSERT_EQ(0, o.status) << o;
    EXPECT_EQ(c.names, NamesIn(dir.File("out"))) << o;
  }
}

// The save writes the programs of service type 1 first, then those of type
// 2, and no others: an edit that asks for another place is told where its
// programs end up, and a dry run tells what the save would, as the save
// itself does. SmallDatabase's programs One to Six are of types
// 1 2 1 1 2 1; "Seven" of type 3 comes from another file.
TEST(Move, AndCopyTellWhereTheSavePutsTheirPrograms) {
  DbImage other = SmallDatabase();
  // Slot 6 is the first free one. Service type 3 is neither of the two kinds a save writes, so the
  // program exists in other but cannot reach a saved file.
  other.SetProg(6, MakeProg("Seven", 2, 3, 3, 6, 16));
  // Moving Two to index 0 makes the list Two, One, Three, Four, Five, Six; the save writes One,
  // Three, Four, Six, Two, Five, so Two lands at 4 and all six change places. With Three in front,
  // Three and One already stand where the save puts them and 4 move. The script also deletes One,
  // which leaves three programs of type 1 ahead of Two: index 3.
  const struct {
    Strings args;
    Strings notes;
  } cases[] = {
      {{"move", "f", "--prog", "1", "--to-index", "0"},
       {"note: the save puts \"Two\" at index 4, not 0: it writes the "
        "programs of service type 1 first, then those of type 2",
        "note: the save puts 6 programs at other indexes than the list has "
        "them"}},
      // Of type 1, "Three" is at index 0 in the file too.
      {{"move", "f", "--prog", "2", "--to-index", "0"},
       {"note: the save puts 4 programs at other indexes"}},
      {{"copy", "f", "--from", "other", "--prog", "6"},
       {"note: the save leaves \"Seven\" out of the file: it holds the "
        "programs of service types 1 and 2 only",
        "note: 1 program of service types other than 1 and 2 stays out of "
        "the file",
        "note: the save puts 5 programs at other indexes"}},
      {{"rename", "other", "--prog", "0", "Eins"},
       {"note: 1 program of service types other than 1 and 2 stays out of "
        "the file",
        "note: the save puts 5 programs at other indexes"}},
      // A script's later line moves what the first placed: told as saved,
      // where a note after the first line would say index 4.
      {{"edit", "f", "--script", "s.txt"},
       {"note: the save puts \"Two\" at index 3, not 0: it writes the "
        "programs of service type 1 first, then those of type 2",
        "note: the save puts 5 programs at other indexes"}},
  };
  for (const auto& c : cases) {
    for (const char* out : {"-o", "-n"}) {
      TempDir dir;
      WriteImage(dir, "f", SmallDatabase());
      WriteImage(dir, "other", other);
      const std::string script =
          "move --prog 1 --to-index 0\ndelete --prog 0\n";
      WriteFile(dir.File("s.txt"),
                std::vector<uint8_t>(script.begin(), script.end()));
      Strings args = c.args;
      args.push_back(out);
      if (out[1] == 'o') args.push_back("out");
      const Outcome o = Chanbase(dir, args);
      ASSERT_EQ(0, o.status) << o;
      for (const std::string& note : c.notes)
        EXPECT_TRUE(Contains(o.err, "chanbase: " + note))
            << args[0] << " " << out << "\n" << o;
      // Those notes and no others.
      std::size_t notes = 0;
      // The search assigns at inside the condition, and ++at steps past the start of the last
      // match so that the next search cannot find it again.
      for (std::size_t at = 0;
           (at = o.err.find("chanbase: note: ", at)) != std::string::npos;
           ++at)
        ++notes;
      // Every expected note was found above, so an equal count means there is no other.
      EXPECT_EQ(c.notes.size(), notes)
          << o;
    }
  }
}

TEST(Rename, ChangesTheNameAndKeepsTheBytesBehindItsNul) {
  TempDir dir;
  const DbImage source = SmallDatabase();
  WriteImage(dir, "f", source);
  const Outcome o =
      Chanbase(dir, {"rename", "f", "--prog", "2", "Drei", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "renamed program 2 \"Three\" to \"Drei\"")) << o;

  const std::vector<uint8_t> sourceBytes = source.Bytes();
  const uint8_t* before = SlotIn(sourceBytes, LIST_PROG, 2);
  std::vector<uint8_t> was(before, before + 164);
  const auto progs = UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("out")));
  ASSERT_EQ(6u, progs.size());
  // Three had index 2 in the list but has index 1 in the saved file, because Two is of type 2 and
  // goes behind the type 1 programs.
  const uint8_t* now = reinterpret_cast<const uint8_t*>(&progs[1]);
  EXPECT_EQ(0, std::memcmp(now, "Drei", 5));
  // The new name is one byte shorter than Three, so everything from offset 5 on, the old
  // terminator included, has to be what it was.
  EXPECT_EQ(0, std::memcmp(now + 5, was.data() + 5, 64 - 5));
  // Past the program number, which the save rewrites, nothing moved.
  EXPECT_EQ(0, std::memcmp(now + 66, was.data() + 66, 164 - 66));
}

TEST(Rename, TakesOnlyNamesThatFitTheField) {
  // The field has 64 bytes and one of them is the terminator, so 63 is the longest name that fits;
  // one byte more is refused and not cut short.
  const std::string longest(63, 'n');
  const struct {
    std::string name;
    int status;
    const char* message;
  } cases[] = {
      {longest, 0, ""},
      {longest + "n", 2, "the new name is 64 bytes long; the field holds 63"},
      {"", 2, "the new name is empty"},
      {"Tab\there", 2, "holds a control character"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    const Outcome o =
        Chanbase(dir, {"rename", "f", "--prog", "0", c.name, "-o", "out"});
    EXPECT_EQ(c.status, o.status) << o;
    EXPECT_TRUE(Contains(o.err, c.message)) << o;
    if (c.status == 0) {
      EXPECT_EQ(longest, NamesIn(dir.File("out"))[0]);
    } else {
      EXPECT_EQ(Strings{"f"}, dir.Entries());
    }
  }
}

TEST(Edit, RefusesBadIDsBeforeWritingAnything) {
  // Status 1 is for a request the file cannot meet, such as an ID it lacks; status 2 is mostly for
  // a command line that does not make sense. SmallDatabase has satellites 0 to 2, transponders 0
  // to 3 and programs 0 to 5, so index 6 is one past the last. Programs 0 and 1 are of types 1 and
  // 2, so they share no list that --to-number could count in, and program 1 is not in the TV list.
  const struct {
    Strings args;
    int status;
    const char* message;
  } cases[] = {
      {{"delete", "f", "--sat", "7"}, 1, "no satellite has ID 7"},
      // The library reads only the low byte of a satellite ID: 256 would
      // name satellite 0.
      {{"delete", "f", "--sat", "256"}, 1, "no satellite has ID 256"},
      {{"delete", "f", "--tp", "99"}, 1, "no transponder has ID 99"},
      {{"delete", "f", "--prog", "1", "42"}, 1, "no program has ID 42"},
      {{"delete", "f", "--prog", "x"}, 2, "bad program ID 'x': not a number"},
      {{"delete", "f"}, 2, "give exactly one of --sat, --tp, --prog and"},
      {{"delete", "f", "--prog", "1", "--type", "1"},
       2,
       "give exactly one of --sat, --tp, --prog and"},
      {{"delete", "f", "--duplicates", "--name", "A*"},
       2,
       "give exactly one of --sat, --tp, --prog and"},
      {{"delete", "f", "--type", "x"}, 2, "bad service type 'x'"},
      {{"delete", "f", "--type", "256"}, 2, "bad service type '256'"},
      {{"delete", "f", "--type", "1", "--sat", "9"},
       1,
       "no satellite has ID 9"},
      {{"delete", "f", "--name", "Nothing*"},
       1,
       "no program matches; nothing to delete"},
      {{"delete", "f", "--duplicates"}, 1, "no duplicates to delete"},
      {{"move", "f", "--prog", "0", "--to", "42"}, 1, "no program has ID 42"},
      {{"move", "f", "--prog", "0", "--to-index", "6"},
       1,
       "index 6 is behind the last program, index 5"},
      {{"move", "f", "--prog", "0"}, 2, "give exactly one of --to and"},
      {{"move", "f", "--prog", "0", "1", "--to-number", "1"},
       2,
       "the programs are not all in the TV list or all in the Radio list"},
      {{"move", "f", "--prog", "0", "--to-number", "x"}, 2, "bad number 'x'"},
      {{"move", "f", "--prog", "0", "--to-number", "2", "--list", "tv9"},
       2,
       "--list tv9: give tv or radio"},
      {{"move", "f", "--prog", "1", "--to-number", "1", "--list", "tv"},
       1,
       "program 1 is not in the TV list"},
      {{"move", "f", "--prog", "0", "--to-index", "1", "--list", "tv"},
       2,
       "--list goes with --to-number"},
      {{"rename", "f", "--prog", "42", "X"}, 1, "no program has ID 42"},
      {{"sort", "f", "--by", "name", "--sat", "3"}, 1, "no satellite has ID 3"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    const std::vector<uint8_t> before = ReadFile(dir.File("f"));
    Strings args = c.args;
    args.insert(args.end(), {"-o", "out"});
    const Outcome o = Chanbase(dir, args);
    EXPECT_EQ(c.status, o.status) << o;
    EXPECT_TRUE(Contains(o.err, std::string("chanbase: ") + c.message)) << o;
    EXPECT_EQ(Strings{"f"}, dir.Entries()) << o;
    EXPECT_EQ(before, ReadFile(dir.File("f")));
  }
}

TEST(Output, InPlaceReplacesTheFileAndLeavesNothingBeside) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const Outcome o = Chanbase(dir, {"delete", "f", "--prog", "0", "--in-place"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "wrote f: ")) << o;
  EXPECT_EQ((Strings{"Three", "Four", "Six", "Two", "Five"}),
            NamesIn(dir.File("f")));
  EXPECT_EQ(Strings{"f"}, dir.Entries());
}

TEST(Output, NeverReplacesAFileUnasked) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  // A single byte, which no save would write as a whole file, so a replacement shows.
  ASSERT_TRUE(WriteFile(dir.File("out"), {7}));
  const Strings del = {"delete", "f", "--prog", "0"};
  // None of these may touch out or f. The path ./f names the input under another spelling, and
  // --force does not lift that refusal: it is for replacing another file that exists.
  const struct {
    Strings extra;
    int status;
    const char* message;
  } refused[] = {
      {{"-o", "out"}, 1, "out exists; add --force to replace it"},
      {{"-o", "f"}, 2, "f is the input file; use --in-place"},
      {{"-o", "./f", "--force"}, 2, "is the input file; use --in-place"},
      {{}, 2, "give either -o OUT or --in-place"},
      {{"-o", "out", "--in-place"}, 2, "excludes"},
  };
  for (const auto& c : refused) {
    Strings args = del;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Outcome o = Chanbase(dir, args);
    EXPECT_EQ(c.status, o.status) << o;
    EXPECT_TRUE(Contains(o.err, c.message)) << o;
  }
  // Checked once after the loop, since the cases share a directory and any of them could have done
  // the damage.
  EXPECT_EQ(std::vector<uint8_t>{7}, ReadFile(dir.File("out")));
  EXPECT_EQ(SmallDatabase().Bytes(), ReadFile(dir.File("f")));

  Strings args = del;
  args.insert(args.end(), {"-o", "out", "--force"});
  ASSERT_EQ(0, Chanbase(dir, args).status);
  EXPECT_EQ(5u, NamesIn(dir.File("out")).size());
}

TEST(Output, ADamagedInputOrAFailedSaveWritesNothing) {
  TempDir dir;
  std::vector<uint8_t> bytes = SmallDatabase().Bytes();
  // Changes the content but not the stored checksum, so the load fails. An edit then ends with
  // status 1, where diff gives 2 for the same damage.
  bytes[100] ^= 1;
  ASSERT_TRUE(WriteFile(dir.File("bad"), bytes));
  Outcome o = Chanbase(dir, {"delete", "bad", "--prog", "0", "-o", "out"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err,
                       "cannot load bad: checksum mismatch: the file "
                       "is damaged or not a channel database"))
      << o;

  WriteImage(dir, "f", SmallDatabase());
  // The input loads this time and the parent directory of the output is missing, so it is the save
  // that fails.
  o = Chanbase(dir, {"delete", "f", "--prog", "0", "-o", "no/such/dir"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err,
                       "cannot save no/such/dir: the file cannot be "
                       "created or put in place"))
      << o;
  EXPECT_EQ((Strings{"bad", "f"}), dir.Entries());
}

TEST(Output, TellsWhatTheSaveDropped) {
  TempDir dir;
  DbImage db = SmallDatabase();
  // Satellite 9 is not in the file, so transponder 4 and Lost are dropped for that, and Odd stays
  // out for its service type 0. Of 8 programs the delete takes one and the save two, which leaves
  // 5.
  db.SetTP(4, MakeTP(9, 1));
  db.SetProg(6, MakeProg("Lost", 9, 0, 1, 6, 1));
  db.SetProg(7, MakeProg("Odd", 0, 0, 0, 7, 1));
  WriteImage(dir, "f", db);
  const Outcome o = Chanbase(dir, {"delete", "f", "--prog", "0", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out,
                       "wrote out: 3 satellites, 4 transponders, 5 "
                       "programs"))
      << o;
  EXPECT_TRUE(Contains(o.err,
                       "note: the save dropped 1 transponder whose "
                       "satellite is gone"))
      << o;
  EXPECT_TRUE(Contains(o.err,
                       "note: the save dropped 1 program whose "
                       "satellite or transponder is gone"))
      << o;
  EXPECT_TRUE(Contains(o.err,
                       "note: 1 program of service types other than 1 "
                       "and 2 stays out of the file"))
      << o;
  EXPECT_EQ(5u, NamesIn(dir.File("out")).size());
}

TEST(Help, EveryCommandExplainsItself) {
  TempDir dir;
  // mentions is a piece of text that the command's own help has to hold; changing the help's
  // wording may need a change here.
  const struct {
    const char* command;
    const char* mentions;
  } cases[] = {
      {"info", "checksum"},     {"list", "sats, tps or progs"},
      {"tree", "transponders"}, {"check", "1 problems found"},
      {"export", "hex"},        {"sample", "synthetic"},
      {"sort", "renumbers"},    {"delete", "renumbers"},
      {"move", "renumbers"},    {"rename", "63 bytes"},
  };
  for (const auto& c : cases) {
    const Outcome o = Chanbase(dir, {c.command, "--help"});
    EXPECT_EQ(0, o.status) << o;
    EXPECT_TRUE(Contains(o.out, std::string("chanbase ") + c.command)) << o;
    EXPECT_TRUE(Contains(o.out, c.mentions)) << c.command << "\n" << o;
  }
  const Outcome top = Chanbase(dir, {"--help"});
  EXPECT_EQ(0, top.status) << top;
  for (const auto& c : cases) EXPECT_TRUE(Contains(top.out, c.command)) << top;

  // No command, a bad third word and an unknown command all end with status 2 and a pointer to
  // --help on standard error.
  for (const Strings& bad :
       {Strings{}, Strings{"list", "f", "channels"}, Strings{"frobnicate"}}) {
    const Outcome o = Chanbase(dir, bad);
    EXPECT_EQ(2, o.status) << o;
    EXPECT_TRUE(Contains(o.err, "--help")) << o;
  }
}

}  // namespace
}  // namespace chanbase_cli_test
