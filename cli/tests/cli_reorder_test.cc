// reorder: after a synthetic rescan (the same programs in shuffled slots
// under new node IDs, the satellites and transponders in other slots, some
// programs gone, some new) the matched programs take the reference's order
// exactly, the others follow in their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DbImage.h"
#include "Fixture.h"
#include "Run.h"

namespace chanbase_cli_test {
namespace {

using namespace chanbase_test;
using Strings = std::vector<std::string>;

struct Prog {
  const char* name;
  int tp;  // the transponder's seed: 3, 4, 5 as in the reference, 6 new
};

// Satellites by seed 1 and 2; transponders by seed 3, 4 (satellite 1) and
// 5, 6 (satellite 2). Each program's own bytes follow from its name, as a
// rescan would write them again.
DbImage Lineup(bool rescanned, const std::vector<Prog>& progs) {
  DbImage db;
  // The rescan puts the satellites and transponders in other slots.
  const int satSlot[] = {rescanned ? 1 : 0, rescanned ? 0 : 1};
  const int tpSlot[] = {rescanned ? 4 : 0, rescanned ? 7 : 1,
                        rescanned ? 0 : 2, rescanned ? 9 : 3};
  db.SetSat(satSlot[0], MakeSat(1));
  db.SetSat(satSlot[1], MakeSat(2));
  for (int t = 0; t < 4; ++t)
    db.SetTP(tpSlot[t], MakeTP(static_cast<uint8_t>(satSlot[t < 2 ? 0 : 1]),
                               static_cast<uint8_t>(3 + t)));
  for (std::size_t i = 0; i < progs.size(); ++i) {
    const int t = progs[i].tp - 3;
    db.SetProg(static_cast<int>(i),
               MakeProg(progs[i].name,
                        static_cast<uint8_t>(satSlot[t < 2 ? 0 : 1]),
                        static_cast<uint16_t>(tpSlot[t]), 1,
                        static_cast<uint16_t>(rescanned ? 100 + i : i),
                        static_cast<uint8_t>(progs[i].name[0] + t)));
  }
  return db;
}

const std::vector<Prog> kReference = {
    {"A", 3}, {"B", 4},    {"C", 5}, {"News", 3}, {"D", 4},
    {"News", 4}, {"E", 5}, {"F", 3}, {"G", 4},    {"H", 5}};
// B and F gone, X and Y new, G now on a new transponder; shuffled.
const std::vector<Prog> kRescan = {
    {"Y", 3}, {"H", 5}, {"News", 4}, {"E", 5}, {"X", 4},
    {"A", 3}, {"G", 6}, {"News", 3}, {"D", 4}, {"C", 5}};

// name/transponder seed of each program of a saved file, in order.
Strings Order(const std::string& path) {
  Strings out;
  const auto tps = UsedSlotsIn<TPNodeParam>(ReadFile(path));
  for (const ProgNodeParam& p : UsedSlotsIn<ProgNodeParam>(ReadFile(path)))
    out.push_back(std::string(p.Name) + "/" +
                  std::to_string(tps.at(p.TPNodeID).Opaque0[0]));
  return out;
}

TEST(Reorder, RestoresTheReferenceOrderAfterARescan) {
  TempDir dir;
  WriteImage(dir, "ref", Lineup(false, kReference));
  WriteImage(dir, "f", Lineup(true, kRescan));
  const std::string tpOf3 = std::to_string(MakeTP(0, 3).Opaque0[0]);
  const std::string tpOf4 = std::to_string(MakeTP(0, 4).Opaque0[0]);
  const std::string tpOf5 = std::to_string(MakeTP(0, 5).Opaque0[0]);
  const std::string tpOf6 = std::to_string(MakeTP(0, 6).Opaque0[0]);
  const Outcome o = Chanbase(dir, {"reorder", "f", "--like", "ref", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ(0u, o.out.find(
                    "Matched 8 of 10 programs of ref: 7 by name, transponder "
                    "and satellite, 1 by name alone. 2 programs of f follow "
                    "in their own order.\n"
                    "ref has, f lacks:\n"
                    "  \"B\" (TV 2) in ref\n"
                    "  \"F\" (TV 8) in ref\n"
                    "Matched by name alone:\n"
                    "  \"G\" (TV 9) in ref\n"
                    "wrote out: "))
      << o;
  // Both programs named News go back to their own places: each matched by
  // its transponder, not by its name.
  EXPECT_EQ((Strings{"A/" + tpOf3, "C/" + tpOf5, "News/" + tpOf3,
                     "D/" + tpOf4, "News/" + tpOf4, "E/" + tpOf5,
                     "G/" + tpOf6, "H/" + tpOf5, "Y/" + tpOf3,
                     "X/" + tpOf4}),
            Order(dir.File("out")));

  // Against itself nothing moves.
  const Outcome again =
      Chanbase(dir, {"reorder", "out", "--like", "out", "-n"});
  EXPECT_EQ(0, again.status) << again;
  EXPECT_EQ("", again.out);
}

TEST(Reorder, TakesTheOrderOfATable) {
  const struct {
    const char* what;
    std::string table;  // empty: the CSV export of ref
    Strings order;      // names only
    std::string said;
  } cases[] = {
      {"the export of the reference", "",
       {"A", "C", "News", "D", "News", "E", "G", "H", "Y", "X"},
       "Matched 8 of 10 programs of t.csv. 2 programs of f follow"},
      {"one column of names", "H\nA\nZ\n",
       {"H", "A", "Y", "News", "E", "X", "G", "News", "D", "C"},
       "Matched 2 of 3 programs of t.csv. 8 programs of f follow in their "
       "own order.\nt.csv has, f lacks:\n  \"Z\" (entry 3 of t.csv)\n"},
      {"all names but one", "A\nC\nNews\nD\nNews\nE\nG\nH\nY\n",
       {"A", "C", "News", "D", "News", "E", "G", "H", "Y", "X"},
       "Matched 9 of 9 programs of t.csv. 1 program of f follows behind "
       "them.\n"},
      {"one column with its header", "name\r\nH\r\n\"A\"\r\n",
       {"H", "A", "Y", "News", "E", "X", "G", "News", "D", "C"},
       "Matched 2 of 2 programs of t.csv."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "ref", Lineup(false, kReference));
    WriteImage(dir, "f", Lineup(true, kRescan));
    const std::string table =
        c.table.empty()
            ? Chanbase(dir, {"export", "ref", "--format", "csv"}).out
            : c.table;
    WriteFile(dir.File("t.csv"),
              std::vector<uint8_t>(table.begin(), table.end()));
    const Outcome o =
        Chanbase(dir, {"reorder", "f", "--order", "t.csv", "-o", "out"});
    ASSERT_EQ(0, o.status) << c.what << "\n" << o;
    EXPECT_EQ(0u, o.out.find(c.said)) << c.what << "\n" << o;
    Strings names;
    for (const ProgNodeParam& p :
         UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("out"))))
      names.push_back(p.Name);
    EXPECT_EQ(c.order, names) << c.what;
  }
}

TEST(Reorder, RefusesWhatItCannotUse) {
  const struct {
    Strings args;
    int status;
    const char* message;
  } cases[] = {
      {{"reorder", "f", "-o", "out"}, 2, "give exactly one of --like and"},
      {{"reorder", "f", "--like", "f", "--order", "t.csv", "-o", "out"},
       2,
       "give exactly one of --like and"},
      {{"reorder", "f", "--like", "missing", "-o", "out"},
       2,
       "cannot read missing"},
      {{"reorder", "f", "--order", "t.csv", "-o", "out"},
       1,
       "t.csv: line 1 holds 2 cells; --order takes the CSV export of a file "
       "or one column of names"},
      {{"reorder", "f", "--like", "empty", "-o", "out"},
       1,
       "empty holds no programs to take an order from"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    WriteImage(dir, "empty", DbImage());
    const std::string table = "a,b\n";
    WriteFile(dir.File("t.csv"),
              std::vector<uint8_t>(table.begin(), table.end()));
    const Outcome o = Chanbase(dir, c.args);
    EXPECT_EQ(c.status, o.status) << o;
    EXPECT_TRUE(Contains(o.err, std::string("chanbase: ") + c.message)) << o;
    EXPECT_EQ((Strings{"empty", "f", "t.csv"}), dir.Entries());
  }
}

// A TV and a radio program of the same name on the same transponder, in
// other orders on the two sides: each matches the program of its own type.
TEST(Reorder, MatchesWithinTheServiceTypeFirst) {
  const auto file = [](const std::vector<ProgNodeParam>& progs) {
    DbImage db;
    db.SetSat(0, MakeSat(1));
    db.SetTP(0, MakeTP(0, 3));
    for (std::size_t i = 0; i < progs.size(); ++i)
      db.SetProg(static_cast<int>(i), progs[i]);
    return db;
  };
  // Told apart by their seeds, which a byte of each record keeps.
  const ProgNodeParam radio = MakeProg("Z", 0, 0, 2, 0, 10),
                      tvA = MakeProg("A", 0, 0, 1, 0, 11),
                      tv = MakeProg("Z", 0, 0, 1, 0, 12);
  TempDir dir;
  WriteImage(dir, "ref", file({radio, tvA, tv}));
  WriteImage(dir, "f", file({tv, radio, tvA}));
  const Outcome o = Chanbase(dir, {"reorder", "f", "--like", "ref", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "Matched 3 of 3 programs of ref: 3 by name, "
                              "transponder and satellite"))
      << o;
  // The save writes type 1 first: the reference's TV order, then its radio.
  std::vector<int> seeds;
  for (const ProgNodeParam& p :
       UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("out"))))
    seeds.push_back(p.Opaque71[0] - 2);
  EXPECT_EQ((std::vector<int>{11, 12, 10}), seeds);
}

TEST(Reorder, ADryRunEndsItsListOfLackingProgramsOnALineOfItsOwn) {
  TempDir dir;
  WriteImage(dir, "f", Lineup(true, kRescan));
  WriteFile(dir.File("t.csv"), {'H', '\n', 'Z', '\n'});
  const Outcome o = Chanbase(dir, {"reorder", "f", "--order", "t.csv", "-n"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.err,
                       "chanbase: dry run: t.csv has, f lacks:\n"
                       "chanbase: dry run:   \"Z\" (entry 2 of t.csv)\n"
                       "chanbase: dry run: nothing was written\n"))
      << o;
}

}  // namespace
}  // namespace chanbase_cli_test
