// DeleteNodesOfSat and DeleteNodesOfTP: every record of the owner, and no
// other, becomes unused and is packed; no other list changes; nothing stays
// selected.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Records.h"

namespace chanbase_test {
namespace {

using Ids = std::vector<int32_t>;

struct OwnerOp {
  const char* name;
  int32_t kind;
  std::size_t offset;  // of the owner field
  int width;           // of the owner field, in bytes
  int32_t (*remove)(int32_t owner);
};

const OwnerOp kOps[] = {
    {"TPsOfSat", LIST_TP, offsetof(TPNodeParam, SatNodeID), 1,
     [](int32_t o) { return DeleteNodesOfSat(LIST_TP, o); }},
    {"ProgsOfSat", LIST_PROG, offsetof(ProgNodeParam, SatNodeID), 1,
     [](int32_t o) { return DeleteNodesOfSat(LIST_PROG, o); }},
    {"ProgsOfTP", LIST_PROG, offsetof(ProgNodeParam, TPNodeID), 2,
     [](int32_t o) { return DeleteNodesOfTP(LIST_PROG, o); }},
};

void PrintTo(const OwnerOp& op, std::ostream* os) { *os << op.name; }

// A sample whose owner field holds owner (little-endian) and whose
// neighbouring bytes hold neighbour, so that a compare of the wrong bytes
// or of the wrong width tells.
Record Owned(const OwnerOp& op, int32_t seed, uint32_t owner,
             uint8_t neighbour) {
  Record r = Sample(op.kind, seed);
  uint8_t* b = static_cast<uint8_t*>(r.data());
  b[op.offset - 1] = neighbour;
  b[op.offset + op.width] = neighbour;
  for (int i = 0; i < op.width; ++i)
    b[op.offset + i] = static_cast<uint8_t>(owner >> (8 * i));
  return r;
}

Record AsStored(Record r, int32_t id, uint8_t used) {
  r.SetUsed(used);
  r.SetNodeID(id);
  return r;
}

class Owner : public ::testing::TestWithParam<OwnerOp> {
 protected:
  const OwnerOp& op = GetParam();
};

TEST_P(Owner, RemovesExactlyTheRecordsOfTheOwnerFromItsOwnList) {
  for (int32_t kind : kKinds)
    if (kind != op.kind) Fill(kind, 3);
  // Owner 7; the others differ from it only in a byte outside its width.
  const std::vector<uint32_t> owners =
      op.width == 1 ? std::vector<uint32_t>{5, 7, 7, 5, 7, 9}
                    : std::vector<uint32_t>{0x0705, 7, 7, 0xFF07, 7, 0x0700};
  std::vector<Record> records;
  for (std::size_t i = 0; i < owners.size(); ++i) {
    records.push_back(Owned(op, static_cast<int32_t>(i), owners[i], 7));
    Add(records.back());
  }

  SelectIDs(op.kind, {0, 1});
  const Snapshot start = Snapshot::Take();
  EXPECT_EQ(RESULT_OK, op.remove(8));  // no record of owner 8
  EXPECT_EQ(start, Snapshot::Take());
  EXPECT_EQ(Ids{}, TakeSelection(op.kind));  // cleared all the same

  SelectIDs(op.kind, {0, 1});
  EXPECT_EQ(RESULT_OK, op.remove(7));
  EXPECT_EQ((Ids{0, 3, 5}), VisibleIDs(op.kind));
  for (int32_t id : {1, 2, 4})
    EXPECT_EQ(AsStored(records[id], id, 0), ByID(op.kind, id)) << id;
  for (int32_t id : {0, 3, 5})
    EXPECT_EQ(AsStored(records[id], id, 1), ByID(op.kind, id)) << id;
  EXPECT_TRUE(Snapshot::Take().OthersEqual(start, op.kind));

  // The removed records were packed behind the used ones, in list order,
  // and the selection of node 1 went with the removal.
  EXPECT_EQ(1, Add(Sample(op.kind, 20)));
  EXPECT_EQ((Ids{0, 3, 5, 1}), VisibleIDs(op.kind));
  EXPECT_EQ(Ids{}, TakeSelection(op.kind));

  const Snapshot after = Snapshot::Take();
  EXPECT_EQ(RESULT_OK, op.remove(7));
  EXPECT_EQ(after, Snapshot::Take());
}

TEST_P(Owner, ReachesTheLastPositionOfAFullList) {
  const int32_t n = Capacity(op.kind);
  for (int32_t i = 0; i < n; ++i) Add(Owned(op, i, i % 2, 0));
  EXPECT_EQ(RESULT_OK, op.remove(1));
  Ids even;
  for (int32_t i = 0; i < n; i += 2) even.push_back(i);
  EXPECT_EQ(even, VisibleIDs(op.kind));
  EXPECT_EQ(0, ByID(op.kind, n - 1).Used());
}

INSTANTIATE_TEST_SUITE_P(Removal, Owner, ::testing::ValuesIn(kOps),
                         [](const ::testing::TestParamInfo<OwnerOp>& p) {
                           return std::string(p.param.name);
                         });

// Only the low byte of the satellite argument counts.
TEST(Owner, DeleteNodesOfSatTakesTheLowByteOfItsArgument) {
  for (const OwnerOp& op : {kOps[0], kOps[1]}) {
    SCOPED_TRACE(op.name);
    const uint32_t owners[] = {1, 0, 255, 1};
    for (int32_t i = 0; i < 4; ++i) Add(Owned(op, i, owners[i], 0));
    EXPECT_EQ(RESULT_OK, op.remove(257));
    EXPECT_EQ((Ids{1, 2}), VisibleIDs(op.kind));
    EXPECT_EQ(RESULT_OK, op.remove(-1));
    EXPECT_EQ((Ids{1}), VisibleIDs(op.kind));
    EXPECT_EQ(RESULT_OK, op.remove(512));
    EXPECT_EQ(Ids{}, VisibleIDs(op.kind));
  }
}

// The 16-bit TPNodeID is widened with zeros and compared with the whole
// argument: no sign extension, no truncation of the argument.
TEST(Owner, DeleteNodesOfTPComparesTheWholeArgument) {
  const OwnerOp& op = kOps[2];
  const uint32_t owners[] = {0, 1, 0xFFFF, 0x8000, 0x0100};
  for (int32_t i = 0; i < 5; ++i) Add(Owned(op, i, owners[i], 0));
  struct Step {
    int32_t arg;
    Ids left;
  };
  const Step steps[] = {
      {-1, {0, 1, 2, 3, 4}},     {65536, {0, 1, 2, 3, 4}},
      {65537, {0, 1, 2, 3, 4}},  {-32768, {0, 1, 2, 3, 4}},
      {-65536, {0, 1, 2, 3, 4}}, {65535, {0, 1, 3, 4}},
      {32768, {0, 1, 4}},        {256, {0, 1}},
      {1, {0}},                  {0, {}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(RESULT_OK, op.remove(s.arg)) << s.arg;
    EXPECT_EQ(s.left, VisibleIDs(op.kind)) << s.arg;
  }
}

}  // namespace
}  // namespace chanbase_test
