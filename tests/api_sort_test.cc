// The sort of the selected programs, driven through the exports. With every
// program used and no unused node, visible index v is position v, so the
// tests read positions by visible index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <limits.h>
#include <pthread.h>
#endif

#include "SortReference.h"
#include "Walk.h"
#include "chanbase/Chanbase.h"

namespace {

using chanbase_test::SameBytes;
using chanbase_test::Visible;
using chanbase_test::VisibleIDs;

ProgNodeParam Tp(uint16_t tp) {
  ProgNodeParam p{};
  p.TPNodeID = tp;
  return p;
}

ProgNodeParam Sat(uint8_t sat) {
  ProgNodeParam p{};
  p.SatNodeID = sat;
  return p;
}

ProgNodeParam Flags(uint8_t flags) {
  ProgNodeParam p{};
  p.ProgFlags = flags;
  return p;
}

// A name of 64 bytes or more fills the field without a NUL.
ProgNodeParam Named(const std::string& name, uint16_t progNumber = 0) {
  ProgNodeParam p{};
  std::memcpy(p.Name, name.data(), std::min(name.size(), sizeof p.Name));
  p.ProgNumber = progNumber;
  return p;
}

// Adds the programs in order; in a fresh library each gets its position as
// node ID.
void AddAll(const std::vector<ProgNodeParam>& progs) {
  for (size_t i = 0; i < progs.size(); ++i) {
    ProgNodeParam p = progs[i];
    ASSERT_EQ(RESULT_OK, AddNode(LIST_PROG, &p));
    ASSERT_EQ(static_cast<int32_t>(i), p.NodeID);
  }
}

// ---- The examples -------------------------------------------------------

struct Example {
  const char* name;
  int32_t key;
  std::vector<ProgNodeParam> progs;
  std::vector<int32_t> selected;  // positions, which are the node IDs here
  std::vector<int32_t> expected;  // node IDs by position after the sort
};

// Names each case in the test list (ctest shows the printed value).
void PrintTo(const Example& ex, std::ostream* os) { *os << ex.name; }

class SortExample : public ::testing::TestWithParam<Example> {};

TEST_P(SortExample, GivesTheOrderOfTheQuicksort) {
  const Example& ex = GetParam();
  AddAll(ex.progs);
  const std::vector<ProgNodeParam> before = Visible<ProgNodeParam>();
  for (int32_t id : ex.selected) {
    ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, id));
  }

  ASSERT_EQ(RESULT_OK, SortSelected(LIST_PROG, ex.key));

  EXPECT_EQ(ex.expected, VisibleIDs(LIST_PROG));
  // Each record moved whole with its node ID.
  for (const ProgNodeParam& old : before) {
    ProgNodeParam now{};
    ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_PROG, &now, old.NodeID));
    EXPECT_TRUE(SameBytes(old, now)) << "node " << old.NodeID;
  }
  // Nothing is left selected.
  EXPECT_EQ(RESULT_FAILED, SortSelected(LIST_PROG, ex.key));
}

const std::string kFull(64, 'N');  // fills the name field, no NUL

