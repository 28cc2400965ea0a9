// The subcommands that only read: sample, info, list, tree, export, and
// how every command meets a file it cannot read.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "DbImage.h"
#include "chanbase/Chanbase.h"
#include "Fixture.h"
#include "Run.h"

namespace chanbase_cli_test {
namespace {

using namespace chanbase_test;

// Runs sample once, then lets info and check judge the file by what they read from it. The second
// half turns to the target that already exists: refused without --force and left as it was,
// replaced with it.
TEST(Sample, WritesACleanDatabaseAndNeverOverwritesUnasked) {
  TempDir dir;
  Outcome o = Chanbase(dir, {"sample", "s.db"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "synthetic")) << o;

  o = Chanbase(dir, {"info", "s.db"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, ": match\n")) << o;
  EXPECT_TRUE(Contains(o.out, "01 00: long program layout")) << o;
  EXPECT_TRUE(Contains(o.out, "satellites    3 used of 200")) << o;
  EXPECT_TRUE(Contains(o.out, "transponders  5 used of 3000")) << o;
  EXPECT_TRUE(Contains(o.out,
                       "programs      12 used of 4000: 8 of service "
                       "type 1, 4 of service type 2, 0 of other"))
      << o;
  EXPECT_EQ(0, Chanbase(dir, {"check", "s.db"}).status);

  // These bytes are the yardstick for the forced write below, so the test also requires that two
  // runs of sample give identical files whatever the target is called.
  const std::vector<uint8_t> before = ReadFile(dir.File("s.db"));
  ASSERT_TRUE(WriteFile(dir.File("other"), {1, 2, 3}));
  o = Chanbase(dir, {"sample", "other"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "--force")) << o;
  // A refusal must come before the target is opened for writing; a truncated or half-written file
  // would fail here even though the exit status is right.
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), ReadFile(dir.File("other")));
  ASSERT_EQ(0, Chanbase(dir, {"sample", "other", "--force"}).status);
  EXPECT_EQ(before, ReadFile(dir.File("other")));
  // The full listing is compared, so a temporary file left behind by the refused or the forced run
  // would fail the test.
  EXPECT_EQ((std::vector<std::string>{"other", "s.db"}), dir.Entries());
}

