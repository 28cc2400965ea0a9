#include "Database.h"

#include <utility>

#include "Console.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

namespace {

// Into the vector's own memory, which a full list fills again as it is.
template <class Rec>
void ReadVisible(int32_t kind, int32_t capacity, std::vector<Rec>* out) {
  out->clear();
  // Once, for a list as full as it may be: growing copies every record
  // read so far, into memory the system gives anew each time.
  out->reserve(static_cast<std::size_t>(capacity));
  Rec r;
  // Bounded by the capacity: the satellite list cuts indexes to 8 bits, so
  // an unbounded walk could wrap around.
  for (int32_t v = 0; v < capacity; ++v) {
    if (GetNodeParamByVisibleIndex(kind, &r, v) != RESULT_OK) break;
    out->push_back(r);
  }
}

// By node ID below capacity, the visible index of the first record that
// bears it, or -1.
template <class Rec>
std::vector<int> FirstAt(const std::vector<Rec>& recs, int capacity) {
  std::vector<int> at(static_cast<std::size_t>(capacity), -1);
  for (std::size_t i = recs.size(); i-- > 0;) {
    const int64_t id = recs[i].NodeID;
    if (id >= 0 && id < capacity)
      at[static_cast<std::size_t>(id)] = static_cast<int>(i);
  }
  return at;
}

}  // namespace

int32_t Database::Load(const std::string& path) {
  const int32_t result = LoadDBFromFile(path.c_str());
  if (result == RESULT_OK) Refresh();
  return result;
}

void Database::Refresh() {
  ReadVisible(LIST_SAT, CHANBASE_SAT_SLOT_COUNT, &sats_);
  ReadVisible(LIST_TP, CHANBASE_TP_SLOT_COUNT, &tps_);
  ReadVisible(LIST_PROG, CHANBASE_PROG_SLOT_COUNT, &progs_);
  IndexOwners();
}

void Database::ReadProgs() const {
  ReadVisible(LIST_PROG, CHANBASE_PROG_SLOT_COUNT, &progs_);
  IndexProgs();
}

void Database::IndexProgs() const {
  progAt_.clear();
  progAt_.reserve(progs_.size());
  for (std::size_t i = 0; i < progs_.size(); ++i)
    progAt_.emplace(progs_[i].NodeID, static_cast<int>(i));
  progsStale_ = false;
}

void Database::IndexOwners() {
  satAt_ = FirstAt(sats_, CHANBASE_SAT_SLOT_COUNT);
  tpAt_ = FirstAt(tps_, CHANBASE_TP_SLOT_COUNT);
  IndexProgs();
}

void Database::ProgReplaced(const ProgNodeParam& rec) {
  if (progsStale_) return;  // read whole when next asked for
  const auto at = progAt_.find(rec.NodeID);
  if (at == progAt_.end())
    progsStale_ = true;
  else
    progs_[static_cast<std::size_t>(at->second)] = rec;
}

bool Database::HasProg(int64_t id) const {
  // The set of programs is the one of the last read, whatever their order.
  return id >= INT32_MIN && id <= INT32_MAX &&
         progAt_.count(static_cast<int32_t>(id)) != 0;
}

bool Database::ProgByID(int64_t id, ProgNodeParam* rec) const {
  if (!HasProg(id)) return false;
  // The library reads IDs below its capacity; the order is read for others.
  if (progsStale_ &&
      (id >= CHANBASE_PROG_SLOT_COUNT ||
       GetNodeParamByNodeID(LIST_PROG, rec, static_cast<int32_t>(id)) !=
           RESULT_OK))
    ReadProgs();
  if (!progsStale_)
    *rec =
        progs_[static_cast<std::size_t>(progAt_.at(static_cast<int32_t>(id)))];
  return true;
}

void Database::Assign(std::vector<SatNodeParam> sats,
                      std::vector<TPNodeParam> tps,
                      std::vector<ProgNodeParam> progs) {
  sats_ = std::move(sats);
  tps_ = std::move(tps);
  progs_ = std::move(progs);
  IndexOwners();
}