INSTANTIATE_TEST_SUITE_P(
    Examples, SortExample,
    ::testing::Values(
        Example{"OneSelected", SORT_BY_TP, {Tp(5), Tp(3), Tp(1)}, {1},
                {0, 1, 2}},
        Example{"UnselectedBetweenStay", SORT_BY_SAT,
                {Sat(3), Sat(9), Sat(1), Sat(0), Sat(2)}, {0, 2, 4},
                {2, 1, 4, 3, 0}},
        Example{"EqualKeysNotStable", SORT_BY_TP, {Tp(5), Tp(5), Tp(1)},
                {0, 1, 2}, {2, 1, 0}},
        Example{"InOrderStays", SORT_BY_TP, {Tp(1), Tp(2), Tp(2), Tp(3)},
                {0, 1, 2, 3}, {0, 1, 2, 3}},
        Example{"AllEqualStays", SORT_BY_SAT,
                {Sat(4), Sat(4), Sat(4), Sat(4)}, {0, 1, 2, 3},
                {0, 1, 2, 3}},
        Example{"NameUnsignedBytes", SORT_BY_NAME,
                {Named("alpha"), Named("Zeta"), Named("a\xE9"), Named("az"),
                 Named("")},
                {0, 1, 2, 3, 4}, {4, 1, 0, 3, 2}},
        // Names alike to the end of the field go on into ProgNumber, whose
        // low byte comes first: 256 (00 01) before 255 (FF 00).
        Example{"NameRunsPastField", SORT_BY_NAME,
                {Named(kFull, 256), Named(kFull, 255),
                 Named(kFull.substr(1))},
                {0, 1, 2}, {2, 0, 1}},
        Example{"TPIsUnsignedNumber", SORT_BY_TP,
                {Tp(256), Tp(255), Tp(40000), Tp(1)}, {0, 1, 2, 3},
                {3, 1, 0, 2}},
        Example{"SatIsUnsigned", SORT_BY_SAT, {Sat(200), Sat(100), Sat(5)},
                {0, 1, 2}, {2, 1, 0}},
        Example{"FlagBit6Alone", SORT_BY_FLAG_BIT6,
                {Flags(0x40), Flags(0xBF), Flags(0x41), Flags(0x00),
                 Flags(0xFF)},
                {0, 1, 2, 3, 4}, {3, 1, 2, 0, 4}}));

TEST(Sort, UnusedSelectedRecordsAreSortedAndStayUnused) {
  AddAll({Tp(2), Tp(1), Tp(3)});
  ProgNodeParam p{};
  ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_PROG, &p, 0));
  p.Used = 0;
  ASSERT_EQ(RESULT_OK, UpdateNodeParam(LIST_PROG, &p));
  for (int32_t id : {0, 1, 2}) ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, id));

  ASSERT_EQ(RESULT_OK, SortSelected(LIST_PROG, SORT_BY_TP));

  EXPECT_EQ((std::vector<int32_t>{1, 2}), VisibleIDs(LIST_PROG));
  ASSERT_EQ(RESULT_OK, GetNodeParamByNodeID(LIST_PROG, &p, 0));
  EXPECT_EQ(0, p.Used);
  EXPECT_EQ(2, p.TPNodeID);
  // The unused record now sits at position 1: AddNode fills that node.
  ProgNodeParam added = Tp(9);
  ASSERT_EQ(RESULT_OK, AddNode(LIST_PROG, &added));
  EXPECT_EQ(0, added.NodeID);
  EXPECT_EQ((std::vector<int32_t>{1, 0, 2}), VisibleIDs(LIST_PROG));
}

TEST(Sort, RefusalChangesNothingAndKeepsTheSelection) {
  AddAll({Tp(3), Tp(1), Tp(2)});
  ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, 0));
  ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, 2));
  for (int32_t key : {5, 6, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(RESULT_FAILED, SortSelected(LIST_PROG, key)) << key;
  }
  EXPECT_EQ(RESULT_FAILED, SortSelected(LIST_SAT, SORT_BY_TP));
  EXPECT_EQ(RESULT_FAILED, SortSelected(LIST_TP, SORT_BY_TP));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), VisibleIDs(LIST_PROG));

  // Exactly positions 0 and 2 are still selected: only they trade places.
  ASSERT_EQ(RESULT_OK, SortSelected(LIST_PROG, SORT_BY_TP));
  EXPECT_EQ((std::vector<int32_t>{2, 1, 0}), VisibleIDs(LIST_PROG));
}

TEST(Sort, NoSelectionIsRefused) {
  EXPECT_EQ(RESULT_FAILED, SortSelected(LIST_PROG, SORT_BY_NODEID));
  AddAll({Tp(3), Tp(1), Tp(2)});
  EXPECT_EQ(RESULT_FAILED, SortSelected(LIST_PROG, SORT_BY_TP));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), VisibleIDs(LIST_PROG));
}

