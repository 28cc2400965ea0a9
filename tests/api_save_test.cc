// Saving through the exports: what the file holds, what the lists become,
// and what survives a save that fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "DbImage.h"
#include "Fixture.h"
#include "Walk.h"
#include "chanbase/Chanbase.h"

namespace chanbase_test {
namespace {

// Each name ends at its first NUL, so bytes stored behind it do not enter the comparisons.
std::vector<std::string> Names(const std::vector<ProgNodeParam>& progs) {
  std::vector<std::string> names;
  for (const ProgNodeParam& p : progs) names.push_back(p.Name);
  return names;
}

using Strings = std::vector<std::string>;

// Deletes the record of a list by node ID the way a host does.
void Delete(int32_t kind, int32_t id) {
  // The delete takes the whole selection of the list, so callers must have nothing else selected
  // there. A failed ASSERT leaves just this helper; the calling test goes on.
  ASSERT_EQ(RESULT_OK, SelectNode(kind, id));
  ASSERT_EQ(RESULT_OK, DeleteSelectedNodes(kind));
}

// Every test starts from the small database, written to a file in a fresh directory and loaded
// from it. A fatal failure in SetUp keeps the test body from running.
class Save : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = WriteImage(dir_, "source", SmallDatabase());
    ASSERT_EQ(RESULT_OK, LoadDBFromFile(source_.c_str()));
  }
  // Returns the bytes on disk after a save that should succeed. EXPECT is used since ASSERT cannot
  // stand in a function that returns a value.
  std::vector<uint8_t> SaveAndRead(const std::string& name) {
    const std::string path = dir_.File(name);
    EXPECT_EQ(RESULT_OK, SaveDBToFile(path.c_str()));
    return ReadFile(path);
  }

  TempDir dir_;
  // Path of the file loaded in SetUp. Tests reload it to get back to the starting state, which
  // works as long as they save under other names.
  std::string source_;
};

// Two programs of kinds 0 and 3 join the six loaded ones, to show that the file leaves them out
// while memory keeps them.
TEST_F(Save, WritesKindOneProgramsFirstNumberedBySlot) {
  ProgNodeParam other = MakeProg("Kind0", 0, 0, 0, 77, 1);
  ASSERT_EQ(RESULT_OK, AddNode(LIST_PROG, &other));
  other = MakeProg("Kind3", 0, 0, 3, 78, 2);
  ASSERT_EQ(RESULT_OK, AddNode(LIST_PROG, &other));

  const std::vector<uint8_t> file = SaveAndRead("out");
  const std::vector<ProgNodeParam> saved = UsedSlotsIn<ProgNodeParam>(file);
  // Kind 1 comes first and kind 2 after it, each in list order: Two is second in the list but goes
  // out fifth, behind Six.
  EXPECT_EQ((Strings{"One", "Three", "Four", "Six", "Two", "Five"}),
            Names(saved));
  // The stored number follows the place in the file, so Two goes out with number 4.
  for (size_t k = 0; k < saved.size(); ++k) EXPECT_EQ(k, saved[k].ProgNumber);

  // Memory keeps its order and numbers, and the programs of other kinds.
  const std::vector<ProgNodeParam> mem = Visible<ProgNodeParam>();
  EXPECT_EQ((Strings{"One", "Two", "Three", "Four", "Five", "Six", "Kind0",
                     "Kind3"}),
            Names(mem));
  // Two still has number 1 here although the file holds 4 for it: the numbering is done on what is
  // written, not on the list.
  EXPECT_EQ(1, mem[1].ProgNumber);
  EXPECT_EQ(77, mem[6].ProgNumber);

  // Loading the file back shows the loss of the other kinds: eight programs in memory before, six
  // after.
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(dir_.File("out").c_str()));
  EXPECT_EQ(6u, Visible<ProgNodeParam>().size());
}

