// Call sequences: the input decides a sequence of exported calls with their
// arguments (every list kind, the unsupported ones too; node IDs and
// visible indexes inside and outside their ranges; records read back,
// altered and written; null pointers; selections, deletions, moves, owner
// removals, sorts, saves and loads) on a database manager of its own. Every
// call must return a code its export may return and agree with the
// reference model, and so must every list walked by visible index.
#include <memory>
#include <random>

#include "Dbmanagement.h"
#include "FuzzCommon.h"
#include "Harness.h"

namespace {

using chanbase::CDBManagement;
using chanbase_model::Api;
using chanbase_model::FileSet;
using chanbase_model::Harness;

const Api kApi = chanbase_fuzz::ManagerApi();
const chanbase_model::MemoryApi kMemory = chanbase_fuzz::ManagerMemoryApi();

FileSet* g_files = nullptr;
// One harness for the whole run, reset for each input: its model keeps its
// buffers.
std::unique_ptr<Harness> g_harness;

std::vector<std::vector<uint8_t>> Seeds() {
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 0; i < 24; ++i) {
    std::vector<uint8_t> s(64 + rng() % 960);
    for (uint8_t& b : s) b = static_cast<uint8_t>(rng());
    seeds.push_back(s);
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  chanbase_fuzz::WriteSeedsIfAsked(Seeds);
  g_files = &chanbase_fuzz::MakeFiles();
  g_harness.reset(new Harness(kApi, *g_files));
  g_harness->UseMemory(&kMemory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One manager per input, so that an input starts where a host starts:
  // nothing loaded, three empty lists.
  std::unique_ptr<CDBManagement> db(new CDBManagement);
  chanbase_fuzz::Db() = db.get();
  Harness& h = *g_harness;
  h.Reset();
  chanbase_fuzz::FuzzChoices c(data, size);
  // Most inputs work on a loaded database, read from memory; the others on
  // lists that only AddNode fills.
  bool ok = true;
  if (c.Below(4) != 0)
    ok = h.LoadBytes(kMemory, *g_files->Contents(g_files->valid[c.Below(
                                  static_cast<uint32_t>(g_files->valid.size()))]));
  while (ok && !c.Exhausted()) ok = h.Step(c);
  if (ok) ok = h.CompareAll();
  if (!ok) chanbase_fuzz::Finding(h.failure());
  chanbase_fuzz::Db() = nullptr;
  // What this input saved must not reach the next one.
  g_files->ForgetSaves();
  return 0;
}
