// The load and the save where the exports cannot show a fault: failing
// allocations and file steps, and the trailer flags.
#include "Dbmanagement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fileio_fault.h"
#include "Fixture.h"
#include "Memory.h"
#include "Stats.h"

namespace chanbase {
namespace {

using chanbase_test::DbImage;
using chanbase_test::TempDir;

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
    EXPECT_EQ(c.flag1, m.ProgramsForTesting().m_bTrailerFlag1);
    EXPECT_EQ(c.flag2, m.ProgramsForTesting().m_bTrailerFlag2);
  }
}

// Everything a host can read of a manager: every list by visible index
// until the first refusal and by every node ID of its range, whole records
// and result codes.
std::vector<uint8_t> StateOf(CDBManagement& db) {
  std::vector<uint8_t> out;
  const int32_t sizes[] = {sizeof(SatNodeParam), sizeof(TPNodeParam),
                           sizeof(ProgNodeParam)};
  const int32_t capacities[] = {200, 3000, 4000};
  for (int32_t kind = 0; kind < 3; ++kind) {
    std::vector<uint8_t> rec(sizes[kind]);
    auto add = [&](int32_t code) {
      out.push_back(static_cast<uint8_t>(code));
      if (code == RESULT_OK) out.insert(out.end(), rec.begin(), rec.end());
    };
    for (int32_t v = 0; v <= capacities[kind]; ++v) {
      const int32_t code = db.GetNodeParamByVisibleIndex(kind, rec.data(), v);
      add(code);
      if (code != RESULT_OK) break;
    }
    for (int32_t id = 0; id < capacities[kind]; ++id)
      add(db.GetNodeParamByNodeID(kind, rec.data(), id));
  }
  return out;
}

// What comes of a manager's state from here on: the selections show in a
// deletion of the selected records, then the lists as a host reads them,
// then what the next save returns and writes.
struct Outcome {
  std::vector<uint8_t> state;
  int32_t saved;
  std::vector<uint8_t> file;
  bool operator==(const Outcome& o) const {
    return state == o.state && saved == o.saved && file == o.file;
  }
};

Outcome OutcomeOf(CDBManagement& db, const std::string& path) {
  for (int32_t kind = 0; kind < 3; ++kind) db.DeleteSelectedNodes(kind);
  Outcome o;
  o.state = StateOf(db);
  std::remove(path.c_str());
  o.saved = db.SaveDBToFile(path.c_str());
  o.file = chanbase_test::ReadFile(path);
  return o;
}

// Faults injected, and those after which the library was as it was before;
// reported at the end of the reliability run.
class FaultCount {
 public:
  explicit FaultCount(const char* what) : what_(what) {}
  ~FaultCount() {
    chanbase_test::RecordStat("faults_injected", injected_);
    chanbase_test::RecordStat("faults_survived", survived_);
  }
  void Injected(bool survived) {
    ++injected_;
    survived_ += survived;
    EXPECT_TRUE(survived) << what_ << " fault " << injected_;
  }
  long injected() const { return injected_; }

 private:
  const char* what_;
  long injected_ = 0;
  long survived_ = 0;
};

// A manager with a database loaded and edited since: a deletion, an update
// and a selection that must all survive a failure.
class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = chanbase_test::WriteImage(dir_, "source",
                                        chanbase_test::SmallDatabase());
  }
  void TearDown() override {
    FailAllocationForTesting(-1);
    ResetFileFaultsForTesting();
  }
  std::unique_ptr<CDBManagement> Edited() {
    std::unique_ptr<CDBManagement> db(new CDBManagement);
    EXPECT_EQ(RESULT_OK, db->LoadDBFromFile(source_.c_str()));
    EXPECT_EQ(RESULT_OK, db->SelectNode(LIST_PROG, 2));
    EXPECT_EQ(RESULT_OK, db->DeleteSelectedNodes(LIST_PROG));
    TPNodeParam tp;
    EXPECT_EQ(RESULT_OK, db->GetNodeParamByNodeID(LIST_TP, &tp, 3));
    tp.Opaque0[0] ^= 0xFF;
    EXPECT_EQ(RESULT_OK, db->UpdateNodeParam(LIST_TP, &tp));
    EXPECT_EQ(RESULT_OK, db->SelectNode(LIST_PROG, 4));
    return db;
  }
  // What the edited manager shows and comes to without any failure.
  void Reference() {
    std::unique_ptr<CDBManagement> db = Edited();
    state_ = StateOf(*db);
    outcome_ = OutcomeOf(*db, dir_.File("reference"));
    ASSERT_EQ(RESULT_OK, outcome_.saved);
  }
  bool AsBefore(CDBManagement& db) {
    return StateOf(db) == state_ && OutcomeOf(db, dir_.File("next")) == outcome_;
  }

  TempDir dir_;
  std::string source_;
  std::vector<uint8_t> state_;
  Outcome outcome_;
};