// With satellite 0 and its dependants gone, the save closes the gaps: satellites 1 and 2 become 0
// and 1, transponders 2 and 3 become 0 and 1, and the programs must follow both changes.
TEST_F(Save, RemovingASatelliteRenumbersEveryReference) {
  ASSERT_EQ(RESULT_OK, DeleteNodesOfSat(LIST_TP, 0));
  ASSERT_EQ(RESULT_OK, DeleteNodesOfSat(LIST_PROG, 0));
  Delete(LIST_SAT, 0);
  const std::vector<uint8_t> file = SaveAndRead("out");

  // Read after the save, because it is the save that renumbers the lists in memory.
  const std::vector<SatNodeParam> sats = Visible<SatNodeParam>();
  ASSERT_EQ(2u, sats.size());
  // The opaque bytes tell which satellite this is. Its node ID cannot, since that has just
  // changed.
  EXPECT_EQ(0, std::memcmp(sats[0].Opaque0, MakeSat(11).Opaque0, 84));
  EXPECT_EQ(0, std::memcmp(sats[1].Opaque0, MakeSat(12).Opaque0, 84));
  EXPECT_EQ((std::vector<int32_t>{0, 1}), VisibleIDs(LIST_SAT));

  const std::vector<TPNodeParam> tps = Visible<TPNodeParam>();
  ASSERT_EQ(2u, tps.size());
  EXPECT_EQ(0, tps[0].SatNodeID);
  EXPECT_EQ(1, tps[1].SatNodeID);
  EXPECT_EQ((std::vector<int32_t>{0, 1}), VisibleIDs(LIST_TP));

  const std::vector<ProgNodeParam> progs = Visible<ProgNodeParam>();
  EXPECT_EQ((Strings{"Four", "Five", "Six"}), Names(progs));
  // Expected owners by position: Four named satellite 1 and transponder 2, now 0 and 0; Five and
  // Six named 2 and 3, now 1 and 1.
  const int satOf[] = {0, 1, 1}, tpOf[] = {0, 1, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(satOf[i], progs[i].SatNodeID);
    EXPECT_EQ(tpOf[i], progs[i].TPNodeID);
    EXPECT_EQ(i, progs[i].NodeID);
  }

  // The file says the same by slot numbers.
  const std::vector<TPNodeParam> fileTps = UsedSlotsIn<TPNodeParam>(file);
  ASSERT_EQ(2u, fileTps.size());
  EXPECT_EQ(1, fileTps[1].SatNodeID);
  const std::vector<ProgNodeParam> fileProgs = UsedSlotsIn<ProgNodeParam>(file);
  // File order differs from list order here: Five is of kind 2 and so comes last, which makes it
  // index 2 below.
  EXPECT_EQ((Strings{"Four", "Six", "Five"}), Names(fileProgs));
  EXPECT_EQ(1, fileProgs[2].SatNodeID);
  EXPECT_EQ(1, fileProgs[2].TPNodeID);
  EXPECT_EQ(2u, UsedSlotsIn<SatNodeParam>(file).size());
}

// Each saved program must still name the satellite and transponder it named
// in the small database, by content: satellite seeds 10+s, transponder
// seeds 20+t.
void ExpectReferencesByContent(const std::vector<uint8_t>& file) {
  struct Owner {
    const char* name;
    int sat, tp;
  };
  // The owners by their original numbers. Six, for example, must lead to the satellite made from
  // seed 12 and the transponder made from seed 23, whatever slots they now have.
  const Owner owners[] = {{"One", 0, 0},  {"Two", 0, 1},  {"Three", 0, 1},
                          {"Four", 1, 2}, {"Five", 2, 3}, {"Six", 2, 3}};
  const std::vector<SatNodeParam> sats = UsedSlotsIn<SatNodeParam>(file);
  const std::vector<TPNodeParam> tps = UsedSlotsIn<TPNodeParam>(file);
  for (const ProgNodeParam& p : UsedSlotsIn<ProgNodeParam>(file)) {
    SCOPED_TRACE(p.Name);
    for (const Owner& o : owners) {
      if (std::string(o.name) != p.Name) continue;
      // Both references are used as indexes below, so a dangling one has to end the check here.
      ASSERT_LT(p.SatNodeID, sats.size());
      ASSERT_LT(p.TPNodeID, tps.size());
      EXPECT_EQ(0, std::memcmp(sats[p.SatNodeID].Opaque0,
                               MakeSat(static_cast<uint8_t>(10 + o.sat)).Opaque0, 84));
      // The satellite argument 0 does for any transponder, because the bytes compared do not
      // include the owner.
      EXPECT_EQ(0, std::memcmp(tps[p.TPNodeID].Opaque0,
                               MakeTP(0, static_cast<uint8_t>(20 + o.tp)).Opaque0, 23));
      // The two references of a program must also agree: its transponder has to belong to the
      // satellite it names.
      EXPECT_EQ(p.SatNodeID, tps[p.TPNodeID].SatNodeID);
    }
  }
}

