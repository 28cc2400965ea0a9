// The spreadsheet round trip: export --format csv, a table edited by
// Python's csv module as a spreadsheet would, apply. Names with quotes,
// commas, line breaks, bytes above 127 and formula starts come back as
// they were; an edit comes through; a bad row is refused with its line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fixture.h"
#include "Run.h"

namespace chanbase_cli_test {
namespace {

using namespace chanbase_test;
using Strings = std::vector<std::string>;

// Names a table has to carry; they sit on one transponder, type 1.
const char* const kAwkward[] = {
    "Say \"Hi\"", "Comma, Inc", "Two\nLines", "Caf\xe9 \xff", "=1+2",
    "-minus",     "@home",      "Back\\slash", "'quoted", "Plain"};

DbImage AwkwardNames() {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetTP(0, MakeTP(0, 2));
  for (int i = 0; i < 10; ++i)
    db.SetProg(i, MakeProg(kAwkward[i], 0, 0, 1, static_cast<uint16_t>(i),
                           static_cast<uint8_t>(10 + i)));
  return db;
}

// Python runs on the build machine, not under Wine: the tests that edit a
// table with it skip in the Windows builds.
#ifdef _WIN32
#define REQUIRE_PYTHON() GTEST_SKIP() << "no Python under Wine"
#else
#define REQUIRE_PYTHON() static_cast<void>(0)
#endif

// Runs a Python program in dir; its exit status.
int Python(const TempDir& dir, const std::string& program) {
  WriteFile(dir.File("edit.py"),
            std::vector<uint8_t>(program.begin(), program.end()));
  return std::system(("cd '" + dir.path() + "' && python3 edit.py").c_str());
}

// Python reads and writes the table byte for byte (latin-1 maps each byte
// to one character), with the csv module's own quoting and CRLF lines.
const char kPythonHead[] = R"(import csv, sys
with open('t.csv', newline='', encoding='latin-1') as f:
    rows = list(csv.reader(f))
head, rows = rows[0], rows[1:]
col = {name: i for i, name in enumerate(head)}
progs = [r for r in rows if r[0] == 'prog']
others = [r for r in rows if r[0] != 'prog']
def name(r): return bytes.fromhex(r[col['name_bytes']]).decode('latin-1')
def save(progs):
    with open('e.csv', 'w', newline='', encoding='latin-1') as f:
        w = csv.writer(f)
        w.writerow(head)
        w.writerows(others + progs)
)";

TEST(Apply, ATableThroughPythonsCsvModuleChangesNothing) {
  REQUIRE_PYTHON();
  TempDir dir;
  WriteImage(dir, "f", AwkwardNames());
  const Outcome e = Chanbase(dir, {"export", "f", "--format", "csv"});
  ASSERT_EQ(0, e.status) << e;
  WriteFile(dir.File("t.csv"), std::vector<uint8_t>(e.out.begin(), e.out.end()));
  // What Python reads is what the names are: quotes and commas plain, the
  // guard in front of formula starts only, the exact bytes beside.
  const std::string check = std::string(kPythonHead) + R"py(
want = ['Say "Hi"', 'Comma, Inc', 'Two\\x0aLines', 'Caf\\xe9 \\xff', "'=1+2",
        "'-minus", "'@home", 'Back\\\\slash', "'quoted", 'Plain']
got = [r[col['name']] for r in progs]
assert got == want, got
assert [name(r) for r in progs] == ['Say "Hi"', 'Comma, Inc', 'Two\nLines',
    'Caf\xe9 \xff', '=1+2', '-minus', '@home', 'Back\\slash', "'quoted",
    'Plain'], [name(r) for r in progs]
save(progs)
)py";
  ASSERT_EQ(0, Python(dir, check));
  const Outcome o = Chanbase(dir, {"apply", "f", "e.csv", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ(0u, o.out.find("Applied e.csv: 10 programs in the table's order, "
                           "0 renamed, 0 not in the table deleted.\n"))
      << o;
  const Outcome d = Chanbase(dir, {"diff", "f", "out"});
  EXPECT_EQ(0, d.status) << d;
  // Not even the bytes behind each name's NUL moved.
  const auto before = UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("f")));
  const auto after = UsedSlotsIn<ProgNodeParam>(ReadFile(dir.File("out")));
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(0, std::memcmp(before[i].Name, after[i].Name, 64)) << i;
}

