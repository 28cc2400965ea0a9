// Loading database files through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fixture.h"
#include "Walk.h"
#include "chanbase/Chanbase.h"

namespace chanbase_test {
namespace {

constexpr int32_t kHeader = 6;
// A payload offset, not a file offset, so tests add kHeader to it. Each region is a used bitmap
// plus padding, then its slots: 28 + 200 * 84 = 16828 ends the satellites, 16828 + 376 + 3000 * 36
// = 125204 the transponders, and 125204 + 524 + 4000 * 164 = 781728 the programs.
constexpr int32_t kRegionsEnd = 781728;

// A file with the given payload length and the checksum of that payload.
std::vector<uint8_t> WithPayloadLength(std::vector<uint8_t> bytes, int32_t n) {
  ChanbaseStoreLE32(&bytes[CHANBASE_PAYLOAD_LENGTH_OFFSET],
                    static_cast<uint32_t>(n));
  // A length that is negative or runs past the end keeps the old checksum, as there is no such
  // payload to sum. The sum is taken in 64 bits because 6 + 0x7FFFFFFF would overflow an int32_t.
  if (n >= 0 && kHeader + static_cast<int64_t>(n) <= (int64_t)bytes.size())
    ChanbaseStoreLE16(&bytes[CHANBASE_CHECKSUM_OFFSET],
                      ChanbaseChecksum(bytes.data() + kHeader, n));
  return bytes;
}

TEST(Load, BitmapBitOrderAndUnusedNodesBehind) {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  // The slot gets its bytes but its used bit stays clear, so it must load as a free node and not
  // be dropped.
  db.SetSat(1, MakeSat(2), false);
  db.SetSat(2, MakeSat(3));
  db.SetTP(9, MakeTP(2, 4));  // second bitmap byte, bit 1
  TempDir dir;
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(WriteImage(dir, "db", db).c_str()));

  EXPECT_EQ((std::vector<int32_t>{0, 2}), VisibleIDs(LIST_SAT));
  EXPECT_EQ((std::vector<int32_t>{9}), VisibleIDs(LIST_TP));
  EXPECT_TRUE(VisibleIDs(LIST_PROG).empty());

  // A record is its slot's bytes and the tail: Used, NodeID, zero spares.
  SatNodeParam expect = MakeSat(3);
  expect.Used = 1;
  expect.NodeID = 2;
  // Index 1 counts visible records only: slot 1 is free, so the second visible record is slot 2.
  EXPECT_TRUE(SameBytes(expect, Visible<SatNodeParam>()[1]));
  // A free slot is still reachable by its node ID.
  SatNodeParam free{};
  ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_SAT, &free, 1));
  EXPECT_EQ(0, free.Used);
  // Compares only the 84 bytes that come from the slot; the tail is filled in by the load.
  EXPECT_EQ(0, std::memcmp(free.Opaque0, MakeSat(2).Opaque0, 84));
}

// Names each program slot after its number, so a record shows its slot.
DbImage ProgramSlots(const std::vector<std::pair<int, uint16_t>>& used) {
  DbImage db;
  // Every slot is first written as free, then the used ones are written again with their stored
  // number. The order matters, since this loop would clear the used bits set by the other.
  for (int s = 0; s < 4000; ++s) {
    const std::string name = "slot" + std::to_string(s);
    db.SetProg(s, MakeProg(name.c_str(), 0, 0, 1, 0, 0), false);
  }
  for (const auto& u : used) {
    const std::string name = "slot" + std::to_string(u.first);
    db.SetProg(u.first, MakeProg(name.c_str(), 0, 0, 1, u.second, 0));
  }
  return db;
}

std::string SlotOfID(int32_t id) {
  ProgNodeParam p;
  // A failed lookup returns before p is read, since p is not initialized here.
  if (GetNodeParamByNodeID(LIST_PROG, &p, id) != RESULT_OK) return "none";
  return std::string(p.Name) + (p.Used ? "" : " free");
}