// Deletes one owner without its dependants and lets the save find the orphans, directly or through
// a transponder that is itself dropped.
TEST_F(Save, DropsRecordsWhoseOwnerIsGone) {
  struct Case {
    const char* what;
    int32_t kind, id;  // the record deleted alone, its dependants left
    Strings saved;     // program names in file order
  };
  // Transponder 1 carries Two and Three; satellite 0 carries One, Two and Three; satellite 1
  // carries transponder 2 and through it Four. In the last case transponder 3 moves down to 2, so
  // the references of Five and Six must move with it.
  const Case cases[] = {
      {"a transponder: its programs go", LIST_TP, 1,
       {"One", "Four", "Six", "Five"}},
      {"a satellite: its programs go, even with a transponder left", LIST_SAT,
       0, {"Four", "Six", "Five"}},
      // The transponder of satellite 1 goes, and its program with it; the
      // programs behind it still name their own transponder.
      {"a satellite: its transponders and their programs go", LIST_SAT, 1,
       {"One", "Three", "Six", "Two", "Five"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The save of the previous case has already dropped records from memory, so each case loads
    // the source again.
    ASSERT_EQ(RESULT_OK, LoadDBFromFile(source_.c_str()));
    Delete(c.kind, c.id);
    const std::vector<uint8_t> file = SaveAndRead("out");
    EXPECT_EQ(c.saved, Names(UsedSlotsIn<ProgNodeParam>(file)));
    // The orphans leave the list in memory too, not just the file. The counts can be compared
    // because the small database has no programs of kinds that a save skips.
    EXPECT_EQ(c.saved.size(), Visible<ProgNodeParam>().size());
    ExpectReferencesByContent(file);
    // Nothing is left to drop: saving again writes the same bytes.
    EXPECT_EQ(file, SaveAndRead("again"));
  }
}

// A save must be repeatable both from the same memory and after a reload, where the list has taken
// on the order of the file.
TEST_F(Save, SavingAgainWritesTheSameBytes) {
  // Node 4 is Five. Moved to the head of the list it still goes out behind the kind-1 programs,
  // but now ahead of Two.
  ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, 4));
  ASSERT_EQ(RESULT_OK, MoveSelectedNodesToPositionByVisibleIndex(LIST_PROG, 0));
  const std::vector<uint8_t> first = SaveAndRead("first");
  EXPECT_EQ(first, SaveAndRead("second"));
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(dir_.File("first").c_str()));
  EXPECT_EQ(first, SaveAndRead("third"));
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(dir_.File("third").c_str()));
  // The move reached the file: Five now leads the kind-2 programs.
  EXPECT_EQ((Strings{"One", "Three", "Four", "Six", "Five", "Two"}),
            Names(Visible<ProgNodeParam>()));
}

TEST_F(Save, BytesOutsideTheRecordsGoOutAsLoaded) {
  DbImage noisy = SmallDatabase();
  // Payload offsets that fall between the owned ranges below: 25 to 27 lie between the first
  // bitmap and its slots, 16828 + 375 between the second pair, and the last four before and after
  // the third bitmap.
  const int32_t gaps[] = {25, 26, 27, 16828 + 375, 125204, 125204 + 21,
                          125204 + 522, 125204 + 523};
  // A nonzero mark, so that a save which writes zeros into the gaps is noticed.
  for (int32_t g : gaps) noisy.Payload()[g] = 0xA5;
  noisy.SetExtraPayload({1, 2, 3, 4});
  noisy.SetTrailer({0, 1, 0xEE, 0xFF});
  const std::vector<uint8_t> loaded = noisy.Bytes();
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(WriteImage(dir_, "noisy", noisy).c_str()));
  // Gives the save a real change to write, so that it cannot pass by copying the loaded file.
  Delete(LIST_PROG, 0);
  const std::vector<uint8_t> saved = SaveAndRead("out");

  ASSERT_EQ(loaded.size(), saved.size());
  // Owned by the save: the checksum, and each region's bitmap and slots.
  struct Range { size_t from, to; };
  // File offsets, hence the 6 added to each payload offset. Bytes 2 to 5 are not listed and must
  // come back as loaded, as must everything from 6 + 781728 on, which takes in the extra payload
  // and the trailer.
  const Range owned[] = {{0, 2},
                         {6 + 0, 6 + 25},            {6 + 28, 6 + 16828},
                         {6 + 16828, 6 + 16828 + 375},
                         {6 + 16828 + 376, 6 + 125204},
                         {6 + 125204 + 22, 6 + 125204 + 522},
                         {6 + 125204 + 524, 6 + 781728}};
  for (size_t i = 0; i < loaded.size(); ++i) {
    bool isOwned = false;
    for (const Range& r : owned) isOwned |= i >= r.from && i < r.to;
    if (!isOwned) {
      ASSERT_EQ(loaded[i], saved[i]) << "offset " << i;
    }
  }
  // The sum runs over the payload with its extra bytes, without the first 6 bytes and the 4 of the
  // trailer, and is stored low byte first.
  const uint16_t sum = ChanbaseChecksum(saved.data() + 6, saved.size() - 6 - 4);
  EXPECT_EQ(sum & 0xFF, saved[0]);
  EXPECT_EQ(sum >> 8, saved[1]);
}