TEST_F(Faults, EveryAllocationOfALoadMayFail) {
  Reference();
  DbImage other;
  other.SetSat(7, chanbase_test::MakeSat(1));
  other.SetProg(9, chanbase_test::MakeProg("other", 7, 0, 1, 3, 2));
  const std::string path = chanbase_test::WriteImage(dir_, "other", other);
  long allocations;
  {
    std::unique_ptr<CDBManagement> db = Edited();
    const long before = AllocationCountForTesting();
    ASSERT_EQ(RESULT_OK, db->LoadDBFromFile(path.c_str()));
    allocations = AllocationCountForTesting() - before;
  }
  ASSERT_GT(allocations, 1);

  FaultCount faults("load allocation");
  for (long n = 0; n < allocations; ++n) {
    std::unique_ptr<CDBManagement> db = Edited();
    FailAllocationForTesting(n);
    const int32_t result = db->LoadDBFromFile(path.c_str());
    FailAllocationForTesting(-1);
    faults.Injected(result == RESULT_READ_FAILED && AsBefore(*db));
  }
}

TEST_F(Faults, AShortReadOrAFailedOpenChangesNothing) {
  Reference();
  const struct {
    FileStep step;
    int32_t result;
  } cases[] = {{FileStep::kRead, RESULT_READ_FAILED},
               {FileStep::kOpenRead, RESULT_OPEN_FAILED}};
  // Another database, or the same file again: neither may get through.
  const std::string other = chanbase_test::WriteImage(dir_, "other", DbImage());
  FaultCount faults("read");
  for (const auto& c : cases) {
    for (const std::string& path : {other, source_}) {
      std::unique_ptr<CDBManagement> db = Edited();
      FailFileStepForTesting(c.step);
      const int32_t result = db->LoadDBFromFile(path.c_str());
      ResetFileFaultsForTesting();
      faults.Injected(result == c.result && AsBefore(*db));
    }
  }
}

TEST_F(Faults, AFailingSaveStepLeavesTheOldFileAndNoTemporary) {
  Reference();
  const struct {
    FileStep step;
    int32_t result;
  } cases[] = {
      {FileStep::kCreate, RESULT_OPEN_FAILED}, {FileStep::kWrite, RESULT_FAILED},
      {FileStep::kSync, RESULT_FAILED},        {FileStep::kClose, RESULT_FAILED},
      {FileStep::kRename, RESULT_OPEN_FAILED},
  };
  const std::string target = dir_.File("target");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  FaultCount faults("save step");
  for (const auto& c : cases) {
    for (const bool exists : {true, false}) {
      SCOPED_TRACE(static_cast<int>(c.step));
      std::remove(target.c_str());
      if (exists) {
        ASSERT_TRUE(chanbase_test::WriteFile(target, old));
      }
      const std::vector<std::string> entries = dir_.Entries();
      std::unique_ptr<CDBManagement> db = Edited();
      for (int32_t kind = 0; kind < 3; ++kind) db->DeleteSelectedNodes(kind);
      FailFileStepForTesting(c.step);
      const int32_t result = db->SaveDBToFile(target.c_str());
      ResetFileFaultsForTesting();
      // The file is as it was, or still absent, and nothing else appeared.
      const bool fileKept = (exists ? chanbase_test::ReadFile(target) == old
                                    : chanbase_test::ReadFile(target).empty()) &&
                            dir_.Entries() == entries;
      // The failed save consolidated the lists as any save does; the next
      // one writes what a save without the failure would have written.
      const bool nextSave = db->SaveDBToFile(target.c_str()) == RESULT_OK &&
                            chanbase_test::ReadFile(target) == outcome_.file;
      faults.Injected(result == c.result && fileKept && nextSave);
    }
  }
}

TEST_F(Faults, EveryAllocationOfASaveMayFail) {
  Reference();
  const std::string target = dir_.File("target");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  long allocations;
  {
    std::unique_ptr<CDBManagement> db = Edited();
    for (int32_t kind = 0; kind < 3; ++kind) db->DeleteSelectedNodes(kind);
    ASSERT_TRUE(chanbase_test::WriteFile(target, old));
    const long before = AllocationCountForTesting();
    ASSERT_EQ(RESULT_OK, db->SaveDBToFile(target.c_str()));
    allocations = AllocationCountForTesting() - before;
  }
  ASSERT_GT(allocations, 0);
  FaultCount faults("save allocation");
  for (long n = 0; n < allocations; ++n) {
    ASSERT_TRUE(chanbase_test::WriteFile(target, old));
    const std::vector<std::string> entries = dir_.Entries();
    std::unique_ptr<CDBManagement> db = Edited();
    for (int32_t kind = 0; kind < 3; ++kind) db->DeleteSelectedNodes(kind);
    FailAllocationForTesting(n);
    const int32_t result = db->SaveDBToFile(target.c_str());
    FailAllocationForTesting(-1);
    // Refused with the old file in place, or done: never half of it.
    const std::vector<uint8_t> now = chanbase_test::ReadFile(target);
    const bool whole = (result == RESULT_OPEN_FAILED && now == old) ||
                       (result == RESULT_OK && now == outcome_.file);
    const bool nextSave = db->SaveDBToFile(target.c_str()) == RESULT_OK &&
                          chanbase_test::ReadFile(target) == outcome_.file;
    faults.Injected(whole && dir_.Entries() == entries && nextSave);
  }
}

