// The library against the reference model: long random sequences of
// exported calls, each on a library just loaded into the process, with every
// result code, record and saved file compared.
//
//   CHANBASE_MODEL_SEQUENCES  sequences to run (default 12)
//   CHANBASE_MODEL_STEPS      steps per sequence (default 400)
//   CHANBASE_MODEL_SEED       seed of the first sequence (default 1); the
//                             others follow it. A failure names its seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Harness.h"
#include "LoadedLibrary.h"
#include "Model.h"
#include "Stats.h"

namespace chanbase_model {
namespace {

long EnvLong(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

TEST(RandomCalls, AgreeWithTheModel) {
  const long sequences = EnvLong("CHANBASE_MODEL_SEQUENCES", 12);
  const long steps = EnvLong("CHANBASE_MODEL_STEPS", 400);
  const long first = EnvLong("CHANBASE_MODEL_SEED", 1);
  long calls = 0, failed = 0;
  for (long seed = first; seed < first + sequences; ++seed) {
    // The library whose tables are checked after every call: drift shows
    // where it starts, not calls later.
    LoadedLibrary lib(CHANBASE_CHECKED_LIBRARY_PATH);
    ASSERT_TRUE(lib.ok()) << lib.error();
    FileSet files(static_cast<uint32_t>(seed));
    Harness h(lib.api(), files);
    RandomChoices c(static_cast<uint64_t>(seed));
    // Most sequences start with a load; the others edit lists that no
    // file filled, where AddNode appends.
    bool ok = c.OneIn(4) || h.Load(files.valid[c.Below(
                                static_cast<uint32_t>(files.valid.size()))]);
    for (long s = 0; ok && s < steps; ++s) ok = h.Step(c);
    if (ok) ok = h.CompareAll();
    calls += h.calls();
    if (!ok) {
      ++failed;
      ADD_FAILURE() << "seed " << seed << ": " << h.failure()
                    << "\nreplay with CHANBASE_MODEL_SEED=" << seed
                    << " CHANBASE_MODEL_SEQUENCES=1 CHANBASE_MODEL_STEPS="
                    << steps;
    }
  }
  chanbase_test::RecordStat("model_sequences", sequences);
  chanbase_test::RecordStat("model_sequences_failed", failed);
  chanbase_test::RecordStat("model_calls", calls);
}

// The oracle itself, on the examples the rules give.

std::vector<int32_t> IDsInOrder(const Model& m, int32_t kind) {
  std::vector<int32_t> ids;
  const List& l = m.list(kind);
  for (size_t p = 0; p < l.nodes().size(); ++p)
    ids.push_back(l.NodeIDAt(static_cast<int32_t>(p)));
  return ids;
}

TEST(Model, MovesGatherTheSelectionNextToTheTarget) {
  const struct {
    int nodes;
    std::vector<int32_t> selected;
    int32_t target;
    std::vector<int32_t> order;
  } cases[] = {
      {5, {1}, 3, {0, 2, 3, 1, 4}},
      {5, {3}, 1, {0, 3, 1, 2, 4}},
      {6, {1, 4}, 3, {0, 2, 3, 1, 4, 5}},
      {5, {1, 3}, 1, {0, 1, 3, 2, 4}},      // the anchor is selected itself
      {5, {1, 3}, 9, {0, 2, 4, 1, 3}},      // no such position: the tail
      {5, {1, 2}, -1, {0, 3, 1, 2, 4}},     // negative: before the tail
      {5, {1, 4}, -1, {0, 2, 3, 1, 4}},     // ... or in its place
      {4, {0, 1, 2, 3}, 2, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    Model m;
    for (int i = 0; i < c.nodes; ++i) {
      TPNodeParam tp{};
      ASSERT_EQ(RESULT_OK, m.AddNode(LIST_TP, &tp));
    }
    for (int32_t id : c.selected) ASSERT_EQ(RESULT_OK, m.SelectNode(LIST_TP, id));
    ASSERT_EQ(RESULT_OK, m.MoveSelectedNodesToPositionByID(LIST_TP, c.target));
    EXPECT_EQ(c.order, IDsInOrder(m, LIST_TP)) << "target " << c.target;
  }
}

TEST(Model, SortsTheSelectedPositionsOnly) {
  const struct {
    const char* what;
    std::vector<uint16_t> tps;       // one program each, in list order
    std::vector<int32_t> selected;   // by position, which is the node ID
    std::vector<uint16_t> sorted;
    std::vector<int32_t> ids;
  } cases[] = {
      {"gaps", {3, 9, 1, 0, 2}, {0, 2, 4}, {1, 9, 2, 0, 3}, {2, 1, 4, 3, 0}},
      {"equal keys swap", {5, 5, 1}, {0, 1, 2}, {1, 5, 5}, {2, 1, 0}},
      {"in order stays", {1, 2, 2, 7}, {0, 1, 2, 3}, {1, 2, 2, 7}, {0, 1, 2, 3}},
      {"numbers, not bytes", {256, 255}, {0, 1}, {255, 256}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m;
    for (uint16_t tp : c.tps) {
      ProgNodeParam p{};
      p.TPNodeID = tp;
      ASSERT_EQ(RESULT_OK, m.AddNode(LIST_PROG, &p));
    }
    for (int32_t id : c.selected) ASSERT_EQ(RESULT_OK, m.SelectNode(LIST_PROG, id));
    ASSERT_EQ(RESULT_OK, m.SortSelected(LIST_PROG, SORT_BY_TP));
    std::vector<uint16_t> tps;
    for (const Node& n : m.list(LIST_PROG).nodes()) {
      ProgNodeParam p;
      std::memcpy(&p, n.record.data(), sizeof p);
      tps.push_back(p.TPNodeID);
      EXPECT_FALSE(n.selected);
    }
    EXPECT_EQ(c.sorted, tps);
    EXPECT_EQ(c.ids, IDsInOrder(m, LIST_PROG));
  }

  // Names compare as unsigned bytes; an empty one comes first.
  Model m;
  for (const char* name : {"alpha", "\x80x", "Zeta", ""}) {
    ProgNodeParam p{};
    std::strcpy(p.Name, name);
    ASSERT_EQ(RESULT_OK, m.AddNode(LIST_PROG, &p));
    ASSERT_EQ(RESULT_OK, m.SelectNode(LIST_PROG, p.NodeID));
  }
  ASSERT_EQ(RESULT_OK, m.SortSelected(LIST_PROG, SORT_BY_NAME));
  EXPECT_EQ((std::vector<int32_t>{3, 2, 0, 1}), IDsInOrder(m, LIST_PROG));
  EXPECT_EQ(RESULT_FAILED, m.SortSelected(LIST_PROG, SORT_BY_NAME));  // none left
}

}  // namespace
}  // namespace chanbase_model
