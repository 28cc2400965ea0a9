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

// One manager per input, so that an input starts where a host starts:
// nothing loaded, three empty lists.
CDBManagement* g_db = nullptr;

int32_t Load(const char* p) { return g_db->LoadDBFromFile(p); }
int32_t Save(const char* p) { return g_db->SaveDBToFile(p); }
int32_t GetByID(int32_t k, void* r, int32_t id) {
  return g_db->GetNodeParamByNodeID(k, r, id);
}
int32_t GetByIndex(int32_t k, void* r, int32_t i) {
  return g_db->GetNodeParamByVisibleIndex(k, r, i);
}
int32_t Select(int32_t k, int32_t id) { return g_db->SelectNode(k, id); }
int32_t UnSelectAll(int32_t k) { return g_db->UnSelectAllNodes(k); }
int32_t DeleteSelected(int32_t k) { return g_db->DeleteSelectedNodes(k); }
// The export passes only the satellite ID's low byte on.
int32_t DeleteOfSat(int32_t k, int32_t id) {
  return g_db->DeleteNodesOfSat(k, static_cast<uint8_t>(id & 0xFF));
}
int32_t DeleteOfTP(int32_t k, int32_t id) {
  return g_db->DeleteNodesOfTP(k, id);
}
int32_t Update(int32_t k, void* r) { return g_db->UpdateNodeParam(k, r); }
int32_t Add(int32_t k, void* r) { return g_db->AddNode(k, r); }
int32_t MoveByID(int32_t k, int32_t id) {
  return g_db->MoveSelectedNodesToPositionByID(k, id);
}
int32_t MoveByIndex(int32_t k, int32_t i) {
  return g_db->MoveSelectedNodesToPositionByVisibleIndex(k, i);
}
int32_t Sort(int32_t k, int32_t key) { return g_db->SortSelected(k, key); }

const Api kApi = {Load,   Save,    GetByID,       GetByIndex, Select,
                  UnSelectAll, DeleteSelected, DeleteOfSat, DeleteOfTP,
                  Update, Add,     MoveByID,      MoveByIndex, Sort};

FileSet* g_files = nullptr;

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
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<CDBManagement> db(new CDBManagement);
  g_db = db.get();
  Harness h(kApi, *g_files);
  chanbase_fuzz::FuzzChoices c(data, size);
  // Most inputs work on a loaded database; the others on lists that only
  // AddNode fills.
  bool ok = true;
  if (c.Below(4) != 0)
    ok = h.Load(g_files->valid[c.Below(static_cast<uint32_t>(g_files->valid.size()))]);
  while (ok && !c.Exhausted()) ok = h.Step(c);
  if (ok) ok = h.CompareAll();
  if (!ok) chanbase_fuzz::Finding(h.failure());
  g_db = nullptr;
  // What this input saved must not reach the next one.
  g_files->ForgetSaves();
  return 0;
}