// ---- Against a plain reference -------------------------------------------

using chanbase_test::ReferenceCompare;

// The quicksort over the selected positions, first record as pivot, plainly
// recursive, on copies.
struct RefSort {
  std::vector<ProgNodeParam>& recs;
  const std::vector<bool>& sel;
  int32_t key;

  int32_t Next(int32_t p) const {
    for (int32_t q = p + 1; q < static_cast<int32_t>(sel.size()); ++q)
      if (sel[q]) return q;
    return -1;
  }
  int32_t Prev(int32_t p) const {
    for (int32_t q = p - 1; q >= 0; --q)
      if (sel[q]) return q;
    return -1;
  }
  int32_t Partition(int32_t lo, int32_t hi) {
    const ProgNodeParam pivot = recs[lo];
    while (lo != hi) {
      ProgNodeParam t = recs[hi];
      while (lo != hi && ReferenceCompare(t, pivot, key) >= 0) {
        hi = Prev(hi);
        t = recs[hi];
      }
      recs[lo] = t;
      while (lo != hi && ReferenceCompare(pivot, t, key) >= 0) {
        lo = Next(lo);
        t = recs[lo];
      }
      recs[hi] = t;
    }
    recs[lo] = pivot;
    return lo;
  }
  void Range(int32_t lo, int32_t hi) {
    if (lo == hi) return;
    const int32_t m = Partition(lo, hi);
    int32_t q = Prev(m);
    if (q != -1 && q > lo) Range(lo, q);
    q = Next(m);
    if (q != -1 && q < hi) Range(q, hi);
  }
};

ProgNodeParam RandomFields(std::mt19937& rng, const ProgNodeParam& keep) {
  auto pick = [&rng](int32_t n) {
    return std::uniform_int_distribution<int32_t>(0, n - 1)(rng);
  };
  ProgNodeParam p{};
  // Few distinct values, so that equal keys are common.
  static const char* const kNames[] = {"", "A", "AB", "Zeta", "a", "ab",
                                       "alpha", "a\x80", "\xFF", "AB\x80",
                                       "Channel 1", "Channel 10"};
  if (pick(4) == 0) {
    std::string full(64, 'N');
    if (pick(2)) full[63] = 'M';
    std::memcpy(p.Name, full.data(), sizeof p.Name);
  } else {
    std::strcpy(p.Name, kNames[pick(12)]);
    p.Name[40] = static_cast<char>(pick(256));  // opaque behind the NUL
  }
  p.ProgNumber = static_cast<uint16_t>(pick(3) * 255);
  static const uint16_t kTps[] = {0, 1, 2, 255, 256, 40000, 65535};
  p.TPNodeID = kTps[pick(7)];
  static const uint8_t kSats[] = {0, 1, 2, 127, 128, 255};
  p.SatNodeID = kSats[pick(6)];
  p.ProgFlags = static_cast<uint8_t>(pick(256));
  p.ServiceType = static_cast<uint8_t>(pick(3));
  p.Opaque82[0] = static_cast<uint8_t>(pick(256));
  p.Used = 1;
  p.NodeID = keep.NodeID;
  return p;
}

