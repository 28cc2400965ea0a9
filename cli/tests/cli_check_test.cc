// chanbase check: one line per problem a receiver or the next save would
// meet, and an exit status that tells clean, problems and unreadable apart.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "DbImage.h"
#include "Fixture.h"
#include "Run.h"

namespace chanbase_cli_test {
namespace {

using namespace chanbase_test;

// Each test writes a database file into a temporary directory, runs chanbase check on it and
// compares the exit status and the printed lines: 0 when nothing is wrong, 1 for problems, 2 for a
// path that cannot be read. Damage goes in at one of two stages. Records are changed in the
// DbImage before Bytes() turns it into a file, and raw bytes are changed afterwards, which makes
// the file one the library does not load. PutLE32 serves the second stage; it checks no bounds, so
// at + 3 must lie inside the vector.
void PutLE32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(Check, FindsNothingInACleanFile) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const Outcome o = Chanbase(dir, {"check", "f"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_EQ("f: no problems found\n", o.out);
  EXPECT_EQ("", o.err);
}

#ifndef _WIN32
// A killed save leaves FILE.tmp-PID-N: info and check name what is there
// (check as a note, not a problem). A leftover is what the next save removes, told by its lock: not a file a
// save still holds, nor a directory that only has the name.
TEST(Check, InfoAndCheckNameTheLeftoversOfKilledSaves) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork and POSIX locks";
#else
  TempDir dir;
  WriteImage(dir, "db", SmallDatabase());
  // The number in this name is the test's own process, which is alive. The file still counts as a
  // leftover, because nobody holds a lock on it.
  const std::string dead = "db.tmp-" + std::to_string(getpid()) + "-3";
  const std::string busy = "db.tmp-1-1";
  const std::string named = "db.tmp-1-2";
  // A killed --backup's, which only the next write of db.bak removes.
  const std::string backup = "db.bak.tmp-" + std::to_string(getpid()) + "-4";
  for (const std::string& name :
       {dead, busy, backup, std::string("dbx.tmp-1-1")})
    ASSERT_TRUE(WriteFile(dir.File(name), {'x'}));
  ASSERT_EQ(0, mkdir(dir.File(named).c_str(), 0755));
  // The flock belongs to this open descriptor, so it must stay open until the delete below has
  // run. Closed earlier, busy would look like a leftover and that save would remove it.
  const int held = open(dir.File(busy).c_str(), O_RDONLY);
  ASSERT_EQ(0, flock(held, LOCK_EX));

  Outcome o = Chanbase(dir, {"check", "db"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "note: leftover temporary file " + dead +
                                  " (process " + std::to_string(getpid()) +
                                  "): a save that did not finish; the next "
                                  "save of db removes it"))
      << o;
  EXPECT_TRUE(Contains(o.out, "note: temporary file " + busy +
                                  " (process 1): a save that is still writing"))
      << o;
  EXPECT_TRUE(Contains(o.out, "note: temporary file " + named +
                                  " (process 1): named like a save's"))
      << o;
  EXPECT_TRUE(Contains(o.out, "note: leftover temporary file " + backup +
                                  " (process " + std::to_string(getpid()) +
                                  "): a backup that did not finish; the next "
                                  "backup written as db.bak removes it"))
      << o;
  // dbx.tmp-1-1 belongs to a file named dbx; sharing the first letters with db is not enough to be
  // listed.
  EXPECT_FALSE(Contains(o.out, "dbx.tmp")) << o;
  EXPECT_TRUE(Contains(o.out, "db: no problems found")) << o;
  o = Chanbase(dir, {"info", "db"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "leftover      " + dead + " (process ")) << o;
  EXPECT_TRUE(Contains(o.out, "temporary     " + named + " (process 1): "
                              "named like a save's temporary file, but no "
                              "regular file of yours; no save removes it"))
      << o;

  ASSERT_EQ(0, Chanbase(dir, {"delete", "db", "--prog", "0", "--in-place"}).status);
  close(held);
  // Only the unlocked leftover of db itself is gone. The backup's leftover stays because this save
  // wrote no db.bak, and busy stays because it was locked while the save ran.
  EXPECT_EQ((std::vector<std::string>{"db", backup, busy, named,
                                      "dbx.tmp-1-1"}),
            dir.Entries());
  o = Chanbase(dir, {"info", "db"});
  EXPECT_FALSE(Contains(o.out, dead)) << o;
  // The lock is released by now and this save also writes db.bak, so both busy and the backup's
  // leftover go. The directory and the dbx file stay.
  ASSERT_EQ(0, Chanbase(dir, {"delete", "db", "--prog", "1", "--in-place",
                              "--backup"})
                   .status);
  EXPECT_EQ((std::vector<std::string>{"db", "db.bak", named, "dbx.tmp-1-1"}),
            dir.Entries());
#endif
}
#endif  // !_WIN32

TEST(Check, ReportsEachProblemOnALineOfItsOwn) {
  struct Case {
    const char* name;
    std::function<void(DbImage&)> records;
    std::function<void(std::vector<uint8_t>&)> bytes;
    const char* line;
    int problems = 1;
  };
  // The header is a two-byte checksum and a four-byte payload length, so the payload starts at
  // offset 6: a length of 781729 ends at 6 + 781729 = 781735, one past the file. SmallDatabase
  // fills transponder slots 0 to 3 and program slots 0 to 5, so slots 4 and 6 are the first free
  // ones. Four of its programs are TV, which makes an added one TV 5.
  const Case cases[] = {
      {"checksum", nullptr, [](std::vector<uint8_t>& b) { b[1] ^= 1; },
       "checksum mismatch: the header stores 0x"},
      {"short file", nullptr, [](std::vector<uint8_t>& b) { b.pop_back(); },
       "the file is 781733 bytes long, shorter than the 781734 bytes", 2},
      {"negative payload", nullptr,
       [](std::vector<uint8_t>& b) { PutLE32(b, 2, 0xFFFFFFFFu); },
       "the header's payload length -1 is negative"},
      {"payload beyond the end", nullptr,
       [](std::vector<uint8_t>& b) { PutLE32(b, 2, 781729); },
       "payload of 781729 bytes ends at offset 781735, beyond the file's end "
       "at 781734"},
      {"transponder of no satellite",
       [](DbImage& db) { db.SetTP(4, MakeTP(7, 1)); }, nullptr,
       "Transponder 4 (index 4): its satellite is not in the file; a save "
       "drops it."},
      {"program of no satellite",
       [](DbImage& db) { db.SetProg(6, MakeProg("Lost", 9, 0, 1, 6, 1)); },
       nullptr,
       "\"Lost\": its satellite is not in the file; a save drops the "
       "program."},
      {"program of no transponder",
       [](DbImage& db) { db.SetProg(6, MakeProg("Lost", 0, 99, 1, 6, 1)); },
       nullptr,
       "\"Lost\": its transponder is not in the file; a save drops the "
       "program."},
      {"program on a dropped transponder",
       [](DbImage& db) {
         // One missing satellite gives two problems, one for transponder 4 and one for the program
         // that stands on it.
         db.SetTP(4, MakeTP(7, 1));
         db.SetProg(6, MakeProg("Lost", 0, 4, 1, 6, 1));
       },
       nullptr, "\"Lost\": its transponder's satellite is not in the file",
       2},
      {"service type 0",
       [](DbImage& db) { db.SetProg(6, MakeProg("Odd", 0, 0, 0, 6, 1)); },
       nullptr,
       "\"Odd\" is neither TV nor Radio (service type 0); a save leaves it "
       "out of the file."},
      {"service type 3",
       [](DbImage& db) { db.SetProg(6, MakeProg("Odd", 0, 0, 3, 6, 1)); },
       nullptr, "is neither TV nor Radio (service type 3)"},
      {"repeated number",
       [](DbImage& db) { db.SetProg(6, MakeProg("Twin", 0, 0, 1, 2, 1)); },
       nullptr,
       "2 programs have the same stored number 2: \"Three\" (TV 2), "
       "\"Twin\" (TV 5);"},
      {"number beyond the ID table",
       [](DbImage& db) { db.SetProg(6, MakeProg("Far", 0, 0, 1, 5000, 1)); },
       nullptr,
       "\"Far\" (TV 5): node ID 5000 lies beyond the 3999"},
      {"name without NUL",
       [](DbImage& db) {
         ProgNodeParam p = MakeProg("", 0, 0, 1, 6, 1);
         std::memset(p.Name, 'A', sizeof p.Name);
         db.SetProg(6, p);
       },
       nullptr,
       "(TV 5): the name fills all 64 bytes of its field, with no zero byte "
       "to end it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DbImage db = SmallDatabase();
    if (c.records) c.records(db);
    // The order matters: changes to records must come before this call to be in the file, and byte
    // changes after it, so that nothing recomputes the checksum over them.
    std::vector<uint8_t> bytes = db.Bytes();
    if (c.bytes) c.bytes(bytes);
    ASSERT_TRUE(WriteFile(dir.File("f"), bytes));
    const Outcome o = Chanbase(dir, {"check", "f"});
    EXPECT_EQ(1, o.status) << o;
    EXPECT_TRUE(Contains(o.out, c.line)) << o;
    const std::string count = std::to_string(c.problems) + " problem" +
                              (c.problems == 1 ? "" : "s") + " found\n";
    // The leading name keeps a count such as 12 from passing for 2.
    EXPECT_TRUE(Contains(o.out, "f: " + count)) << o;
    // Damaged bytes must stop the record checks and say so; damaged records in a file that loads
    // must not.
    EXPECT_EQ(c.bytes != nullptr,
              Contains(o.out,
                       "records not checked: the library does not "
                       "load the file"))
        << o;
  }
}

TEST(Check, CountsEveryProblem) {
  TempDir dir;
  DbImage db = SmallDatabase();
  // Transponder 4 names satellite 7, which is not there; with Odd's service type 0 and Lost on
  // transponder 4 that makes three.
  db.SetTP(4, MakeTP(7, 1));
  db.SetProg(6, MakeProg("Odd", 0, 0, 0, 6, 1));
  db.SetProg(7, MakeProg("Lost", 0, 4, 1, 7, 1));
  WriteImage(dir, "f", db);
  const Outcome o = Chanbase(dir, {"check", "f"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "f: 3 problems found\n")) << o;
}

TEST(Check, ExitsTwoWhenTheFileCannotBeReadAtAll) {
  TempDir dir;
  // The dot is the directory itself: it exists, yet it cannot be read as a file, and it ends like
  // a missing one.
  for (const char* path : {"missing", "."}) {
    const Outcome o = Chanbase(dir, {"check", path});
    EXPECT_EQ(2, o.status) << o;
    EXPECT_TRUE(Contains(o.err, std::string("chanbase: cannot read ") + path))
        << o;
    EXPECT_EQ("", o.out);
  }
}

}  // namespace
}  // namespace chanbase_cli_test
