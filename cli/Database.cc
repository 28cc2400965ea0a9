/*
 * Keeps a snapshot of the library's satellite, transponder and program lists and answers lookups
 * and counts from it. Loading a file fills the snapshot through the library, and a refresh reads
 * it again; the lookups never call the library, so after an edit they give old answers until the
 * refresh. Lists can also be handed in directly. Positions in the vectors serve as visible
 * indexes.
 */
#include "Database.h"

#include <utility>

#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

namespace {

// Stops at the first index the library does not answer with RESULT_OK, so a record's position in
// the result equals its visible index.
template <class Rec>
std::vector<Rec> Visible(int32_t kind, int32_t capacity) {
  std::vector<Rec> out;
  Rec r;
  // Bounded by the capacity: the satellite list cuts indexes to 8 bits, so
  // an unbounded walk could wrap around.
  for (int32_t v = 0; v < capacity; ++v) {
    if (GetNodeParamByVisibleIndex(kind, &r, v) != RESULT_OK) break;
    out.push_back(r);
  }
  return out;
}

}  // namespace

// When loading fails, the vectors keep what they held before.
int32_t Database::Load(const std::string& path) {
  const int32_t result = LoadDBFromFile(path.c_str());
  if (result == RESULT_OK) Refresh();
  return result;
}

void Database::Refresh() {
  sats_ = Visible<SatNodeParam>(LIST_SAT, CHANBASE_SAT_SLOT_COUNT);
  tps_ = Visible<TPNodeParam>(LIST_TP, CHANBASE_TP_SLOT_COUNT);
  progs_ = Visible<ProgNodeParam>(LIST_PROG, CHANBASE_PROG_SLOT_COUNT);
}

// Replaces only this object's vectors; the library is not touched, and a later Refresh overwrites
// them with its lists.
void Database::Assign(std::vector<SatNodeParam> sats,
                      std::vector<TPNodeParam> tps,
                      std::vector<ProgNodeParam> progs) {
  sats_ = std::move(sats);
  tps_ = std::move(tps);
  progs_ = std::move(progs);
}

int Database::SatIndex(int64_t id) const {
  if (id < 0 || id >= CHANBASE_SAT_SLOT_COUNT) return -1;
  for (std::size_t i = 0; i < sats_.size(); ++i)
    if (sats_[i].NodeID == id) return static_cast<int>(i);
  return -1;
}

int Database::TPIndex(int64_t id) const {
  if (id < 0 || id >= CHANBASE_TP_SLOT_COUNT) return -1;
  for (std::size_t i = 0; i < tps_.size(); ++i)
    if (tps_[i].NodeID == id) return static_cast<int>(i);
  return -1;
}

// Returns a list because several programs may share a node ID; it is empty when none has it.
std::vector<int> Database::ProgIndexes(int64_t id) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < progs_.size(); ++i)
    if (progs_[i].NodeID == id) out.push_back(static_cast<int>(i));
  return out;
}

// Each comparison adds 0 or 1.
int Database::TPsOfSat(int32_t satId) const {
  int n = 0;
  for (const TPNodeParam& t : tps_) n += t.SatNodeID == satId;
  return n;
}

int Database::ProgsOfSat(int32_t satId) const {
  int n = 0;
  for (const ProgNodeParam& p : progs_) n += p.SatNodeID == satId;
  return n;
}

int Database::ProgsOfTP(int32_t tpId) const {
  int n = 0;
  for (const ProgNodeParam& p : progs_) n += p.TPNodeID == tpId;
  return n;
}

// Nine digits at most keep the value within 999999999, so it also fits in 32 bits. Leading zeros
// are accepted: "042" goes 0, 4, 42. On failure *value is left alone.
bool ParseNumber(const std::string& text, int64_t* value) {
  if (text.empty() || text.size() > 9) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

}  // namespace chanbase_cli