TEST(Sort, MatchesTheReferenceOnRandomSelections) {
  std::mt19937 rng(20240611);
  auto pick = [&rng](int32_t n) {
    return std::uniform_int_distribution<int32_t>(0, n - 1)(rng);
  };
  int32_t count = 0;
  int32_t run = 0;
  for (int32_t size : {1, 2, 3, 4, 7, 16, 50, 150}) {
    for (; count < size; ++count) {
      ProgNodeParam p{};
      ASSERT_EQ(RESULT_OK, AddNode(LIST_PROG, &p));
    }
    for (int32_t i = 0; i < 40; ++i, ++run) {
      const int32_t key = run % 5;
      SCOPED_TRACE("run " + std::to_string(run) + ", key " +
                   std::to_string(key));
      for (const ProgNodeParam& old : Visible<ProgNodeParam>()) {
        ProgNodeParam p = RandomFields(rng, old);
        ASSERT_EQ(RESULT_OK, UpdateNodeParam(LIST_PROG, &p));
      }
      // Moves shuffle the node IDs against the positions.
      for (int32_t m = 0; m < 3; ++m) {
        ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, pick(count)));
        ASSERT_EQ(RESULT_OK, MoveSelectedNodesToPositionByVisibleIndex(
                                 LIST_PROG, pick(count)));
      }
      const std::vector<ProgNodeParam> before = Visible<ProgNodeParam>();
      ASSERT_EQ(static_cast<size_t>(count), before.size());

      const int32_t density = pick(4);  // about 1/4 .. all selected
      std::vector<bool> sel(count);
      bool any = false;
      for (int32_t p = 0; p < count; ++p) {
        sel[p] = pick(4) <= density;
        if (sel[p]) {
          any = true;
          ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, before[p].NodeID));
        }
      }
      if (!any) {
        EXPECT_EQ(RESULT_FAILED, SortSelected(LIST_PROG, key));
        continue;
      }

      std::vector<ProgNodeParam> expected = before;
      RefSort ref{expected, sel, key};
      ref.Range(ref.Next(-1), [&] {
        int32_t last = -1;
        for (int32_t p = 0; p < count; ++p)
          if (sel[p]) last = p;
        return last;
      }());

      ASSERT_EQ(RESULT_OK, SortSelected(LIST_PROG, key));
      const std::vector<ProgNodeParam> after = Visible<ProgNodeParam>();
      ASSERT_EQ(before.size(), after.size());

      std::vector<int32_t> idsBefore;
      std::vector<int32_t> idsAfter;
      const ProgNodeParam* prev = nullptr;
      for (int32_t p = 0; p < count; ++p) {
        EXPECT_TRUE(SameBytes(expected[p], after[p])) << "position " << p;
        if (!sel[p]) {
          EXPECT_TRUE(SameBytes(before[p], after[p])) << "position " << p;
          continue;
        }
        idsBefore.push_back(before[p].NodeID);
        idsAfter.push_back(after[p].NodeID);
        if (prev != nullptr) {
          EXPECT_LE(ReferenceCompare(*prev, after[p], key), 0) << "position " << p;
        }
        prev = &after[p];
      }
      // The selected positions hold the same records, each whole with its
      // node ID (node IDs are unique here).
      std::sort(idsBefore.begin(), idsBefore.end());
      std::sort(idsAfter.begin(), idsAfter.end());
      EXPECT_EQ(idsBefore, idsAfter);
      for (const ProgNodeParam& old : before) {
        ProgNodeParam now{};
        ASSERT_EQ(RESULT_OK,
                  GetNodeParamByNodeID(LIST_PROG, &now, old.NodeID));
        EXPECT_TRUE(SameBytes(old, now)) << "node " << old.NodeID;
      }
      EXPECT_EQ(RESULT_FAILED, SortSelected(LIST_PROG, key));
      if (HasFailure()) return;
    }
  }
}

// ---- Depth ----------------------------------------------------------------

// A host may call from a thread with a small stack. A selection already in
// order is the deepest case of the quicksort.
constexpr size_t kSmallStack = 64 * 1024;

struct SortJob {
  int32_t key;
  int32_t result;
};

#ifdef _WIN32
DWORD WINAPI RunSortJob(LPVOID arg) {
  auto* job = static_cast<SortJob*>(arg);
  job->result = SortSelected(LIST_PROG, job->key);
  return 0;
}

