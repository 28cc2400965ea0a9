// diff, and the dry run and the backup that every editing command takes:
// records matched by their bytes whatever their node IDs, a dry run that
// reports exactly what diff says of the file the edit writes, and an
// original that is kept once.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fixture.h"
#include "Run.h"

namespace chanbase_cli_test {
namespace {

using namespace chanbase_test;
using Strings = std::vector<std::string>;

// Builds small databases from lists of rows, runs chanbase on them and compares what it prints and
// which files it leaves. A test changes a copy of SmallPrograms(), and Build() turns the rows into
// an image: a row's position becomes its slot, while number is stored in the record and may differ
// from it. The diff tests mostly compare whole outputs. The dry-run tests then use diff as their
// measure, running the same edit once with -n and once for real. The backup tests compare the kept
// file byte by byte with what was there before the edit.
struct P {
  std::string name;
  uint8_t sat;
  uint16_t tp;
  uint8_t type;
  uint16_t number;
  uint8_t seed;
};

// SmallDatabase's records, as a list to change before it is built.
std::vector<P> SmallPrograms() {
  // A row's satellite must be the one Build() gives its transponder: 0 and 1 stand on satellite 0,
  // 2 on satellite 1 and 3 on satellite 2.
  return {{"One", 0, 0, 1, 0, 30},  {"Two", 0, 1, 2, 1, 31},
          {"Three", 0, 1, 1, 2, 32}, {"Four", 1, 2, 1, 3, 33},
          {"Five", 2, 3, 2, 4, 34},  {"Six", 2, 3, 1, 5, 35}};
}

// With fewer than three satellites the transponders of the missing ones are left out too, but the
// programs are not; the caller has to drop those rows itself. touch, if given, changes a record
// just before it is stored.
DbImage Build(const std::vector<P>& progs, int sats = 3,
              const std::function<void(ProgNodeParam&, int)>& touch = {}) {
  DbImage db;
  for (int s = 0; s < sats; ++s)
    db.SetSat(s, MakeSat(static_cast<uint8_t>(10 + s)));
  const uint8_t tpSat[] = {0, 0, 1, 2};
  for (int t = 0; t < 4; ++t)
    if (tpSat[t] < sats)
      db.SetTP(t, MakeTP(tpSat[t], static_cast<uint8_t>(20 + t)));
  for (std::size_t i = 0; i < progs.size(); ++i) {
    const P& p = progs[i];
    ProgNodeParam r =
        MakeProg(p.name.c_str(), p.sat, p.tp, p.type, p.number, p.seed);
    if (touch) touch(r, static_cast<int>(i));
    db.SetProg(static_cast<int>(i), r);
  }
  return db;
}

TEST(Diff, MatchesRecordsByTheirBytesAndTellsWhatChanged) {
  std::vector<P> renumbered = SmallPrograms();
  // Gives 100 down to 95, so the numbers stay distinct but run against the list order, and diff
  // must still find nothing.
  for (P& p : renumbered) p.number = static_cast<uint16_t>(100 - p.number);
  std::vector<P> renamed = SmallPrograms();
  renamed[2].name = "Drei";
  std::vector<P> less = SmallPrograms();
  // Five and Six move up from indexes 4 and 5 to 3 and 4, and the expected output has no line for
  // that: closing a gap is no move.
  less.erase(less.begin() + 3);
  std::vector<P> more = SmallPrograms();
  more.push_back({"Seven", 1, 2, 1, 6, 36});
  std::vector<P> swapped = SmallPrograms();
  // The numbers travel with the rows, so the IDs stay 3 and 0 while the indexes change.
  std::swap(swapped[0], swapped[3]);
  std::vector<P> sat2Gone = SmallPrograms();
  // Keeps One to Four. Five and Six are the programs on satellite 2, which Build() is told to
  // leave out below.
  sat2Gone.resize(4);

  const struct {
    const char* what;
    DbImage b;
    int status;
    std::string out;
  } cases[] = {
      {"the same file", Build(SmallPrograms()), 0, ""},
      // Node IDs come from program numbers; a save renumbers them all.
      {"other program numbers", Build(renumbered), 0, ""},
      {"a rename", Build(renamed), 1,
       "program renamed: \"Three\" -> \"Drei\" index 2 (id 2)\n"},
      {"a removal", Build(less), 1,
       "program removed: \"Four\" index 3 (id 3)\n"},
      {"an addition", Build(more), 1,
       "program added: \"Seven\" index 6 (id 6)\n"},
      {"a swap", Build(swapped), 1,
       "program moved: \"Four\" index 3 -> 0 (id 3 -> 3)\n"
       "program moved: \"One\" index 0 -> 3 (id 0 -> 0)\n"},
      {"other flag bits", Build(SmallPrograms(), 3,
                                [](ProgNodeParam& r, int i) {
                                  // Flips bits 0 and 6 of one byte; diff names the byte's offset
                                  // once, not the bits.
                                  if (i == 5) r.ProgFlags ^= 0x41;
                                }),
       1, "program changed: \"Six\" index 5 (id 5), bytes 81\n"},
      {"bytes behind the name's NUL",
       Build(SmallPrograms(), 3,
             [](ProgNodeParam& r, int i) {
               // The name ends at byte 3, so byte 10 is invisible to a reader of the name. The
               // program counts as changed, not as renamed.
               if (i == 1) r.Name[10] ^= 1;
             }),
       1, "program changed: \"Two\" index 1 (id 1), bytes 10\n"},
      {"a satellite with its records", Build(sat2Gone, 2), 1,
       "satellite removed: index 2 (id 2)\n"
       "transponder removed: index 3 (id 3)\n"
       "program removed: \"Five\" index 4 (id 4)\n"
       "program removed: \"Six\" index 5 (id 5)\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "a", Build(SmallPrograms()));
    WriteImage(dir, "b", c.b);
    const Outcome o = Chanbase(dir, {"diff", "a", "b"});
    EXPECT_EQ(c.status, o.status) << c.what << "\n" << o;
    EXPECT_EQ(c.out, o.out) << c.what;
    EXPECT_EQ("", o.err) << c.what;
  }

  // Three at index 2 stays there while the others swap halves around it:
  // it is no move, though it is in neither run of those that kept their
  // order.
  const std::vector<P> small = SmallPrograms();
  // In old indexes this is 3 4 2 0 1 5. The longest runs that kept their order are 3 4 5 and 0 1
  // 5, and index 2 fits into neither, so a diff that went by such runs alone would report Three as
  // moved.
  const std::vector<P> around = {small[3], small[4], small[2],
                                 small[0], small[1], small[5]};
  TempDir dir;
  WriteImage(dir, "a", Build(small));
  WriteImage(dir, "b", Build(around));
  const Outcome o = Chanbase(dir, {"diff", "a", "b"});
  EXPECT_EQ(1, o.status) << o;
  // Either pair may be the one that is said to have moved, so the lines are not compared in full.
  EXPECT_TRUE(Contains(o.out, " moved: ")) << o;
  EXPECT_FALSE(Contains(o.out, "\"Three\"")) << o;
}

TEST(Diff, ExitsWithTwoWhenAFileCannotBeRead) {
  TempDir dir;
  WriteImage(dir, "a", SmallDatabase());
  std::vector<uint8_t> bad = SmallDatabase().Bytes();
  bad[100] ^= 1;  // the checksum no longer matches
  WriteFile(dir.File("bad"), bad);
  for (const Strings& args : {Strings{"diff", "a", "missing"},
                              Strings{"diff", "missing", "a"},
                              Strings{"diff", "a", "bad"}}) {
    const Outcome o = Chanbase(dir, args);
    EXPECT_EQ(2, o.status) << o;
    EXPECT_EQ("", o.out);
    EXPECT_TRUE(Contains(o.err, "chanbase: cannot ")) << o;
  }
}

// Two programs named alike on one transponder, for delete --duplicates.
DbImage WithDuplicates() {
  std::vector<P> progs = SmallPrograms();
  // Name, satellite, transponder and service type repeat those of index 2; number and seed differ,
  // so a duplicate need not be the same bytes.
  progs.push_back({"Three", 0, 1, 1, 6, 36});
  return Build(progs);
}

TEST(DryRun, ReportsWhatDiffSaysOfTheFileTheEditWrites) {
  const Strings edits[] = {
      {"sort", "f", "--by", "name"},
      {"sort", "f", "--by", "name", "--sat", "0"},
      {"delete", "f", "--sat", "2"},
      {"delete", "f", "--tp", "1"},
      {"delete", "f", "--prog", "0", "5"},
      {"delete", "f", "--type", "2"},
      {"delete", "f", "--name", "T*"},
      {"delete", "f", "--duplicates"},
      {"move", "f", "--prog", "5", "--to-index", "0"},
      {"rename", "f", "--prog", "3", "Vier"},
  };
  for (const Strings& edit : edits) {
    for (const char* flag : {"-n", "--dry-run"}) {
      TempDir dir;
      WriteImage(dir, "f", WithDuplicates());
      const std::vector<uint8_t> before = ReadFile(dir.File("f"));
      Strings args = edit;
      args.push_back(flag);
      const Outcome dry = Chanbase(dir, args);
      EXPECT_EQ(0, dry.status) << dry;
      EXPECT_TRUE(Contains(dry.err, "; nothing was written")) << dry;
      EXPECT_EQ(Strings{"f"}, dir.Entries()) << dry;
      EXPECT_EQ(before, ReadFile(dir.File("f")));

      // With an output named, or in place, it still writes nothing.
      Strings inPlace = args;
      inPlace.push_back("--in-place");
      // The dry run wins over --in-place: same report, same bytes in f.
      EXPECT_EQ(dry.out, Chanbase(dir, inPlace).out);
      EXPECT_EQ(before, ReadFile(dir.File("f")));

      // Starts again from the plain edit, so the dry-run flag is gone and this run does write.
      args = edit;
      args.insert(args.end(), {"-o", "out"});
      ASSERT_EQ(0, Chanbase(dir, args).status);
      const Outcome diff = Chanbase(dir, {"diff", "f", "out"});
      EXPECT_EQ(diff.out, dry.out) << edit[0] << " " << edit[2];
      EXPECT_EQ(dry.out.empty() ? 0 : 1, diff.status);
      // An edit that changed nothing would pass the comparison above with two empty outputs, so
      // each must report something.
      EXPECT_FALSE(dry.out.empty()) << edit[0] << " " << edit[2];
    }
  }
}

TEST(DryRun, AlsoOfTheEditsThatReadAnotherFile) {
  const Strings edits[] = {
      {"reorder", "f", "--like", "ref"},
      {"reorder", "f", "--order", "t.csv"},
      {"apply", "f", "t.csv"},
      {"copy", "f", "--from", "ref", "--prog", "0", "3"},
      {"edit", "f", "--script", "s.txt"},
  };
  for (const Strings& edit : edits) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    // A sorted copy of f, which gives reorder --like another order and copy a file to take
    // programs from.
    ASSERT_EQ(0, Chanbase(dir, {"sort", "f", "--by", "name", "-o", "ref"})
                     .status);
    // The export of f without its second program's row.
    std::string table = Chanbase(dir, {"export", "f", "--format", "csv"}).out;
    // The search starts from the newline before the row, and the erase takes that newline but
    // leaves the one that ends the row, so the lines around it stay apart. If no such row existed,
    // erase would throw.
    const std::size_t two = table.find("\nprog,1,");
    table.erase(two, table.find('\n', two + 1) - two);
    WriteFile(dir.File("t.csv"),
              std::vector<uint8_t>(table.begin(), table.end()));
    const std::string script = "delete --prog 2\nrename --prog 4 Funf\n";
    WriteFile(dir.File("s.txt"),
              std::vector<uint8_t>(script.begin(), script.end()));
    const Strings files = dir.Entries();

    Strings args = edit;
    args.push_back("-n");
    const Outcome dry = Chanbase(dir, args);
    EXPECT_EQ(0, dry.status) << dry;
    EXPECT_EQ(files, dir.Entries()) << edit[0];
    args = edit;
    args.insert(args.end(), {"-o", "out"});
    ASSERT_EQ(0, Chanbase(dir, args).status) << edit[0];
    const Outcome diff = Chanbase(dir, {"diff", "f", "out"});
    // Status 1 proves that the edit changed something, so the two reports cannot agree by being
    // empty.
    EXPECT_EQ(1, diff.status) << edit[0];
    EXPECT_EQ(diff.out, dry.out) << edit[0] << " " << edit[2];
  }
}

TEST(DryRun, RefusesWhatTheEditRefuses) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const Outcome o = Chanbase(dir, {"delete", "f", "--prog", "42", "-n"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_EQ("", o.out);
  EXPECT_TRUE(Contains(o.err, "no program has ID 42")) << o;
}

TEST(Backup, KeepsTheOriginalOnceBesideTheFile) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const std::vector<uint8_t> original = ReadFile(dir.File("f"));
  Outcome o = Chanbase(
      dir, {"rename", "f", "--prog", "0", "Eins", "--in-place", "--backup"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "kept the original as f.bak")) << o;
  EXPECT_EQ(original, ReadFile(dir.File("f.bak")));
  // Shows that the edit did change f; otherwise a copy made too late would also match.
  EXPECT_NE(original, ReadFile(dir.File("f")));

  // A later edit keeps the first backup: the original, not the last state.
  o = Chanbase(dir,
               {"rename", "f", "--prog", "1", "Zwei", "--in-place", "--backup"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "f.bak exists and is kept as it is")) << o;
  EXPECT_EQ(original, ReadFile(dir.File("f.bak")));
  EXPECT_EQ(1, Chanbase(dir, {"diff", "f.bak", "f"}).status);

  // The suffix .orig has no file yet, so this backup holds f as it stands now, with both renames
  // in it, and not the first original.
  const std::vector<uint8_t> second = ReadFile(dir.File("f"));
  o = Chanbase(dir, {"delete", "f", "--prog", "2", "--in-place",
                     "--backup=.orig"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ(second, ReadFile(dir.File("f.orig")));
  EXPECT_EQ((Strings{"f", "f.bak", "f.orig"}), dir.Entries());
}

TEST(Backup, IsMadeOnlyForAnEditThatSavesInPlaceUnderASoundName) {
  // Status 2 is for a command line that is refused, 1 for a program that is not there, 0 for a dry
  // run; none of them may leave a backup or touch f.
  const struct {
    Strings args;
    int status;
    const char* message;
  } cases[] = {
      {{"delete", "f", "--prog", "1", "-o", "out", "--backup"},
       2,
       "--backup keeps FILE before an in-place save"},
      {{"delete", "f", "--prog", "42", "--in-place", "--backup"},
       1,
       "no program has ID 42"},
      {{"delete", "f", "--prog", "1", "--in-place", "--backup", "-n"},
       0,
       "nothing was written"},
      // Names the tool itself removes, and none at all.
      {{"delete", "f", "--prog", "1", "--in-place", "--backup=.lock"},
       2,
       "--backup=.lock: that is the name of a lock file"},
      {{"delete", "f", "--prog", "1", "--in-place",
        "--backup=.tmp-999999-1"},
       2,
       "--backup=.tmp-999999-1: that is the name of a temporary file"},
      {{"delete", "f", "--prog", "1", "--in-place", "--backup="},
       2,
       "--backup=: needs a suffix"},
      {{"delete", "f", "--prog", "1", "--in-place", "--backup=.d/x"},
       2,
       "--backup=.d/x: a suffix holds no directory separator"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", SmallDatabase());
    const std::vector<uint8_t> before = ReadFile(dir.File("f"));
    const Outcome o = Chanbase(dir, c.args);
    EXPECT_EQ(c.status, o.status) << o;
    EXPECT_TRUE(Contains(o.err, c.message)) << o;
    EXPECT_EQ(Strings{"f"}, dir.Entries()) << o;
    EXPECT_EQ(before, ReadFile(dir.File("f")));
  }
}

// A backup is written as a save writes a file: one that fails leaves none,
// and the edit stops; a place that holds anything but a regular file is no
// backup. What is kept has FILE's mode.
TEST(Backup, IsWholeOrNoneAndTheEditWaitsForIt) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const std::vector<uint8_t> before = ReadFile(dir.File("f"));
  const Strings edit = {"delete", "f", "--prog", "1", "--in-place",
                        "--backup"};
  // at() below throws for a kind missing here, so each kind NotRegularFiles() gives needs its
  // message in this map.
  const std::map<std::string, std::string> what = {
      {"a directory", "f.bak is a directory, not a backup; nothing was changed"},
      {"a FIFO", "f.bak is no regular file, not a backup"},
      {"a link to another file", "f.bak is a link, not a backup"}};
  struct Case {
    std::string what;
    void (*make)(const std::string& path);
    RunOptions options;
    std::string message;
  };
  std::vector<Case> cases;
  for (const NotAFile& n : NotRegularFiles())
    cases.push_back({n.what, n.make, {}, what.at(n.what)});
#ifndef _WIN32
  RunOptions limited;
  limited.limits = "ulimit -f 200";  // 100 KiB, far less than the file
  // Nothing is put at f.bak, so here the write of the backup itself has to fail.
  cases.push_back({"a file-size limit", [](const std::string&) {}, limited,
                   "cannot keep the original as f.bak: it passes the "
                   "file-size limit; nothing was written"});
#endif
  for (Case& c : cases) {
    c.make(dir.File("f.bak"));
    // Listed after make has run, so what stands at f.bak is part of the state that must stay.
    const Strings entries = dir.Entries();
    // Opening a FIFO without a writer blocks, so a command that tried to read f.bak would
    // otherwise hang the test.
    c.options.timeoutSeconds = 20;
    const Outcome o = Chanbase(dir, edit, c.options);
    EXPECT_EQ(1, o.status) << c.what << "\n" << o;
    EXPECT_TRUE(Contains(o.err, c.message)) << c.what << "\n" << o;
    EXPECT_EQ("", o.out) << c.what;
    EXPECT_EQ(before, ReadFile(dir.File("f"))) << c.what;
    EXPECT_EQ(entries, dir.Entries()) << c.what;
    // All cases share one directory; the next one needs the place empty.
    RemoveAll(dir.File("f.bak"));
  }

#ifndef _WIN32
  ASSERT_EQ(0, chmod(dir.File("f").c_str(), 0640));
  const Outcome o = Chanbase(dir, edit);
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ(before, ReadFile(dir.File("f.bak")));
  struct stat st;
  ASSERT_EQ(0, stat(dir.File("f.bak").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
#endif
}

}  // namespace
}  // namespace chanbase_cli_test