TEST_F(Save, RecordBytesRoundTrip) {
  ProgNodeParam p;
  ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_PROG, &p, 0));
  // Eight bytes are the two words and the NUL between them; the terminator of the literal is not
  // copied.
  std::memcpy(p.Name, "New\0kept", 8);  // bytes behind the NUL are data too
  // Neighbouring bytes get different values (0xF0, 0xF1, 0xF2 and so on), so a shifted copy shows
  // as well as a lost one.
  for (size_t i = 0; i < sizeof p.Opaque82; ++i)
    p.Opaque82[i] = static_cast<uint8_t>(0xF0 ^ i);
  p.Spare165[0] = 0x5A;  // carries nothing, but comes back as stored
  ASSERT_EQ(RESULT_OK, UpdateNodeParam(LIST_PROG, &p));
  ProgNodeParam back;
  ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_PROG, &back, 0));
  EXPECT_TRUE(SameBytes(p, back));

  const std::string out = dir_.File("out");
  ASSERT_EQ(RESULT_OK, SaveDBToFile(out.c_str()));
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(out.c_str()));
  ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_PROG, &back, 0));
  // The program leads the file, so node 0 names it again after the reload. The compare stops
  // before Used; what follows is not part of this check.
  EXPECT_EQ(0, std::memcmp(&p, &back, offsetof(ProgNodeParam, Used)));
}

// Uses no fixture, because it needs a library into which nothing has been loaded.
TEST(SaveWithoutDatabase, ConsolidatesThenRefuses) {
  TPNodeParam orphan = MakeTP(9, 1);  // no satellite 9
  ASSERT_EQ(RESULT_OK, AddNode(LIST_TP, &orphan));
  TempDir dir;
  EXPECT_EQ(RESULT_FAILED, SaveDBToFile(dir.File("out").c_str()));
  // A null path gives the same result as a good one here, whereas with a database loaded it gives
  // RESULT_OPEN_FAILED: the missing database is what decides.
  EXPECT_EQ(RESULT_FAILED, SaveDBToFile(nullptr));
  EXPECT_TRUE(dir.Entries().empty());
  // The orphan is gone although the save was refused, so the lists are consolidated before the
  // refusal.
  EXPECT_TRUE(Visible<TPNodeParam>().empty());
}

TEST_F(Save, AFailedSaveLeavesTheFileSystemAlone) {
  Delete(LIST_TP, 1);
  const std::string subdir = dir_.File("sub");
  ASSERT_EQ(RESULT_OK, SaveDBToFile(subdir.c_str()));  // a file for now
  std::remove(subdir.c_str());
#ifdef _WIN32
  ASSERT_EQ(0, _mkdir(subdir.c_str()));
#else
  ASSERT_EQ(0, mkdir(subdir.c_str(), 0777));
#endif
  // Taken once the directory exists, as the state that each failed save must leave behind, with no
  // temporary file added.
  const Strings entries = dir_.Entries();
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing directory", dir_.File("none/out")},
      {"target is a directory", subdir},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RESULT_OPEN_FAILED, SaveDBToFile(c.path.c_str()));
    EXPECT_EQ(entries, dir_.Entries());
  }
  EXPECT_EQ(RESULT_OPEN_FAILED, SaveDBToFile(nullptr));
  // The lists were consolidated all the same.
  EXPECT_EQ((Strings{"One", "Four", "Five", "Six"}),
            Names(Visible<ProgNodeParam>()));
}

TEST_F(Save, ReplacesTheLoadedFileInPlace) {
  Delete(LIST_PROG, 5);
  ASSERT_EQ(RESULT_OK, SaveDBToFile(source_.c_str()));
  // The new content takes the place of the old under the same name, with no temporary or backup
  // file beside it.
  EXPECT_EQ((Strings{"source"}), dir_.Entries());
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(source_.c_str()));
  EXPECT_EQ(5u, Visible<ProgNodeParam>().size());
}

#ifndef _WIN32
TEST_F(Save, KeepsALinkAndTheFileMode) {
  // Set before the save, to see whether the written file still has this mode afterwards.
  ASSERT_EQ(0, chmod(source_.c_str(), 0640));
  const std::string link = dir_.File("link");
  ASSERT_EQ(0, symlink(source_.c_str(), link.c_str()));
  Delete(LIST_PROG, 5);
  ASSERT_EQ(RESULT_OK, SaveDBToFile(link.c_str()));

  struct stat st;
  // lstat looks at the link itself, while the stat below follows it to the file. A save that put a
  // new file in place of the link would fail here.
  ASSERT_EQ(0, lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, stat(source_.c_str(), &st));
  // The mask drops the file type bits and keeps the permissions.
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ((Strings{"link", "source"}), dir_.Entries());
  // Loaded by its own name rather than through the link, to show that the shorter list reached the
  // file behind it.
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(source_.c_str()));
  EXPECT_EQ(5u, Visible<ProgNodeParam>().size());
}
#endif

}  // namespace
}  // namespace chanbase_test