bool SortOnSmallStack(SortJob* job) {
  HANDLE thread = CreateThread(nullptr, kSmallStack, &RunSortJob, job,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}
#else
void* RunSortJob(void* arg) {
  auto* job = static_cast<SortJob*>(arg);
  job->result = SortSelected(LIST_PROG, job->key);
  return nullptr;
}

bool SortOnSmallStack(SortJob* job) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  // Some systems have a larger minimum; the test is then merely weaker.
  const size_t size =
      std::max(kSmallStack, static_cast<size_t>(PTHREAD_STACK_MIN));
  pthread_t thread;
  bool ok = pthread_attr_setstacksize(&attr, size) == 0 &&
            pthread_create(&thread, &attr, &RunSortJob, job) == 0;
  if (ok) ok = pthread_join(thread, nullptr) == 0;
  pthread_attr_destroy(&attr);
  return ok;
}
#endif

constexpr int32_t kFullList = 4000;

// Fills an empty list, or refills the full one keeping the node IDs: the
// program at position v (node ID v) gets the keys of number j = v, or
// j = 3999 - v when reversed. Name, transponder, satellite and flag bit 6
// ascend with j (the last two in runs of equal keys); the other flag bits
// vary.
void FillFullList(bool reversed) {
  const bool add = Visible<ProgNodeParam>().empty();
  for (int32_t v = 0; v < kFullList; ++v) {
    const int32_t j = reversed ? kFullList - 1 - v : v;
    char name[16];
    std::snprintf(name, sizeof name, "P%04d", static_cast<int>(j));
    ProgNodeParam p = Named(name);
    p.TPNodeID = static_cast<uint16_t>(j);
    p.SatNodeID = static_cast<uint8_t>(j / 16);
    p.ProgFlags = static_cast<uint8_t>((j & 0xBF) | (j >= 2000 ? 0x40 : 0));
    p.Used = 1;
    p.NodeID = v;
    if (add) {
      ASSERT_EQ(RESULT_OK, AddNode(LIST_PROG, &p));
      ASSERT_EQ(v, p.NodeID);
    } else {
      ASSERT_EQ(RESULT_OK, UpdateNodeParam(LIST_PROG, &p));
    }
  }
}

void SelectAllAndSortOnSmallStack(int32_t key) {
  for (int32_t id = 0; id < kFullList; ++id) {
    ASSERT_EQ(RESULT_OK, SelectNode(LIST_PROG, id));
  }
  SortJob job{key, -1};
  ASSERT_TRUE(SortOnSmallStack(&job));
  ASSERT_EQ(RESULT_OK, job.result);
}

TEST(Sort, SelectionInOrderNeedsLittleStack) {
  FillFullList(false);
  const std::vector<ProgNodeParam> before = Visible<ProgNodeParam>();
  ASSERT_EQ(static_cast<size_t>(kFullList), before.size());
  for (int32_t key = SORT_BY_NODEID; key <= SORT_BY_FLAG_BIT6; ++key) {
    SCOPED_TRACE("key " + std::to_string(key));
    SelectAllAndSortOnSmallStack(key);
    const std::vector<ProgNodeParam> after = Visible<ProgNodeParam>();
    ASSERT_EQ(before.size(), after.size());
    for (int32_t p = 0; p < kFullList; ++p) {
      ASSERT_TRUE(SameBytes(before[p], after[p])) << "position " << p;
    }
  }
}

// In reverse order every other level of a plain recursion is on the left
// part, which no tail call can flatten.
TEST(Sort, SelectionInReverseNeedsLittleStack) {
  FillFullList(false);
  for (int32_t key = SORT_BY_NAME; key <= SORT_BY_FLAG_BIT6; ++key) {
    SCOPED_TRACE("key " + std::to_string(key));
    FillFullList(true);
    SelectAllAndSortOnSmallStack(key);
    const std::vector<ProgNodeParam> after = Visible<ProgNodeParam>();
    ASSERT_EQ(static_cast<size_t>(kFullList), after.size());
    for (int32_t p = 1; p < kFullList; ++p) {
      ASSERT_LE(ReferenceCompare(after[p - 1], after[p], key), 0)
          << "position " << p;
    }
  }
}

}  // namespace
