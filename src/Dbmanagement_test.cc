// The load and the save where the exports cannot show a fault: failing
// allocations and file steps, and the trailer flags.
#include "Dbmanagement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fileio.h"
#include "Fixture.h"
#include "Memory.h"
#include "Walk.h"

namespace chanbase {
namespace {

using chanbase_test::DbImage;
using chanbase_test::TempDir;

TEST(Checksum, IsTheSeedPlusTheByteSumModulo65536) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(0x017B, CDBManagement::CalcChecksum(abc, 3));
  EXPECT_EQ(0x55, CDBManagement::CalcChecksum(abc, 0));
  // Past 8421504 bytes of 0xFF a signed 32-bit sum would overflow.
  const std::vector<uint8_t> big(9000000, 0xFF);
  EXPECT_EQ(static_cast<int32_t>((85 + 255ull * big.size()) % 65536),
            CDBManagement::CalcChecksum(big.data(),
                                        static_cast<int32_t>(big.size())));
}

TEST(TrailerFlags, FollowTheBytesBehindThePayload) {
  const struct {
    std::vector<uint8_t> trailer;
    uint8_t flag1, flag2;
  } cases[] = {
      {{}, 0, 0},        {{7}, 1, 0},       {{0}, 0, 0},
      {{0, 9}, 0, 1},    {{1, 1, 5}, 1, 1},
  };
  TempDir dir;
  for (const auto& c : cases) {
    DbImage db;
    db.SetTrailer(c.trailer);
    CDBManagement m;
    ASSERT_EQ(RESULT_OK,
              m.LoadDBFromFile(chanbase_test::WriteImage(dir, "db", db).c_str()));
    EXPECT_EQ(c.flag1, m.Programs().m_bTrailerFlag1);
    EXPECT_EQ(c.flag2, m.Programs().m_bTrailerFlag2);
  }
}

// What a host sees, to compare before and after a failure.
struct Seen {
  std::vector<int32_t> sats = chanbase_test::VisibleIDs<SatNodeParam>();
  std::vector<int32_t> tps = chanbase_test::VisibleIDs<TPNodeParam>();
  std::vector<int32_t> progs = chanbase_test::VisibleIDs<ProgNodeParam>();
  bool operator==(const Seen& o) const {
    return sats == o.sats && tps == o.tps && progs == o.progs;
  }
};

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = chanbase_test::WriteImage(dir_, "source",
                                        chanbase_test::SmallDatabase());
    ASSERT_EQ(RESULT_OK, LoadDBFromFile(source_.c_str()));
    SelectNode(LIST_PROG, 2);
    ASSERT_EQ(RESULT_OK, DeleteSelectedNodes(LIST_PROG));  // an edit to keep
  }
  void TearDown() override {
    FailAllocationForTesting(-1);
    ResetFileFaultsForTesting();
  }
  TempDir dir_;
  std::string source_;
};

TEST_F(Faults, EveryAllocationOfALoadMayFail) {
  DbImage other;
  other.SetSat(7, chanbase_test::MakeSat(1));
  const std::string path = chanbase_test::WriteImage(dir_, "other", other);
  CDBManagement probe;
  const long before = AllocationCountForTesting();
  ASSERT_EQ(RESULT_OK, probe.LoadDBFromFile(path.c_str()));
  const long allocations = AllocationCountForTesting() - before;
  ASSERT_GT(allocations, 1);

  const Seen seen;
  for (long n = 0; n < allocations; ++n) {
    SCOPED_TRACE(n);
    FailAllocationForTesting(n);
    EXPECT_EQ(RESULT_READ_FAILED, LoadDBFromFile(path.c_str()));
    FailAllocationForTesting(-1);
    EXPECT_TRUE(Seen() == seen);
  }
  // The database of before still saves as it would have.
  const std::string out = dir_.File("out");
  ASSERT_EQ(RESULT_OK, SaveDBToFile(out.c_str()));
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(out.c_str()));
  EXPECT_EQ(5u, chanbase_test::VisibleIDs<ProgNodeParam>().size());
}

TEST_F(Faults, AShortReadOrAFailedOpenChangesNothing) {
  const Seen seen;
  FailFileStepForTesting(FileStep::kRead);
  EXPECT_EQ(RESULT_READ_FAILED, LoadDBFromFile(source_.c_str()));
  FailFileStepForTesting(FileStep::kOpenRead);
  EXPECT_EQ(RESULT_OPEN_FAILED, LoadDBFromFile(source_.c_str()));
  EXPECT_TRUE(Seen() == seen);
}

TEST_F(Faults, AFailingSaveStepLeavesTheOldFileAndNoTemporary) {
  const struct {
    FileStep step;
    int32_t result;
  } cases[] = {
      {FileStep::kCreate, RESULT_OPEN_FAILED}, {FileStep::kWrite, RESULT_FAILED},
      {FileStep::kFlush, RESULT_FAILED},       {FileStep::kSync, RESULT_FAILED},
      {FileStep::kRename, RESULT_OPEN_FAILED},
  };
  const std::string target = dir_.File("target");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(chanbase_test::WriteFile(target, old));
  const std::vector<std::string> entries = dir_.Entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    FailFileStepForTesting(c.step);
    EXPECT_EQ(c.result, SaveDBToFile(target.c_str()));
    EXPECT_EQ(old, chanbase_test::ReadFile(target));
    EXPECT_EQ(entries, dir_.Entries());
  }
  ASSERT_EQ(RESULT_OK, SaveDBToFile(target.c_str()));
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(target.c_str()));
  EXPECT_EQ(5u, chanbase_test::VisibleIDs<ProgNodeParam>().size());
}

// The save's in-memory half leaves in the image exactly the bytes that a
// save of the same database writes.
TEST(PrepareSaveImage, GivesTheBytesASaveWrites) {
  TempDir dir;
  const std::string source = chanbase_test::WriteImage(
      dir, "source", chanbase_test::SmallDatabase());
  CDBManagement prepared;
  CDBManagement saved;
  EXPECT_EQ(RESULT_FAILED, prepared.PrepareSaveImage());
  EXPECT_EQ(nullptr, prepared.Image());
  for (CDBManagement* m : {&prepared, &saved}) {
    ASSERT_EQ(RESULT_OK, m->LoadDBFromFile(source.c_str()));
    // Satellite 1 goes, and with it transponder 2 and program 3.
    ASSERT_EQ(RESULT_OK, m->SelectNode(LIST_SAT, 1));
    ASSERT_EQ(RESULT_OK, m->DeleteSelectedNodes(LIST_SAT));
  }
  ASSERT_EQ(RESULT_OK, prepared.PrepareSaveImage());
  const std::string out = dir.File("out");
  ASSERT_EQ(RESULT_OK, saved.SaveDBToFile(out.c_str()));

  const std::vector<uint8_t> file = chanbase_test::ReadFile(out);
  ASSERT_EQ(file.size(), static_cast<size_t>(prepared.FileLength()));
  EXPECT_TRUE(std::equal(file.begin(), file.end(), prepared.Image()));
  EXPECT_NE(chanbase_test::ReadFile(source), file);
  EXPECT_EQ(2u, chanbase_test::UsedSlotsIn<SatNodeParam>(file).size());
}

}  // namespace
}  // namespace chanbase