// The manager is built when the library is attached, maybe short of memory:
// a list that got no index refuses every call until a load replaces it.
TEST(ConstructionFaults, EveryAllocationOfTheManagerMayFail) {
  TempDir dir;
  const std::string source =
      chanbase_test::WriteImage(dir, "source", chanbase_test::SmallDatabase());
  const long before = AllocationCountForTesting();
  { CDBManagement probe; }
  const long allocations = AllocationCountForTesting() - before;
  ASSERT_GE(allocations, 3);  // a pointer index per list, at least
  FaultCount faults("construction allocation");
  for (long n = 0; n < allocations; ++n) {
    FailAllocationForTesting(n);
    std::unique_ptr<CDBManagement> db(new CDBManagement);
    FailAllocationForTesting(-1);
    // At most the list that lost its allocation refuses, and it refuses
    // everything; the others serve as ever.
    bool ok = true;
    int refusing = 0;
    for (int32_t kind = 0; kind < 3; ++kind) {
      ProgNodeParam r{};  // large enough for every kind
      const int32_t added = db->AddNode(kind, &r);
      refusing += added != RESULT_OK;
      ok &= db->UnSelectAllNodes(kind) == added;
    }
    ok &= refusing <= 1;
    ok &= db->SaveDBToFile(dir.File("out").c_str()) == RESULT_FAILED;
    ok &= db->LoadDBFromFile(source.c_str()) == RESULT_OK;
    for (int32_t kind = 0; kind < 3; ++kind) {
      ProgNodeParam r;
      ok &= db->GetNodeParamByVisibleIndex(kind, &r, 0) == RESULT_OK;
    }
    ok &= db->SaveDBToFile(dir.File("out").c_str()) == RESULT_OK;
    faults.Injected(ok);
  }
}

// Before any load the lists grow by appending, one allocation per record.
TEST(AddNodeFaults, EveryAllocationOfAnAppendMayFail) {
  TempDir dir;
  const std::string out = dir.File("out");
  auto grown = [] {
    std::unique_ptr<CDBManagement> db(new CDBManagement);
    for (uint8_t i = 0; i < 3; ++i) {
      SatNodeParam sat = chanbase_test::MakeSat(i);
      TPNodeParam tp = chanbase_test::MakeTP(i, i);
      ProgNodeParam prog = chanbase_test::MakeProg("p", i, i, 1, i, i);
      EXPECT_EQ(RESULT_OK, db->AddNode(LIST_SAT, &sat));
      EXPECT_EQ(RESULT_OK, db->AddNode(LIST_TP, &tp));
      EXPECT_EQ(RESULT_OK, db->AddNode(LIST_PROG, &prog));
    }
    EXPECT_EQ(RESULT_OK, db->SelectNode(LIST_TP, 1));
    return db;
  };
  FaultCount faults("append allocation");
  for (int32_t kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    std::vector<uint8_t> record(sizeof(ProgNodeParam), 0x5A);
    long allocations;
    Outcome added;
    {
      std::unique_ptr<CDBManagement> db = grown();
      const long before = AllocationCountForTesting();
      std::vector<uint8_t> r = record;
      ASSERT_EQ(RESULT_OK, db->AddNode(kind, r.data()));
      allocations = AllocationCountForTesting() - before;
      added = OutcomeOf(*db, out);
    }
    ASSERT_GE(allocations, 1);
    for (long n = 0; n < allocations; ++n) {
      std::unique_ptr<CDBManagement> db = grown();
      const std::vector<uint8_t> before = StateOf(*db);
      std::vector<uint8_t> r = record;
      FailAllocationForTesting(n);
      const int32_t result = db->AddNode(kind, r.data());
      FailAllocationForTesting(-1);
      const bool unchanged = result == RESULT_FAILED && r == record &&
                             StateOf(*db) == before;
      // Nothing was lost on the way: the same record goes in next time.
      r = record;
      const bool retried = db->AddNode(kind, r.data()) == RESULT_OK &&
                           OutcomeOf(*db, out) == added;
      faults.Injected(unchanged && retried);
    }
  }
  FailAllocationForTesting(-1);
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
  EXPECT_EQ(nullptr, prepared.ImageForTesting());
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
  ASSERT_EQ(file.size(), static_cast<size_t>(prepared.FileLengthForTesting()));
  EXPECT_TRUE(std::equal(file.begin(), file.end(), prepared.ImageForTesting()));
  EXPECT_NE(chanbase_test::ReadFile(source), file);
  EXPECT_EQ(2u, chanbase_test::UsedSlotsIn<SatNodeParam>(file).size());
}

}  // namespace
}  // namespace chanbase