// A used slot keeps its stored number as node ID if no earlier slot holds it. The remaining slots,
// in slot order, take the unclaimed IDs from 3999 downwards. With only slot 5 used and storing 7,
// slots 0 to 4 get 3999 to 3995, slot 6 gets 3994, slot 3992 gets 8, slot 3993 skips the claimed 7
// and gets 6, and slot 3999 ends at 0.
TEST(Load, ProgramNodeIDs) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint16_t>> used;  // slot, stored number
    std::vector<std::pair<int32_t, std::string>> idToSlot;
  };
  const Case cases[] = {
      {"numbers as a save writes them",
       {{0, 0}, {1, 1}},
       {{0, "slot0"}, {1, "slot1"}, {3999, "slot2 free"}, {2, "slot3999 free"}}},
      {"only slot 5, storing 0",
       {{5, 0}},
       {{0, "slot5"}, {3999, "slot0 free"}, {3995, "slot4 free"},
        {3994, "slot6 free"}, {1, "slot3999 free"}}},
      {"only slot 5, storing 7: no free node shadows it",
       {{5, 7}},
       {{7, "slot5"}, {3999, "slot0 free"}, {3994, "slot6 free"},
        {8, "slot3992 free"}, {6, "slot3993 free"}, {0, "slot3999 free"}}},
      {"a repeated number goes to the first slot that holds it",
       {{0, 3}, {1, 3}},
       {{3, "slot0"}, {3999, "slot1"}, {3998, "slot2 free"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(RESULT_OK,
              LoadDBFromFile(WriteImage(dir, "db", ProgramSlots(c.used)).c_str()));
    for (const auto& e : c.idToSlot)
      EXPECT_EQ(e.second, SlotOfID(e.first)) << "node ID " << e.first;
    // No two nodes share an ID: the IDs 0..3999 name all 4000 slots.
    std::vector<bool> seen(4000);
    for (int32_t id = 0; id < 4000; ++id) {
      ProgNodeParam p;
      ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_PROG, &p, id));
      // The digits behind "slot" give the slot number. 4000 lookups that reach 4000 different
      // slots leave no room for a shared ID.
      seen[std::stoi(std::string(p.Name).substr(4))] = true;
    }
    EXPECT_EQ(std::vector<bool>(4000, true), seen);
  }
}

TEST(Load, ProgramNumberBeyondTheTableIsReachedByScanOnly) {
  TempDir dir;
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(
      WriteImage(dir, "db", ProgramSlots({{0, 5000}})).c_str()));
  EXPECT_EQ((std::vector<int32_t>{5000}), VisibleIDs(LIST_PROG));
  ProgNodeParam p;
  // The lookup by ID refuses 5000 although a visible node bears it, while selecting by the same
  // number finds the node, so it can still be deleted.
  EXPECT_EQ(RESULT_FAILED, GetNodeParamByNodeID(LIST_PROG, &p, 5000));
  ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, 5000));
  ASSERT_EQ(RESULT_OK, DeleteSelectedNodes(LIST_PROG));
  EXPECT_TRUE(VisibleIDs(LIST_PROG).empty());
}

TEST(Load, ChecksumCoversExactlyThePayload) {
  const std::vector<uint8_t> regions = DbImage().Bytes();
  struct Case {
    const char* what;
    int32_t n;
    std::vector<uint8_t> payloadStart;
    uint8_t lo, hi;
    int32_t result;
  };
  // The checksum starts at 0x55 and adds each payload byte: 85 + 97 + 98 + 99 = 379 = 0x017B,
  // stored low byte first. An empty payload leaves 0x0055. The file holds the whole regions in
  // each case, so a payload length shorter than them does not itself fail the load.
  const Case cases[] = {
      {"abc", 3, {'a', 'b', 'c'}, 0x7B, 0x01, RESULT_OK},
      {"empty payload", 0, {}, 0x55, 0x00, RESULT_OK},
      {"one off", 3, {'a', 'b', 'c'}, 0x7C, 0x01, RESULT_BAD_CHECKSUM},
      {"bytes swapped", 3, {'a', 'b', 'c'}, 0x01, 0x7B, RESULT_BAD_CHECKSUM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = WithPayloadLength(regions, c.n);
    // This makes the checksum from WithPayloadLength stale, so the case's own two bytes must be
    // written after it.
    std::copy(c.payloadStart.begin(), c.payloadStart.end(), bytes.begin() + 6);
    bytes[0] = c.lo;
    bytes[1] = c.hi;
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.File("db"), bytes));
    EXPECT_EQ(c.result, LoadDBFromFile(dir.File("db").c_str()));
  }
}