#ifndef _WIN32
// The sample is saved as the library saves: nothing planted at a name
// beside the target is opened, and runs at once do not collide.
TEST(Sample, WritesThroughTheLibrarysAtomicSave) {
#ifdef _WIN32
  GTEST_SKIP() << "links need privileges on Windows";
#else
  TempDir dir;
  ASSERT_EQ(0, Chanbase(dir, {"sample", "want"}).status);
  const std::vector<uint8_t> want = ReadFile(dir.File("want"));
  const std::vector<uint8_t> victim = {'v', 'i', 'c', 't', 'i', 'm'};
  ASSERT_TRUE(WriteFile(dir.File("victim"), victim));
  // Both links lead to the victim file. A save that opened either name for writing would follow
  // the link and change the victim instead of a file of its own.
  for (const char* planted : {"s.db.tmp-sample", "s.db.tmp"}) {
    ASSERT_EQ(0, symlink(dir.File("victim").c_str(), dir.File(planted).c_str()));
  }
  Outcome o = Chanbase(dir, {"sample", "s.db"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ(victim, ReadFile(dir.File("victim")));
  EXPECT_EQ(want, ReadFile(dir.File("s.db")));

  // All six runs are started before the first is waited for, so that they can overlap. Each has
  // --force because another run may already have created both.db by the time it looks.
  std::vector<Running> runs;
  for (int i = 0; i < 6; ++i)
    runs.push_back(Start(dir, {"sample", "both.db", "--force"}));
  for (const Running& r : runs) {
    o = Finish(r);
    EXPECT_EQ(0, o.status) << o;
  }
  // Each run writes the same bytes, so whichever replaces the file last, the result must equal one
  // whole sample, never a mix or a part of one.
  EXPECT_EQ(want, ReadFile(dir.File("both.db")));
  // The planted links must still be there under their names, and no temporary file of the seven
  // saves may remain beside them.
  EXPECT_EQ((std::vector<std::string>{"both.db", "s.db", "s.db.tmp",
                                      "s.db.tmp-sample", "victim", "want"}),
            dir.Entries());
#endif
}
#endif  // !_WIN32

TEST(Info, TellsTheProgramLayoutByTheFirstTrailerByte) {
  struct Case {
    std::vector<uint8_t> trailer;
    const char* expected;
  };
  // A missing trailer or a first byte of 00 means the short layout, and the nonzero first bytes 01
  // and 07 mean the long one. The trailer 00 01 shows that the second byte has no say.
  const Case cases[] = {
      {{}, "trailer       none: short program layout"},
      {{0x00}, "trailer       00: short program layout"},
      {{0x00, 0x01}, "trailer       00 01: short program layout"},
      {{0x07}, "trailer       07: long program layout"},
      {{0x01, 0x00, 0xAA, 0xBB}, "trailer       01 00: long program layout"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    DbImage db = SmallDatabase();
    db.SetTrailer(c.trailer);
    WriteImage(dir, "f", db);
    const Outcome o = Chanbase(dir, {"info", "f"});
    EXPECT_EQ(0, o.status) << o;
    EXPECT_TRUE(Contains(o.out, c.expected)) << o;
    // The note counts what follows the first two trailer bytes: 01 00 AA BB leaves 4 - 2 = 2. The
    // other trailers have two bytes at most, so for them the note must be absent.
    EXPECT_EQ(c.trailer.size() > 2, Contains(o.out, "2 more bytes")) << o;
  }
}

TEST(Info, CountsProgramsByServiceType) {
  TempDir dir;
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetTP(0, MakeTP(0, 2));
  // Types 0 and 3 both fall under "other", which gives 2 of type 1, 1 of type 2 and 2 others, 5 in
  // all.
  const uint8_t types[] = {1, 2, 0, 3, 1};
  for (int i = 0; i < 5; ++i)
    db.SetProg(i, MakeProg("P", 0, 0, types[i], static_cast<uint16_t>(i), 3));
  WriteImage(dir, "f", db);
  const Outcome o = Chanbase(dir, {"info", "f"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out,
                       "5 used of 4000: 2 of service type 1, 1 of "
                       "service type 2, 2 of other types"))
      << o;
}

TEST(Info, ShowsTheHeaderOfAFileTheLibraryRefuses) {
  TempDir dir;
  std::vector<uint8_t> bytes = SmallDatabase().Bytes();
  // XOR with 0xFF changes the byte whatever it held, while the length stays right, so the refusal
  // comes from the checksum and not from the size.
  bytes[0] ^= 0xFF;
  ASSERT_TRUE(WriteFile(dir.File("f"), bytes));
  const Outcome o = Chanbase(dir, {"info", "f"});
  EXPECT_EQ(1, o.status) << o;
  // The header report still goes to stdout and the reason for the refusal to stderr, but the
  // record counts must not follow, since they would come from data that failed its checksum.
  EXPECT_TRUE(Contains(o.out, ": MISMATCH")) << o;
  EXPECT_TRUE(Contains(o.err,
                       "checksum mismatch: the file is damaged or not "
                       "a channel database"))
      << o;
  EXPECT_FALSE(Contains(o.out, "satellites")) << o;
}

TEST(AnyCommand, ExplainsAFileItCannotRead) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.File("short"), {1, 2, 3}));
  // "@" marks where the file name goes. A command given as a single word has no "@" and gets one
  // appended in the loop, so a new entry with options must place its own.
  const std::vector<std::vector<std::string>> commands = {
      {"info"},
      {"list", "@", "progs"},
      {"tree"},
      {"check"},
      {"export", "@", "--format", "json"},
      {"sort", "@", "--by", "name", "-o", "out"},
      {"delete", "@", "--prog", "0", "-o", "out"},
      {"move", "@", "--prog", "0", "--to-index", "1", "-o", "out"},
      {"rename", "@", "--prog", "0", "X", "-o", "out"}};
  for (const auto& command : commands) {
    for (const char* file : {"missing", "short"}) {
      // The arguments are copied for each run because "@" is replaced in place; the table has to
      // keep its marker for the second file.
      std::vector<std::string> args = command;
      if (args.size() == 1) args.push_back("@");
      for (std::string& a : args)
        if (a == "@") a = file;
      const Outcome o = Chanbase(dir, args);
      const bool missing = std::strcmp(file, "missing") == 0;
      if (missing) {
        EXPECT_EQ(2, o.status) << args[0] << "\n" << o;
        EXPECT_TRUE(Contains(o.err, "No such file or directory")) << o;
      } else {
        // For the short file the exact status is left open and only success is ruled out, while a
        // missing file must give 2 from every command listed.
        EXPECT_NE(0, o.status) << args[0] << "\n" << o;
        EXPECT_TRUE(Contains(o.err, "shorter than the 781734 bytes") ||
                    Contains(o.out, "shorter than the 781734 bytes"))
            << args[0] << "\n"
            << o;
      }
      // check reports a damaged file as its finding, on stdout.
      if (missing || args[0] != "check") {
        EXPECT_TRUE(Contains(o.err, "chanbase: ")) << o;
      }
    }
  }
  // Four of the commands name "out" as their output. None may create it when the input cannot be
  // read.
  EXPECT_EQ((std::vector<std::string>{"short"}), dir.Entries());
}