int Database::SatIndex(int64_t id) const {
  if (id < 0 || id >= CHANBASE_SAT_SLOT_COUNT) return -1;
  return satAt_[static_cast<std::size_t>(id)];
}

int Database::TPIndex(int64_t id) const {
  if (id < 0 || id >= CHANBASE_TP_SLOT_COUNT) return -1;
  return tpAt_[static_cast<std::size_t>(id)];
}

int Database::ProgIndex(int64_t id) const {
  if (progsStale_) ReadProgs();
  if (id < INT32_MIN || id > INT32_MAX) return -1;
  const auto at = progAt_.find(static_cast<int32_t>(id));
  return at == progAt_.end() ? -1 : at->second;
}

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

int ReadFactsOrFail(const std::string& path, FileFacts* facts) {
  std::string error;
  if (ReadFileFacts(path, facts, &error)) return kExitOk;
  PrintError(Tr("cannot read {file}: {reason}",
                {{"file", Shown(path)}, {"reason", error}}));
  return kExitUnreadable;
}

int LoadOrFail(const std::string& path, const FileFacts& facts, Database* db) {
  const int32_t result = db->Load(path);
  if (result == RESULT_OK) return kExitOk;
  PrintError(Tr("cannot load {file}: {reason}",
                {{"file", Shown(path)}, {"reason", ExplainLoad(result)}}));
  if (result == RESULT_READ_FAILED)
    for (const std::string& p : facts.LimitProblems()) PrintError("  " + p);
  if (result == RESULT_BAD_CHECKSUM && facts.payloadInside)
    PrintError("  " + Tr("the header stores {stored}, the payload sums to "
                         "{computed}",
                         {{"stored", Hex16(facts.storedChecksum)},
                          {"computed", Hex16(facts.computedChecksum)}}));
  return result == RESULT_OPEN_FAILED ? kExitUnreadable : kExitFailed;
}

int OpenDatabase(const std::string& path, FileFacts* facts, Database* db) {
  const int rc = ReadFactsOrFail(path, facts);
  return rc != kExitOk ? rc : LoadOrFail(path, *facts, db);
}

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

int ParseOrFail(const std::string& text, const char* what, int64_t* value) {
  if (ParseNumber(text, value)) return kExitOk;
  // TRANSLATORS: {what} is "index", "satellite ID", "transponder ID" or
  // "program ID".
  PrintError(Tr("bad {what} '{text}': not a number of up to 9 digits",
                {{"what", Tr(what)}, {"text", Shown(text)}}));
  return kExitUnreadable;
}

int ResolveId(const Database& db, int32_t list, const std::string& text,
              int32_t* id, int* index) {
  struct Kind {
    const char* what;     // for ParseOrFail
    const char* missing;  // names what 'chanbase list' takes for them
  };
  const Kind kind =
      list == LIST_SAT
          ? Kind{chanbase_i18n::TrNoop("satellite ID"),
                 chanbase_i18n::TrNoop(
                     "no satellite has ID {id} (see: chanbase list FILE sats)")}
      : list == LIST_TP
          ? Kind{chanbase_i18n::TrNoop("transponder ID"),
                 chanbase_i18n::TrNoop("no transponder has ID {id} (see: "
                                       "chanbase list FILE tps)")}
          : Kind{chanbase_i18n::TrNoop("program ID"),
                 chanbase_i18n::TrNoop(
                     "no program has ID {id} (see: chanbase list FILE progs)")};
  int64_t v;
  const int rc = ParseOrFail(text, kind.what, &v);
  if (rc != kExitOk) return rc;
  // A program's index needs the programs' order; whether it is there does
  // not.
  const int found = list == LIST_SAT   ? db.SatIndex(v)
                    : list == LIST_TP  ? db.TPIndex(v)
                    : index != nullptr ? db.ProgIndex(v)
                                       : (db.HasProg(v) ? 0 : -1);
  if (found < 0) {
    PrintError(Tr(kind.missing, {{"id", v}}));
    return kExitFailed;
  }
  *id = static_cast<int32_t>(v);
  if (index != nullptr) *index = found;
  return kExitOk;
}

}  // namespace chanbase_cli