// A payload that covers the regions and more: a byte changed anywhere in
// it (a slot, the bytes in front of a region's slots, the bytes behind the
// regions) breaks the checksum; a trailer byte does not.
TEST(Load, ChecksumCoversEveryByteOfALongPayload) {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetTP(2, MakeTP(0, 2));
  db.SetProg(3, MakeProg("P", 0, 2, 1, 3, 3));
  db.SetExtraPayload({1, 2, 3});
  db.SetTrailer({4, 5});
  const std::vector<uint8_t> good = db.Bytes();
  const struct {
    const char* what;
    size_t offset;
    int32_t result;
  } cases[] = {
      {"satellite slot", kHeader + 28 + 5, RESULT_BAD_CHECKSUM},
      {"transponder gap byte", kHeader + 16828 + 375, RESULT_BAD_CHECKSUM},
      {"program head byte", kHeader + 125204 + 3, RESULT_BAD_CHECKSUM},
      {"last program slot", kHeader + kRegionsEnd - 1, RESULT_BAD_CHECKSUM},
      {"payload behind the regions", kHeader + kRegionsEnd + 2,
       RESULT_BAD_CHECKSUM},
      {"trailer", kHeader + kRegionsEnd + 3, RESULT_OK},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    // Flipping one bit moves the byte by 64 up or down, so a sum of bytes cannot come out the
    // same.
    bytes[c.offset] ^= 0x40;
    ASSERT_TRUE(WriteFile(dir.File("db"), bytes));
    EXPECT_EQ(c.result, LoadDBFromFile(dir.File("db").c_str()));
  }
}

TEST(Load, ChecksumOfAPayloadTooLargeForASignedSum) {
  // 85 + 255 * n passes 2^31 from n = 8421505 on.
  DbImage db;
  db.SetExtraPayload(std::vector<uint8_t>(9000000 - kRegionsEnd, 0xFF));
  TempDir dir;
  EXPECT_EQ(RESULT_OK, LoadDBFromFile(WriteImage(dir, "db", db).c_str()));
}

// Everything a host can see of the database, for before/after compares.
struct Snapshot {
  // The initializers run at construction, so declaring a Snapshot captures the database at that
  // moment. Free nodes and the selection are not part of it.
  std::vector<SatNodeParam> sats = Visible<SatNodeParam>();
  std::vector<TPNodeParam> tps = Visible<TPNodeParam>();
  std::vector<ProgNodeParam> progs = Visible<ProgNodeParam>();
  bool operator==(const Snapshot& o) const {
    return Same(sats, o.sats) && Same(tps, o.tps) && Same(progs, o.progs);
  }
  template <class Rec>
  static bool Same(const std::vector<Rec>& a, const std::vector<Rec>& b) {
    // The sizes are compared first, as memcmp reads a.size() records from both vectors.
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(Rec)) == 0;
  }
};