// Names that a terminal would act on, and records on missing owners.
DbImage Awkward() {
  // The list, tree and export tests spell out this database in their expected text, so a change
  // here means changing them too. Slots are left empty on purpose: satellite 2 is the second used
  // one and transponder 5 the third, which keeps an ID apart from a position.
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetSat(2, MakeSat(2));
  db.SetTP(0, MakeTP(0, 3));
  db.SetTP(1, MakeTP(2, 4));
  db.SetTP(5, MakeTP(9, 5));  // satellite 9 is no used satellite
  db.SetProg(0, MakeProg("Plain", 0, 0, 1, 0, 6));
  // Nine bytes that need care in one name: an escape sequence that clears a terminal, two double
  // quotes, a backslash and a byte above 0x7f.
  db.SetProg(1, MakeProg("\x1b[2J\"q\"\\\xff", 2, 1, 2, 1, 7));
  ProgNodeParam flagged = MakeProg("Flag", 2, 1, 1, 2, 8);
  // Bit 0 is set beside bit 6, so the flags value is 0x41 and a reader that showed the whole byte
  // as the bit6 column would be caught.
  flagged.ProgFlags = 0x40 | 0x01;
  db.SetProg(2, flagged);
  db.SetProg(3, MakeProg("Stray", 0, 1, 1, 3, 9));  // tp 1 is satellite 2's
  db.SetProg(4, MakeProg("Orphan", 9, 5, 1, 4, 10));
  return db;
}

