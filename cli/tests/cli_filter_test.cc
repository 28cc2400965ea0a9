// Deleting the programs a filter picks, and the duplicates: which programs
// go, that the tool says how many, and the groups dupes lists.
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

// Satellite 0 with transponders 0 and 1, satellite 1 with transponder 2.
// Programs by slot (= node ID):
//   0 "News 24"     tp 0 type 1    4 "Radio A"     tp 1 type 2
//   1 "News 24"     tp 0 type 1    5 "Shop*TV"     tp 2 type 1
//   2 "Radio A"     tp 1 type 2    6 "News 24 HD"  tp 2 type 1
//   3 "News 24"     tp 2 type 1    7 "Caf\xe9"     tp 0 type 2
DbImage Lineup() {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetSat(1, MakeSat(2));
  db.SetTP(0, MakeTP(0, 3));
  db.SetTP(1, MakeTP(0, 4));
  db.SetTP(2, MakeTP(1, 5));
  const struct {
    const char* name;
    uint16_t tp;
    uint8_t type;
  } progs[] = {{"News 24", 0, 1}, {"News 24", 0, 1},    {"Radio A", 1, 2},
               {"News 24", 2, 1}, {"Radio A", 1, 2},    {"Shop*TV", 2, 1},
               {"News 24 HD", 2, 1}, {"Caf\xe9", 0, 2}};
  for (int i = 0; i < 8; ++i)
    db.SetProg(i, MakeProg(progs[i].name, progs[i].tp == 2 ? 1 : 0,
                           progs[i].tp, progs[i].type,
                           static_cast<uint16_t>(i),
                           static_cast<uint8_t>(10 + i)));
  return db;
}

// name/transponder of each program a saved file holds, in slot order. The
// fixture's transponders all stay, so the save keeps their numbers.
Strings Remaining(const std::string& path) {
  Strings names;
  for (const ProgNodeParam& p : UsedSlotsIn<ProgNodeParam>(ReadFile(path)))
    names.push_back(std::string(p.Name) + "/" + std::to_string(p.TPNodeID));
  return names;
}

TEST(DeleteFilter, DeletesThePickedProgramsAndSaysHowMany) {
  const struct {
    Strings args;
    const char* said;
    Strings left;  // name/tp in the saved order: type 1 first, then type 2
  } cases[] = {
      {{"--type", "2"},
       "deleted 3 programs\n",
       {"News 24/0", "News 24/0", "News 24/2", "Shop*TV/2", "News 24 HD/2"}},
      {{"--name", "News*"},
       "deleted 4 programs\n",
       {"Shop*TV/2", "Radio A/1", "Radio A/1", "Caf\xe9/0"}},
      {{"--name", "News 24"},
       "deleted 3 programs\n",
       {"Shop*TV/2", "News 24 HD/2", "Radio A/1", "Radio A/1", "Caf\xe9/0"}},
      {{"--name", "News*", "--sat", "1"},
       "deleted 2 programs\n",
       {"News 24/0", "News 24/0", "Shop*TV/2", "Radio A/1", "Radio A/1",
        "Caf\xe9/0"}},
      {{"--name", "News*", "--tp", "0"},
       "deleted 2 programs\n",
       {"News 24/2", "Shop*TV/2", "News 24 HD/2", "Radio A/1", "Radio A/1",
        "Caf\xe9/0"}},
      {{"--type", "1", "--name", "*HD"},
       "deleted 1 program\n",
       {"News 24/0", "News 24/0", "News 24/2", "Shop*TV/2", "Radio A/1",
        "Radio A/1", "Caf\xe9/0"}},
      // The name as list shows it: the byte 0xe9 is \xe9 there.
      {{"--name", "Caf\\xe9"},
       "deleted 1 program\n",
       {"News 24/0", "News 24/0", "News 24/2", "Shop*TV/2", "News 24 HD/2",
        "Radio A/1", "Radio A/1"}},
      {{"--name", "Shop[*]?V"},
       "deleted 1 program\n",
       {"News 24/0", "News 24/0", "News 24/2", "News 24 HD/2", "Radio A/1",
        "Radio A/1", "Caf\xe9/0"}},
      {{"--name", "[!N]*"},
       "deleted 4 programs\n",
       {"News 24/0", "News 24/0", "News 24/2", "News 24 HD/2"}},
      {{"--duplicates"},
       "deleted 2 programs, each the repeat of an earlier one\n",
       {"News 24/0", "News 24/2", "Shop*TV/2", "News 24 HD/2", "Radio A/1",
        "Caf\xe9/0"}},
      {{"--duplicates", "--tp", "1"},
       "deleted 1 program, each the repeat of an earlier one\n",
       {"News 24/0", "News 24/0", "News 24/2", "Shop*TV/2", "News 24 HD/2",
        "Radio A/1", "Caf\xe9/0"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", Lineup());
    Strings args = {"delete", "f", "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = Chanbase(dir, args);
    ASSERT_EQ(0, o.status) << o;
    EXPECT_EQ(0u, o.out.find(c.said)) << o;
    EXPECT_EQ(c.left, Remaining(dir.File("out"))) << args[4];
  }
}

// Patterns that a matcher trying every split of the name takes ages over,
// and a [ that no ] closes, which is a byte of its own.
TEST(DeleteFilter, AnyPatternMatchesQuicklyAndAsWritten) {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetTP(0, MakeTP(0, 3));
  const std::string as(63, 'a');
  const std::string endsInB = std::string(62, 'a') + "b";
  const char* names[] = {as.c_str(), endsInB.c_str(), "[x", "yx"};
  for (int i = 0; i < 4; ++i)
    db.SetProg(i, MakeProg(names[i], 0, 0, 1, static_cast<uint16_t>(i),
                           static_cast<uint8_t>(i)));
  const struct {
    const char* pattern;
    Strings left;
  } cases[] = {
      {"*a*a*a*a*a*a*a*a*b", {as, "[x", "yx"}},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", {}},
      {"[x", {as, endsInB, "yx"}},
      {"*[ab]", {"[x", "yx"}},
  };
  RunOptions quick;
  quick.timeoutSeconds = 20;
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", db);
    const Outcome o = Chanbase(
        dir, {"delete", "f", "--name", c.pattern, "-o", "out"}, quick);
    if (c.left.empty()) {
      EXPECT_EQ(1, o.status) << c.pattern << "\n" << o;
      EXPECT_TRUE(Contains(o.err, "no program matches")) << o;
      continue;
    }
    ASSERT_EQ(0, o.status) << c.pattern << "\n" << o;
    EXPECT_EQ(c.left, NamesIn(dir.File("out"))) << c.pattern;
  }
}

TEST(Dupes, ListsTheGroupsOfTheSameNameOnOneTransponder) {
  TempDir dir;
  WriteImage(dir, "f", Lineup());
  Outcome o = Chanbase(dir, {"dupes", "f"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_EQ(
      "\"News 24\" on transponder 0: program 0 (index 0), program 1 (index "
      "1)\n"
      "\"Radio A\" on transponder 1: program 2 (index 2), program 4 (index "
      "4)\n"
      "f: 2 groups, 2 programs that delete --duplicates would remove\n",
      o.out);

  ASSERT_EQ(0,
            Chanbase(dir, {"delete", "f", "--duplicates", "--in-place"}).status);
  o = Chanbase(dir, {"dupes", "f"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_EQ("f: no duplicates\n", o.out);
}

}  // namespace
}  // namespace chanbase_cli_test