TEST(Load, AFailedLoadChangesNothing) {
  TempDir dir;
  const std::string good = WriteImage(dir, "good", SmallDatabase());
  const std::vector<uint8_t> valid = DbImage().Bytes();

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // empty with noFile: no file at all
    bool noFile;
    int32_t result;
  };
  std::vector<uint8_t> mismatch = valid;
  mismatch[0] ^= 1;
  std::vector<uint8_t> shortFile(valid.begin(), valid.end() - 1);
  // With a payload of 100 bytes both the length and the checksum are right, which leaves the one
  // missing region byte as the only reason to fail.
  shortFile = WithPayloadLength(shortFile, 100);
  // The header-only file has the right checksum for an empty payload, so it too fails just for its
  // missing regions. The length kRegionsEnd + 1 is one byte more than the file holds.
  const std::vector<Case> cases = {
      {"no such file", {}, true, RESULT_OPEN_FAILED},
      {"checksum mismatch", mismatch, false, RESULT_BAD_CHECKSUM},
      {"shorter than the regions", shortFile, false, RESULT_READ_FAILED},
      {"empty file", {}, false, RESULT_READ_FAILED},
      {"header only", {0x55, 0, 0, 0, 0, 0}, false, RESULT_READ_FAILED},
      {"negative payload length", WithPayloadLength(valid, -1), false,
       RESULT_READ_FAILED},
      {"payload beyond the file", WithPayloadLength(valid, kRegionsEnd + 1),
       false, RESULT_READ_FAILED},
      {"payload length near 2^31", WithPayloadLength(valid, 0x7FFFFFFF), false,
       RESULT_READ_FAILED},
  };
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(good.c_str()));
  // Edits since the load, and a selection, must survive every failure.
  SatNodeParam sat = MakeSat(99);
  ASSERT_EQ(RESULT_OK, AddNode(LIST_SAT, &sat));
  ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, 3));
  const Snapshot before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("bad");
    // The case without a file needs the path to be absent, whatever an earlier case left there.
    std::remove(path.c_str());
    if (!c.noFile) {
      ASSERT_TRUE(WriteFile(path, c.bytes));
    }
    EXPECT_EQ(c.result, LoadDBFromFile(path.c_str()));
    EXPECT_TRUE(Snapshot() == before);
  }
  EXPECT_EQ(RESULT_OPEN_FAILED, LoadDBFromFile(nullptr));
  EXPECT_EQ(RESULT_OPEN_FAILED, LoadDBFromFile(dir.path().c_str()));
  EXPECT_TRUE(Snapshot() == before);

  // The selection survived, and the image is still the good file's.
  ASSERT_EQ(RESULT_OK, DeleteSelectedNodes(LIST_PROG));
  EXPECT_EQ(5u, Visible<ProgNodeParam>().size());
  const std::string saved = dir.File("saved");
  ASSERT_EQ(RESULT_OK, SaveDBToFile(saved.c_str()));
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(saved.c_str()));
  // The count includes the satellite added after the good load, so the edit went into the saved
  // file.
  EXPECT_EQ(4u, Visible<SatNodeParam>().size());
}

TEST(Load, BytesTheLoaderDoesNotInterpretChangeNothing) {
  DbImage plain = SmallDatabase();
  DbImage noisy = SmallDatabase();
  // Payload offsets between the parts that are read: 200 satellite bits fill bytes 0 to 24 and the
  // slots start at 28; 3000 transponder bits fill 375 bytes; 4000 program bits fill 500 bytes
  // behind a 22-byte head, so 522 and 523 are padding.
  const int32_t gaps[] = {25, 26, 27, 16828 + 375, 125204 + 0, 125204 + 21,
                          125204 + 522, 125204 + 523};
  for (int32_t g : gaps) noisy.Payload()[g] = 0xA5;
  noisy.SetExtraPayload({1, 2, 3});
  noisy.SetTrailer({1, 7, 9, 9});
  TempDir dir;
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(WriteImage(dir, "a", plain).c_str()));
  // Must be taken before the second load replaces the database.
  const Snapshot a;
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(WriteImage(dir, "b", noisy).c_str()));
  EXPECT_TRUE(Snapshot() == a);
}

}  // namespace
}  // namespace chanbase_test