TEST(List, ShowsTheInterpretedFieldsWithNamesEscaped) {
  TempDir dir;
  WriteImage(dir, "f", Awkward());
  Outcome o = Chanbase(dir, {"list", "f", "progs"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ(
      "index  id  number  sat  tp  type  bit6  name\n"
      "    0   0       0    0   0     1     0  Plain\n"
      "    1   1       1    2   1     2     0  \\x1b[2J\\\"q\\\"\\\\\\xff\n"
      "    2   2       2    2   1     1     1  Flag\n"
      "    3   3       3    0   1     1     0  Stray\n"
      "    4   4       4    9   5     1     0  Orphan\n",
      o.out);

  // Programs are counted by their own satellite field: satellite 0 gets Plain and Stray, satellite
  // 2 the escaped name and Flag. Orphan names satellite 9 and is counted in neither row.
  o = Chanbase(dir, {"list", "f", "sats"});
  EXPECT_EQ(
      "index  id  transponders  programs\n"
      "    0   0             1         2\n"
      "    1   2             1         2\n",
      o.out)
      << o;
  o = Chanbase(dir, {"list", "f", "tps", "--sat", "2"});
  // The count here goes by transponder ID alone, so Stray is included and makes 3, although it
  // names satellite 0. The tree shows 2 for the same transponder.
  EXPECT_EQ("index  id  sat  programs\n    1   1    2         3\n", o.out) << o;
  o = Chanbase(dir, {"list", "f", "progs", "--sat", "2", "--tp", "1"});
  EXPECT_EQ(0, o.status) << o;
  // Stray is on transponder 1 but on satellite 0, so it drops out only if both filters must hold
  // at once.
  EXPECT_TRUE(Contains(o.out, "Flag") && !Contains(o.out, "Stray") &&
              !Contains(o.out, "Plain"))
      << o;

  // A name's trailing spaces are its own, as in tree and export: only the
  // padding of an empty last cell goes.
  DbImage spaced;
  spaced.SetSat(0, MakeSat(1));
  spaced.SetTP(0, MakeTP(0, 2));
  spaced.SetProg(0, MakeProg("Trail  ", 0, 0, 1, 0, 3));
  spaced.SetProg(1, MakeProg("", 0, 0, 1, 1, 4));
  WriteImage(dir, "spaced", spaced);
  o = Chanbase(dir, {"list", "spaced", "progs"});
  EXPECT_EQ(
      "index  id  number  sat  tp  type  bit6  name\n"
      "    0   0       0    0   0     1     0  Trail  \n"
      "    1   1       1    0   0     1     0\n",
      o.out)
      << o;
}

TEST(List, RefusesFiltersThatNameNoUsedRecord) {
  TempDir dir;
  WriteImage(dir, "f", Awkward());
  // A well-formed ID that no used record has exits with 1, text that is no ID with 2. IDs 1 and 2
  // are gaps between used slots. 256 cut to eight bits would become 0, a used satellite, so the
  // check has to be made on the full value.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--sat", "1"}, 1, "no satellite has ID 1"},
      {{"--sat", "256"}, 1, "no satellite has ID 256"},
      {{"--tp", "2"}, 1, "no transponder has ID 2"},
      {{"--sat", "x1"}, 2, "bad satellite ID 'x1'"},
      {{"--sat", "-1"}, 2, "bad satellite ID '-1'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"list", "f", "progs"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = Chanbase(dir, args);
    EXPECT_EQ(c.status, o.status) << o;
    EXPECT_TRUE(Contains(o.err, c.message)) << o;
    // Not even the column headings may be printed, so that a script reading stdout does not take a
    // refused filter for an empty result.
    EXPECT_EQ("", o.out);
  }
}

TEST(Tree, NestsProgramsUnderTheirTransponderAndShowsStrays) {
  TempDir dir;
  WriteImage(dir, "f", Awkward());
  const Outcome o = Chanbase(dir, {"tree", "f"});
  ASSERT_EQ(0, o.status) << o;
  // A program nests under a transponder only if both its satellite and its transponder match.
  // Satellite 0 counts 2 programs, one nested and one stray, while its transponder counts 1.
  // Records whose satellite is unused come last, with the IDs they claim in brackets, so that
  // nothing in the file goes unshown.
  EXPECT_EQ(
      "satellite 0: 1 transponder, 2 programs\n"
      "  transponder 0: 1 program\n"
      "    program 0  \"Plain\"  type 1\n"
      "  on no transponder of this satellite:\n"
      "    program 3  \"Stray\"  type 1  (transponder 1)\n"
      "satellite 2: 1 transponder, 2 programs\n"
      "  transponder 1: 2 programs\n"
      "    program 1  \"\\x1b[2J\\\"q\\\"\\\\\\xff\"  type 2\n"
      "    program 2  \"Flag\"  type 1  bit6\n"
      "on no used satellite:\n"
      "  transponder 5  (satellite 9)\n"
      "  program 4  \"Orphan\"  type 1  (satellite 9, transponder 5)\n",
      o.out);
}

TEST(Export, JsonCarriesTheDecodedFieldsAndTheFileBytes) {
  TempDir dir;
  const DbImage db = Awkward();
  WriteImage(dir, "f", db);
  const Outcome o = Chanbase(dir, {"export", "f", "--format", "json"});
  ASSERT_EQ(0, o.status) << o;
  const nlohmann::json doc = nlohmann::json::parse(o.out);
  const std::vector<uint8_t> file = db.Bytes();
  // Gives two lowercase digits per byte without separators, the form of the "bytes" fields; the
  // buffer holds the two digits and the terminating null.
  auto hex = [](const uint8_t* p, std::size_t n) {
    std::string s;
    char buf[3];
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(buf, sizeof buf, "%02x", p[i]);
      s += buf;
    }
    return s;
  };

  ASSERT_EQ(2u, doc["satellites"].size());
  EXPECT_EQ(2, doc["satellites"][1]["id"]);
  // The array holds used records only, so element 1 is the satellite in slot 2. The expected bytes
  // are taken from the file image by slot, the export's by position; transponder 5 at element 2
  // works the same way.
  EXPECT_EQ(hex(SlotIn(file, LIST_SAT, 2), 84), doc["satellites"][1]["bytes"]);
  ASSERT_EQ(3u, doc["transponders"].size());
  EXPECT_EQ(9, doc["transponders"][2]["sat"]);
  EXPECT_EQ(hex(SlotIn(file, LIST_TP, 5), 36), doc["transponders"][2]["bytes"]);
  ASSERT_EQ(5u, doc["programs"].size());
  const nlohmann::json& p = doc["programs"][1];
  // Parsing has already removed JSON's own escaping, so what is left must be the same escaped text
  // that list prints.
  EXPECT_EQ("\\x1b[2J\\\"q\\\"\\\\\\xff", p["name"]);
  EXPECT_EQ(2, p["sat"]);
  EXPECT_EQ(1, p["tp"]);
  EXPECT_EQ(2, p["service_type"]);
  EXPECT_EQ(hex(SlotIn(file, LIST_PROG, 1), 164), p["bytes"]);
  EXPECT_EQ(true, doc["programs"][2]["flag_bit6"]);
  EXPECT_EQ(0x41, doc["programs"][2]["flags"]);
  EXPECT_EQ(true, doc["file"]["checksum"]["match"]);
  EXPECT_EQ("short", doc["file"]["program_layout"]);
}

TEST(Export, CsvHasOneRowPerUsedRecordAndQuotesNames) {
  TempDir dir;
  WriteImage(dir, "f", Awkward());
  const Outcome o = Chanbase(dir, {"export", "f", "--format", "csv"});
  ASSERT_EQ(0, o.status) << o;
  // A result of 0 from find means the output starts with this text. Cells that do not apply to a
  // record stay empty but keep their commas, so every row has the ten columns of the heading.
  EXPECT_EQ(0u, o.out.find("record,index,id,sat,tp,number,service_type,"
                           "flag_bit6,name,name_bytes\n"
                           "sat,0,0,,,,,,,\n"
                           "sat,1,2,,,,,,,\n"
                           "tp,0,0,0,,,,,,\n"))
      << o;
  // Quotes doubled, never backslash-escaped; the exact bytes beside.
  EXPECT_TRUE(Contains(o.out,
                       "prog,1,1,2,1,1,2,0,\"\\x1b[2J\"\"q\"\"\\\\\\xff\","
                       "1b 5b 32 4a 22 71 22 5c ff\n"))
      << o;
  EXPECT_TRUE(Contains(o.out, "prog,2,2,2,1,2,1,1,\"Flag\",46 6c 61 67\n"))
      << o;
  int lines = 0;
  for (char c : o.out) lines += c == '\n';
  // One heading, 2 satellites, 3 transponders and 5 programs make 11 lines; records on missing
  // owners are exported as well.
  EXPECT_EQ(1 + 2 + 3 + 5, lines);
}

TEST(Export, CsvKeepsNamesFromBeingRunAsFormulas) {
  // A ' is put in front when the first character after any leading ' is one of = + - @. So 'Quoted
  // stays as it is, ''-x gains a third mark, and A=B is untouched because its = is not at the
  // start. A tab is escaped first and the cell then begins with a backslash.
  const struct {
    const char* name;
    const char* cell;
  } cases[] = {{"=1+2", "\"'=1+2\""},
               {"+49 TV", "\"'+49 TV\""},
               {"-Minus", "\"'-Minus\""},
               {"@Home", "\"'@Home\""},
               {"'Quoted", "\"'Quoted\""},
               // One more ' for a name that looks guarded already, so
               // that "'=x" and "=x" export as two cells.
               {"'=x", "\"''=x\""},
               {"''-x", "\"'''-x\""},
               {"A=B", "\"A=B\""},
               {"\tTab", "\"\\x09Tab\""}};
  for (const auto& c : cases) {
    DbImage db;
    db.SetSat(0, MakeSat(1));
    db.SetTP(0, MakeTP(0, 2));
    db.SetProg(0, MakeProg(c.name, 0, 0, 1, 0, 3));
    TempDir dir;
    WriteImage(dir, "f", db);
    const Outcome o = Chanbase(dir, {"export", "f", "--format", "csv"});
    // The commas on both sides make this match the whole cell, so an extra or missing mark cannot
    // slip through as part of a longer one.
    EXPECT_TRUE(Contains(o.out, std::string(",") + c.cell + ",")) << o;
  }
}

TEST(AnyCommand, AWrongCommandLineSaysWhatIsWrongAndExits2) {
  TempDir dir;
  // No file "f" exists in the directory. A missing file also exits with 2, so it is the message
  // that shows the command line was checked before any file was opened.
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{}, "chanbase: no command given (see: chanbase --help)\n"},
      {{"lsit", "f"},
       "chanbase: 'lsit' is no command of chanbase (see: chanbase --help)\n"},
      {{"-x"}, "chanbase: unknown option -x (see: chanbase --help)\n"},
      {{"sort", "f", "--by", "nme"},
       "chanbase: --by: nme is not one of: id, name, tp, sat, flag\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = Chanbase(dir, c.args);
    EXPECT_EQ(2, o.status) << o;
    // The message must open stderr; whatever follows it is not checked.
    EXPECT_EQ(0u, o.err.find(c.said)) << o;
    EXPECT_EQ("", o.out);
  }
  const Outcome v = Chanbase(dir, {"--version"});
  EXPECT_EQ(0, v.status) << v;
  // Built from the library's version macros, so a new version number needs no change here, and
  // compared whole, so nothing else may be printed.
  EXPECT_EQ("chanbase " + std::to_string(CHANBASE_VERSION_MAJOR) + "." +
                std::to_string(CHANBASE_VERSION_MINOR) + "." +
                std::to_string(CHANBASE_VERSION_PATCH) + "\n",
            v.out);
}

TEST(AnyCommand, HelpPointsToTheCommandsAndTheEditorOnlyFromTheMainHelp) {
  TempDir dir;
  // The same strings are looked for in the main help and ruled out in the others. If the wording
  // changes, the main check fails first, so the negative checks cannot pass merely because the
  // text is out of date.
  const std::string pointer = "Run 'chanbase COMMAND --help' for each command.";
  const std::string editor = "chanbase-editor.html (the command chanbase-editor opens it)";
  const Outcome main = Chanbase(dir, {"--help"});
  EXPECT_EQ(0, main.status) << main;
  EXPECT_TRUE(Contains(main.out, pointer)) << main;
  EXPECT_TRUE(Contains(main.out, editor)) << main;
  for (const char* command : {"info", "list", "sort"}) {
    const Outcome o = Chanbase(dir, {command, "--help"});
    EXPECT_EQ(0, o.status) << o;
    EXPECT_FALSE(Contains(o.out, pointer)) << o;
    EXPECT_FALSE(Contains(o.out, editor)) << o;
    EXPECT_TRUE(Contains(o.out, "Exit status: 0 success")) << o;
  }
}

}  // namespace
}  // namespace chanbase_cli_test