// Names that start like a guarded formula: every export reads back to its
// own name, and so does a table whose spreadsheet dropped each guard.
TEST(Apply, TheFormulaGuardIsOneToOne) {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetTP(0, MakeTP(0, 2));
  const char* const names[] = {"=x", "'=x", "''=x", "'x"};
  for (int i = 0; i < 4; ++i)
    db.SetProg(i, MakeProg(names[i], 0, 0, 1, static_cast<uint16_t>(i),
                           static_cast<uint8_t>(10 + i)));
  const struct {
    const char* what;
    Strings cells;  // the name cells of the table applied
  } cases[] = {
      {"the export", {"'=x", "''=x", "'''=x", "'x"}},
      {"the guards dropped", {"=x", "'=x", "''=x", "'x"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", db);
    std::string table = "id,name\n";
    for (int i = 0; i < 4; ++i)
      table += std::to_string(i) + ",\"" + c.cells[static_cast<std::size_t>(i)] +
               "\"\n";
    WriteFile(dir.File("t.csv"), std::vector<uint8_t>(table.begin(), table.end()));
    const Outcome o = Chanbase(dir, {"apply", "f", "t.csv", "-o", "out"});
    ASSERT_EQ(0, o.status) << c.what << "\n" << o;
    EXPECT_TRUE(Contains(o.out, " 0 renamed,")) << c.what << "\n" << o;
    EXPECT_EQ((Strings{"=x", "'=x", "''=x", "'x"}), NamesIn(dir.File("out")))
        << c.what;
  }
}

TEST(Apply, TakesTheOrderTheNamesAndTheRemovedRowsOfAnEditedTable) {
  REQUIRE_PYTHON();
  TempDir dir;
  WriteImage(dir, "f", AwkwardNames());
  const Outcome e = Chanbase(dir, {"export", "f", "--format", "csv"});
  WriteFile(dir.File("t.csv"), std::vector<uint8_t>(e.out.begin(), e.out.end()));
  // Reversed; "Plain" renamed in the name column, in UTF-8 with a quote and
  // a comma; "Say" renamed by its exact bytes; "=1+2" given a formula that
  // a spreadsheet user typed with its guard; "Comma, Inc" removed.
  const std::string edit = std::string(kPythonHead) + R"py(
progs.reverse()
by = {name(r): r for r in progs}
by['Plain'][col['name']] = '\u00dcber "1", neu'.encode('utf-8').decode('latin-1')
by['Say "Hi"'][col['name_bytes']] = 'fe 22 0a'.replace('0a', '41')
by['=1+2'][col['name']] = "'=SUM(1)"
progs.remove(by['Comma, Inc'])
save(progs)
)py";
  ASSERT_EQ(0, Python(dir, edit));
  Outcome o = Chanbase(dir, {"apply", "f", "e.csv", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ(0u, o.out.find("Applied e.csv: 9 programs in the table's order, "
                           "3 renamed, 1 not in the table deleted.\n"))
      << o;
  EXPECT_EQ((Strings{"\xc3\x9c"
                     "ber \"1\", neu",
                     "'quoted", "Back\\slash", "@home", "-minus", "=SUM(1)",
                     "Caf\xe9 \xff", "Two\nLines", "\xfe\"A"}),
            NamesIn(dir.File("out")));

  // --keep-missing: the removed row's program goes behind the others.
  o = Chanbase(dir, {"apply", "f", "e.csv", "-o", "kept", "--keep-missing"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "1 not in the table kept behind them")) << o;
  const Strings kept = NamesIn(dir.File("kept"));
  ASSERT_EQ(10u, kept.size());
  EXPECT_EQ("Comma, Inc", kept.back());
}

// A table exported before a save that gave the node IDs to other programs:
// its rows name other programs now, and taking them would swap names.
TEST(Apply, RefusesATableOfAnotherStateOfTheFile) {
  DbImage abc;
  abc.SetSat(0, MakeSat(1));
  abc.SetTP(0, MakeTP(0, 2));
  for (int i = 0; i < 3; ++i)
    abc.SetProg(i, MakeProg(std::string(1, static_cast<char>('A' + i)).c_str(),
                            0, 0, 1, static_cast<uint16_t>(i),
                            static_cast<uint8_t>(i)));
  TempDir dir;
  WriteImage(dir, "f", abc);
  WriteImage(dir, "g", abc);
  const Outcome e = Chanbase(dir, {"export", "f", "--format", "csv"});
  WriteFile(dir.File("t.csv"), std::vector<uint8_t>(e.out.begin(), e.out.end()));
  ASSERT_EQ(0, Chanbase(dir, {"move", "f", "--prog", "2", "--to-index", "0",
                              "--in-place"})
                   .status);
  const std::vector<uint8_t> moved = ReadFile(dir.File("f"));
  Outcome o = Chanbase(dir, {"apply", "f", "t.csv", "--in-place"});
  EXPECT_EQ(1, o.status) << o;
  // Line 4 is the row of program 0, "A" then, "C" now.
  EXPECT_TRUE(Contains(o.err,
                       "chanbase: t.csv: line 4: program 0 is \"C\" in f, "
                       "and name and name_bytes both say \"A\": the table "
                       "was written from another state of f"))
      << o;
  EXPECT_EQ(moved, ReadFile(dir.File("f")));
  // The same for reorder --order: a row matched by its name to a program
  // of another kind.
  const std::string table = "record,id,service_type,name\nprog,0,2,C\n";
  WriteFile(dir.File("o.csv"), std::vector<uint8_t>(table.begin(), table.end()));
  o = Chanbase(dir, {"reorder", "g", "--order", "o.csv", "-o", "out"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "chanbase: o.csv: line 2: \"C\" is matched "
                              "with program 2 of g, of service type 1, the "
                              "table says 2: the table was written from "
                              "another state of g"))
      << o;
  // --force takes either table as it is, and says so: the same --force
  // replaces OUT, which is all a script may have meant.
  o = Chanbase(dir, {"apply", "f", "t.csv", "-o", "out", "--force"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "chanbase: note: t.csv: line 4 is not of f as "
                              "it is now, and --force takes the table as it "
                              "is"))
      << o;
  EXPECT_EQ((Strings{"A", "B", "C"}), NamesIn(dir.File("out")));
  o = Chanbase(dir, {"reorder", "g", "--order", "o.csv", "-o", "out",
                     "--force"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "chanbase: note: o.csv: line 2 is not of g as "
                              "it is now, and --force takes the table as it "
                              "is"))
      << o;
}

// A table exported under one --encoding and applied under another: its
// unchanged names type back as other bytes and rename programs, which a
// spreadsheet's conversion of a name does too, so it is said.
TEST(Apply, NotesANameCellOfAnotherEncoding) {
  const struct {
    const char* exported;
    const char* applied;  // nullptr: the default
  } cases[] = {{"latin-1", nullptr}, {"auto", nullptr}, {"latin-1", "utf-8"},
               {"auto", "latin-1"}};
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", AwkwardNames());
    const Outcome e = Chanbase(
        dir, {"export", "f", "--format", "csv", "--encoding", c.exported});
    WriteFile(dir.File("t.csv"),
              std::vector<uint8_t>(e.out.begin(), e.out.end()));
    Strings args = {"apply", "f", "t.csv", "-n"};
    if (c.applied) args.insert(args.end(), {"--encoding", c.applied});
    Outcome o = Chanbase(dir, args);
    EXPECT_EQ(0, o.status) << c.exported << "\n" << o;
    // Line 2 is the satellite, 3 the transponder, 7 "Caf\xe9 \xff".
    EXPECT_TRUE(Contains(o.err, "chanbase: note: t.csv: line 7: the name as "
                                "export --encoding " +
                                    std::string(c.exported) +
                                    " shows it, saved as other bytes"))
        << c.exported << "\n" << o;
    EXPECT_TRUE(Contains(o.out, "program renamed: \"Caf\\xe9 \\xff\"")) << o;
    // Under the export's own encoding it changes nothing.
    o = Chanbase(dir, {"apply", "f", "t.csv", "-n", "--encoding",
                       c.exported});
    EXPECT_EQ(0, o.status) << o;
    EXPECT_FALSE(Contains(o.err, "note")) << o;
    EXPECT_TRUE(Contains(o.err, " 0 renamed,")) << o;
  }
}

TEST(Apply, RefusesABadRowWithItsLineBeforeAnythingChanges) {
  // The export of SmallDatabase: line 1 the header, 2-4 the satellites,
  // 5-8 the transponders, 9-14 the programs One to Six.
  const struct {
    const char* what;
    int line;  // the line to replace, from 1
    std::string text;
    int status;
    std::string message;
  } cases[] = {
      {"an unknown ID", 10, "prog,1,42,0,1,1,2,0,\"Two\",54 77 6f", 1,
       "t.csv: line 10: no program of f has ID 42"},
      {"a repeated row", 11, "prog,1,1,0,1,1,2,0,\"Two\",54 77 6f", 1,
       "t.csv: line 11: program 1 is repeated: line 10 has it already"},
      {"a name too long", 11,
       "prog,2,2,0,1,2,1,0,\"" + std::string(64, 'x') + "\",", 1,
       "t.csv: line 11: program 2: the new name is 64 bytes long"},
      {"a lone backslash", 11, "prog,2,2,0,1,2,1,0,\"A\\B\",", 1,
       "t.csv: line 11: program 2: the new name has a backslash at character "
       "2 that starts none of"},
      {"a zero byte", 11, "prog,2,2,0,1,2,1,0,\"A\\x00B\",", 1,
       "t.csv: line 11: program 2: the new name holds a zero byte"},
      {"another satellite", 12, "prog,3,3,2,2,3,1,0,\"Four\",46 6f 75 72", 1,
       "t.csv: line 12: program 3: sat is 1 in f, the table says '2'; apply "
       "changes only names and the order"},
      {"bad bytes", 13, "prog,4,4,2,3,4,2,0,\"Five\",4x", 1,
       "t.csv: line 13: name_bytes '4x' is not pairs of hex digits"},
      {"names that disagree", 13, "prog,4,4,2,3,4,2,0,\"Fyve\",46 69 66",
       1, "t.csv: line 13: name \"Fyve\" and name_bytes \"Fif\" disagree"},
      {"an unknown record", 9, "program,0,0,0,0,0,1,0,\"One\",4f 6e 65", 1,
       "t.csv: line 9: the record column says 'program', none of sat"},
      {"no id column", 1, "record,index,ID,name", 1,
       "t.csv: line 1 names no id column or no name column"},
      // Bad CSV is a bad table like any other, told by the line where the
      // quote opened.
      {"an open quote", 14, "prog,5,5,2,3,5,1,0,\"Six,53 69 78", 1,
       "t.csv: line 14: a quoted field is never closed"},
      {"text behind a quote", 12, "prog,3,3,1,2,3,1,0,\"Fo\nur\"x,46", 1,
       "t.csv: line 12: text behind the closing quote of a field"},
      {"a row of commas", 12, std::string(100000, ','), 1,
       "t.csv: line 12: more than 256 cells in one row"},
      // A huge cell is quoted by its start and its length only.
      {"a huge bad cell", 13,
       "prog,4,4,2,3,4,2,0,\"Five\"," + std::string(1 << 20, 'x'), 1,
       "t.csv: line 13: name_bytes '" + std::string(4096, 'x') +
           "... (1048576 bytes)' is not pairs of hex digits"},
      {"a huge name with a control character", 13,
       "prog,4,4,2,3,4,2,0,\"" + std::string(1 << 20, 'x') + "\t\",", 1,
       "t.csv: line 13: program 4: the new name \"" + std::string(4096, 'x') +
           "... (1048577 bytes)\" holds a control character"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    const Outcome e = Chanbase(dir, {"export", "f", "--format", "csv"});
    std::istringstream in(e.out);
    std::string table, line;
    for (int n = 1; std::getline(in, line); ++n)
      table += (n == c.line ? c.text : line) + "\n";
    WriteFile(dir.File("t.csv"), std::vector<uint8_t>(table.begin(), table.end()));
    const std::vector<uint8_t> before = ReadFile(dir.File("f"));
    for (const char* out : {"-o", "--in-place"}) {
      Strings args = {"apply", "f", "t.csv", out};
      if (out[1] == 'o') args.push_back("out");
      const Outcome o = Chanbase(dir, args);
      EXPECT_EQ(c.status, o.status) << c.what << "\n" << o;
      EXPECT_TRUE(Contains(o.err, "chanbase: " + c.message))
          << c.what << "\n" << o.err.substr(0, 300);
      EXPECT_LT(o.err.size(), 20000u) << c.what;
      EXPECT_EQ((Strings{"f", "t.csv"}), dir.Entries()) << c.what;
      EXPECT_EQ(before, ReadFile(dir.File("f"))) << c.what;
    }
  }
}

TEST(Apply, RefusesATableWithoutProgramsThatWouldDeleteThemAll) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const std::string table = "record,index,id,name\nsat,0,0,\n";
  WriteFile(dir.File("t.csv"), std::vector<uint8_t>(table.begin(), table.end()));
  const Outcome o = Chanbase(dir, {"apply", "f", "t.csv", "-o", "out"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "the table names no program")) << o;
  EXPECT_EQ((Strings{"f", "t.csv"}), dir.Entries());

  // A list without programs has nothing to lose: its own export applies.
  DbImage empty;
  empty.SetSat(0, MakeSat(1));
  WriteImage(dir, "e", empty);
  const Outcome e = Chanbase(dir, {"export", "e", "--format", "csv"});
  WriteFile(dir.File("e.csv"), std::vector<uint8_t>(e.out.begin(), e.out.end()));
  const Outcome a = Chanbase(dir, {"apply", "e", "e.csv", "-o", "out"});
  EXPECT_EQ(0, a.status) << a;
  EXPECT_TRUE(Contains(a.out, "Applied e.csv: 0 programs in the table's "
                              "order, 0 renamed, 0 not in the table deleted"))
      << a;
}

}  // namespace
}  // namespace chanbase_cli_test
