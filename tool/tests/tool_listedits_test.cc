// Differences said in the lists' terms: each kind of edit a person makes,
// with the program's name and its TV or Radio number before and after, and
// the detail in Diff's words beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Database.h"
#include "EditSteps.h"
#include "Fixture.h"
#include "ListEdits.h"
#include "Text.h"

namespace {

using namespace chanbase_cli;
using namespace chanbase_test;

struct Records {
  std::vector<SatNodeParam> sats;
  std::vector<TPNodeParam> tps;
  std::vector<ProgNodeParam> progs;
};

std::vector<ProgNodeParam>::iterator Named(std::vector<ProgNodeParam>& v,
                                           const std::string& name) {
  return std::find_if(v.begin(), v.end(), [&](const ProgNodeParam& p) {
    return NameBytes(p) == name;
  });
}

void MoveTo(Records& r, const std::string& name, std::size_t index) {
  const auto it = Named(r.progs, name);
  const ProgNodeParam p = *it;
  r.progs.erase(it);
  r.progs.insert(r.progs.begin() + static_cast<std::ptrdiff_t>(index), p);
}

TEST(ListEditsTest, EachEditIsSaidByNameAndListNumber) {
  TempDir dir;
  Database a;
  ASSERT_EQ(RESULT_OK, a.Load(WriteImage(dir, "f", TwelveDatabase())));
  const struct {
    const char* what;
    std::function<void(Records&)> edit;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing", [](Records&) {}, {}},
      {"a TV program to the top",
       [](Records& r) { MoveTo(r, "P6", 0); },
       {"P6: TV 5 \u2192 TV 1"}},
      {"a Radio program down, across TV programs between",
       [](Records& r) { MoveTo(r, "Two", 5); },
       {"Two: Radio 1 \u2192 Radio 2"}},
      {"a rename keeps the number",
       [](Records& r) { PutName(&*Named(r.progs, "Five"), "Fuenf"); },
       {"Renamed \"Five\" to \"Fuenf\" (Radio 2)"}},
      // The others move up a number, and none of them is said to move.
      {"a delete",
       [](Records& r) { r.progs.erase(Named(r.progs, "One")); },
       {"Deleted \"One\" (TV 1)"}},
      {"a copy added at the end of the Radio list",
       [](Records& r) {
         ProgNodeParam p = *Named(r.progs, "P7");
         PutName(&p, "Copy");
         p.NodeID = 40;
         r.progs.push_back(p);
       },
       {"Added \"Copy\" as Radio 6"}},
      // As a person reads it, not escaped as the tool's other lines are.
      {"a backslash",
       [](Records& r) { PutName(&*Named(r.progs, "P9"), "AC\\DC"); },
       {"Renamed \"P9\" to \"AC\\DC\" (Radio 4)"}},
      {"an empty name",
       [](Records& r) { PutName(&*Named(r.progs, "P8"), ""); },
       {"Renamed \"P8\" to \"(no name)\" (TV 6)"}},
      // A service type the save leaves out: in no list after.
      {"other bytes",
       [](Records& r) { Named(r.progs, "Three")->ServiceType = 7; },
       {"Changed \"Three\" (not saved) beyond its name and place"}},
      {"a satellite deleted with what it holds",
       [](Records& r) {
         r.sats.erase(r.sats.begin() + 2);
         r.tps.erase(r.tps.begin() + 3);
         r.progs.erase(Named(r.progs, "Five"));
         r.progs.erase(Named(r.progs, "Six"));
       },
       {"Deleted satellite 3", "Deleted transponder 1 of satellite 3",
        "Deleted \"Five\" (Radio 2)", "Deleted \"Six\" (TV 4)"}},
      {"a transponder's bytes",
       [](Records& r) { r.tps[1].Opaque0[3] ^= 1; },
       {"Changed the bytes of transponder 2 of satellite 1"}},
  };
  for (const auto& c : cases) {
    Records r{a.sats(), a.tps(), a.progs()};
    c.edit(r);
    Database b;
    b.Assign(r.sats, r.tps, r.progs);
    std::vector<std::string> lines;
    const std::vector<ListEdit> edits = ListEdits(a, b, NameEncoding::kAuto);
    for (const ListEdit& e : edits) lines.push_back(e.line);
    EXPECT_EQ(c.lines, lines) << c.what;
    // Each is Diff's line said again, so the two stay one to one.
    const std::vector<std::string> diff = DiffRecords(a, b);
    ASSERT_EQ(diff.size(), edits.size()) << c.what;
    for (std::size_t i = 0; i < diff.size(); ++i)
      EXPECT_EQ(diff[i], edits[i].detail) << c.what;
  }
}

// The fields the page builds on: numbers on both sides, and the program's
// row in b to lead to.
TEST(ListEditsTest, AMoveAndARenameCarryBothNumbersAndTheRow) {
  TempDir dir;
  Database a;
  ASSERT_EQ(RESULT_OK, a.Load(WriteImage(dir, "f", TwelveDatabase())));
  Records r{a.sats(), a.tps(), a.progs()};
  MoveTo(r, "P10", 0);
  PutName(&*Named(r.progs, "P10"), "Ten");
  Database b;
  b.Assign(r.sats, r.tps, r.progs);
  const std::vector<ListEdit> edits = ListEdits(a, b, NameEncoding::kAuto);
  ASSERT_EQ(2u, edits.size());
  EXPECT_EQ(DiffChange::kRenamed, edits[0].change);
  EXPECT_EQ("P10", edits[0].old_name);
  EXPECT_EQ("Ten", edits[0].name);
  EXPECT_EQ("Ten: TV 7 \u2192 TV 1", edits[1].line);
  for (const ListEdit& e : edits) {
    EXPECT_EQ(ReceiverList::kTv, e.list);
    EXPECT_EQ(0, e.program);
    EXPECT_EQ(0, e.after);
    EXPECT_EQ(10, e.before);
  }
  EXPECT_EQ(7, edits[1].from);
  EXPECT_EQ(1, edits[1].to);
}

}  // namespace
