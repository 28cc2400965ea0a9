#include "EditSteps.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "Charsets.h"
#include "Console.h"
#include "DeleteCascade.h"
#include "Glob.h"
#include "ReceiverLists.h"
#include "Replace.h"
#include "SaveEffects.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

// The programs named by these IDs, each once, in the order first named.
int ResolveProgs(const Database& db, const std::vector<std::string>& texts,
                 std::vector<int>* indexes) {
  for (const std::string& t : texts) {
    int32_t id;
    int index;
    const int rc = ResolveId(db, LIST_PROG, t, &id, &index);
    if (rc != kExitOk) return rc;
    // An ID given twice names one program, and is counted once.
    if (std::find(indexes->begin(), indexes->end(), index) == indexes->end())
      indexes->push_back(index);
  }
  return kExitOk;
}

// The same by node ID, which needs no order of the programs.
int ResolveProgIDs(const Database& db, const std::vector<std::string>& texts,
                   std::vector<int32_t>* ids) {
  for (const std::string& t : texts) {
    int32_t id;
    const int rc = ResolveId(db, LIST_PROG, t, &id);
    if (rc != kExitOk) return rc;
    if (std::find(ids->begin(), ids->end(), id) == ids->end())
      ids->push_back(id);
  }
  return kExitOk;
}

int SelectProgIDs(const std::vector<int32_t>& ids) {
  for (int32_t id : ids) {
    const int32_t result = SelectNode(LIST_PROG, id);
    if (result != RESULT_OK) {
      PrintError(Tr("cannot select program {id}: {reason}",
                    {{"id", id}, {"reason", ExplainEdit(result)}}));
      return kExitFailed;
    }
  }
  return kExitOk;
}

}  // namespace

int SelectProgs(const Database& db, const std::vector<int>& indexes) {
  std::vector<int32_t> ids;
  for (int index : indexes)
    ids.push_back(db.progs()[static_cast<std::size_t>(index)].NodeID);
  return SelectProgIDs(ids);
}

int Refused(const std::string& what, int32_t result) {
  // TRANSLATORS: {what} is what could not be done ("cannot sort").
  PrintError(Tr("{what}: {reason}; nothing was written",
                {{"what", what}, {"reason", ExplainEdit(result)}}));
  return kExitFailed;
}

int DeletePrograms(Database& db, const std::vector<int>& indexes) {
  int rc = SelectProgs(db, indexes);
  if (rc != kExitOk) return rc;
  const int32_t result = DeleteSelectedNodes(LIST_PROG);
  if (result != RESULT_OK)
    return Refused(Tr("cannot delete the programs"), result);
  db.Refresh();
  return kExitOk;
}

void PutName(ProgNodeParam* rec, const std::string& name) {
  std::memcpy(rec->Name, name.data(), name.size());
  rec->Name[name.size()] = '\0';
}

int SetName(ProgNodeParam* rec, const std::string& name) {
  PutName(rec, name);
  const int32_t result = UpdateNodeParam(LIST_PROG, rec);
  return result == RESULT_OK ? kExitOk : Refused(Tr("cannot rename"), result);
}

namespace {
bool g_holding = false;
std::vector<int32_t> g_held;  // node IDs, in the order the notes come
}  // namespace

void HoldSavedPlaces() {
  g_holding = true;
  g_held.clear();
}

void NoteHeldSavedPlaces(const Database* db, NameEncoding encoding) {
  g_holding = false;
  std::vector<int> indexes;
  if (db != nullptr) {
    std::unordered_map<int32_t, int> at;
    for (std::size_t i = 0; i < db->progs().size(); ++i)
      at.emplace(db->progs()[i].NodeID, static_cast<int>(i));
    std::vector<bool> told(db->progs().size(), false);
    for (int32_t id : g_held) {
      const auto found = at.find(id);  // gone when a later line deleted it
      if (found == at.end() || told[static_cast<std::size_t>(found->second)])
        continue;
      told[static_cast<std::size_t>(found->second)] = true;
      indexes.push_back(found->second);
    }
  }
  g_held.clear();
  if (!indexes.empty()) NoteSavedPlaces(*db, indexes, encoding);
}

void NoteSavedPlacesByID(const Database& db, const std::vector<int32_t>& ids,
                         NameEncoding encoding) {
  if (g_holding) {
    g_held.insert(g_held.end(), ids.begin(), ids.end());
    return;
  }
  std::vector<int> indexes;
  for (int32_t id : ids) indexes.push_back(db.ProgIndex(id));
  NoteSavedPlaces(db, indexes, encoding);
}

void NoteSavedPlaces(const Database& db, const std::vector<int>& indexes,
                     NameEncoding encoding) {
  if (g_holding) {
    for (int i : indexes)
      g_held.push_back(db.progs()[static_cast<std::size_t>(i)].NodeID);
    return;
  }
  constexpr std::size_t kMaxNotes = 10;
  const std::vector<int> saved = SavedIndexes(db);
  std::size_t notes = 0;
  for (int i : indexes) {
    const ProgNodeParam& p = db.progs()[static_cast<std::size_t>(i)];
    const int at = saved[static_cast<std::size_t>(i)];
    if (at == i) continue;
    if (++notes > kMaxNotes) continue;
    // By name: a copy's node ID is the free node it took, which the save
    // renumbers.
    const std::string program = Quoted(p, encoding);
    if (at < 0)
      PrintError(Tr(
          "note: the save leaves {program} out of the file: {reason}",
          {{"program", program},
           {"reason", WhyDropped(db, p).empty()
                          ? Tr("it holds the programs of service types 1 and "
                               "2 only")
                          : WhyDropped(db, p)}}));
    else
      PrintError(
          Tr("note: the save puts {program} at index {at}, not {index}: "
             "it writes the programs of service type 1 first, then "
             "those of type 2",
             {{"program", program}, {"at", at}, {"index", i}}));
  }
  if (notes > kMaxNotes)
    PrintError(
        TrN("note: and {n} program more that the save puts elsewhere "
            "or leaves out",
            "note: and {n} programs more that the save puts elsewhere "
            "or leaves out",
            notes - kMaxNotes));
}

namespace {

int ParseType(const std::string& text, int* type) {
  int64_t v;
  if (!ParseNumber(text, &v) || v > 255) {
    PrintError(Tr("bad service type '{text}': not a number from 0 to 255",
                  {{"text", Shown(text)}}));
    return kExitUnreadable;
  }
  *type = static_cast<int>(v);
  return kExitOk;
}

}  // namespace

std::vector<std::vector<int>> DuplicateGroups(const Database& db) {
  std::map<std::pair<int32_t, std::string>, std::vector<int>> byKey;
  std::vector<std::pair<int32_t, std::string>> firstSeen;
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const ProgNodeParam& p = db.progs()[i];
    auto key = std::make_pair(int32_t{p.TPNodeID}, NameBytes(p));
    std::vector<int>& group = byKey[key];
    if (group.empty()) firstSeen.push_back(key);
    group.push_back(static_cast<int>(i));
  }
  std::vector<std::vector<int>> out;
  for (const auto& key : firstSeen)
    if (byKey[key].size() > 1) out.push_back(byKey[key]);
  return out;
}

EditStep SortStep(const EditArgs& a) {
  return [a](Database& db, std::string* done) {
    static const std::map<std::string, int32_t> kKeys = {
        {"id", SORT_BY_NODEID},
        {"name", SORT_BY_NAME},
        {"tp", SORT_BY_TP},
        {"sat", SORT_BY_SAT},
        {"flag", SORT_BY_FLAG_BIT6}};
    int rc;
    int32_t satId = -1;
    if (!a.sat.empty() && (rc = ResolveId(db, LIST_SAT, a.sat, &satId)) != kExitOk)
      return rc;
    std::vector<int> chosen;
    for (std::size_t i = 0; i < db.progs().size(); ++i)
      if (satId < 0 || db.progs()[i].SatNodeID == satId)
        chosen.push_back(static_cast<int>(i));
    if (chosen.empty()) {
      PrintError(satId < 0 ? std::string(Tr("no programs to sort"))
                           : Tr("satellite {id} has no programs to sort",
                                {{"id", satId}}));
      return static_cast<int>(kExitFailed);
    }
    if ((rc = SelectProgs(db, chosen)) != kExitOk) return rc;
    const int32_t result = SortSelected(LIST_PROG, kKeys.at(a.key));
    if (result != RESULT_OK) return Refused(Tr("cannot sort"), result);
    db.Refresh();
    *done = TrN("sorted {n} program by {key}", "sorted {n} programs by {key}",
                chosen.size(), {{"key", a.key}});
    return static_cast<int>(kExitOk);
  };
}

EditStep DeleteStep(const EditArgs& a) {
  return [a](Database& db, std::string* done) -> int {
    const bool filter = !a.type.empty() || !a.glob.empty();
    const int modes = !a.progs.empty() + a.duplicates + filter +
                      (!filter && !a.duplicates && !a.sat.empty()) +
                      (!filter && !a.duplicates && !a.tp.empty());
    if (modes != 1 ||
        (!a.progs.empty() && (!a.sat.empty() || !a.tp.empty())) ||
        (a.duplicates && filter)) {
      PrintError(
          Tr("give exactly one of --sat, --tp, --prog and --duplicates, or the "
             "filters --type and --name (with --sat or --tp at most)"));
      return kExitUnreadable;
    }
    int rc;
    if (filter || a.duplicates) {
      int type = -1;
      int32_t satId = -1, tpId = -1;
      if (!a.type.empty() && (rc = ParseType(a.type, &type)) != kExitOk)
        return rc;
      if (!a.sat.empty() && (rc = ResolveId(db, LIST_SAT, a.sat, &satId)) != kExitOk)
        return rc;
      if (!a.tp.empty() && (rc = ResolveId(db, LIST_TP, a.tp, &tpId)) != kExitOk)
        return rc;
      auto inScope = [&](const ProgNodeParam& p) {
        return (satId < 0 || p.SatNodeID == satId) &&
               (tpId < 0 || p.TPNodeID == tpId);
      };
      std::vector<int> gone;
      if (a.duplicates) {
        for (const std::vector<int>& group : DuplicateGroups(db))
          for (std::size_t k = 1; k < group.size(); ++k)
            if (inScope(db.progs()[static_cast<std::size_t>(group[k])]))
              gone.push_back(group[k]);
        std::sort(gone.begin(), gone.end());
      } else {
        for (std::size_t i = 0; i < db.progs().size(); ++i) {
          const ProgNodeParam& p = db.progs()[i];
          if (inScope(p) && (type < 0 || p.ServiceType == type) &&
              (a.glob.empty() ||
               GlobMatch(a.glob, ProgName(p, nullptr, a.encoding))))
            gone.push_back(static_cast<int>(i));
        }
      }
      if (gone.empty()) {
        PrintError(a.duplicates ? Tr("no duplicates to delete")
                                : Tr("no program matches; nothing to delete"));
        return kExitFailed;
      }
      if ((rc = DeletePrograms(db, gone)) != kExitOk) return rc;
      *done =
          a.duplicates
              ? TrN("deleted {n} program, each the repeat of an earlier "
                    "one",
                    "deleted {n} programs, each the repeat of an earlier "
                    "one",
                    gone.size())
              : TrN("deleted {n} program", "deleted {n} programs", gone.size());
      return kExitOk;
    }
    if (!a.sat.empty()) {
      int32_t id;
      if ((rc = ResolveId(db, LIST_SAT, a.sat, &id)) != kExitOk) return rc;
      const CascadeCounts gone = SatelliteCascade(db, id);
      const std::size_t tps = gone.transponders, ps = gone.programs;
      const int32_t result = DeleteSatellite(id);
      if (result != RESULT_OK)
        return Refused(Tr("cannot delete the satellite"), result);
      db.Refresh();
      *done =
          Tr("deleted satellite {id} with {transponders} and {programs}",
             {{"id", id},
              {"transponders", TrN("{n} transponder", "{n} transponders", tps)},
              {"programs", TrN("{n} program", "{n} programs", ps)}});
      return kExitOk;
    }
    if (!a.tp.empty()) {
      int32_t id;
      if ((rc = ResolveId(db, LIST_TP, a.tp, &id)) != kExitOk) return rc;
      const std::size_t ps = TransponderCascade(db, id).programs;
      const int32_t result = DeleteTransponder(id);
      if (result != RESULT_OK)
        return Refused(Tr("cannot delete the transponder"), result);
      db.Refresh();
      *done =
          TrN("deleted transponder {id} with {n} program",
              "deleted transponder {id} with {n} programs", ps, {{"id", id}});
      return kExitOk;
    }
    std::vector<int> indexes;
    if ((rc = ResolveProgs(db, a.progs, &indexes)) != kExitOk) return rc;
    const std::size_t before = db.progs().size();
    if ((rc = DeletePrograms(db, indexes)) != kExitOk) return rc;
    *done = TrN("deleted {n} program", "deleted {n} programs",
                before - db.progs().size());
    return kExitOk;
  };
}

namespace {

// move --to-number: the programs' place counted within the TV or the
// Radio list, as the receiver numbers them.
int MoveToNumber(Database& db, const EditArgs& a, std::string* done) {
  std::vector<int> indexes;
  int rc;
  if ((rc = ResolveProgs(db, a.progs, &indexes)) != kExitOk) return rc;
  ReceiverList list = ReceiverList::kTv;
  if (!a.list.empty()) {
    if (a.list != "tv" && a.list != "radio") {
      PrintError(
          Tr("--list {list}: give tv or radio", {{"list", Shown(a.list)}}));
      return kExitUnreadable;
    }
    ParseReceiverList(a.list, &list);
  } else if ((rc = ListOfPrograms(db, indexes, &list)) != kExitOk) {
    return rc;
  }
  Place place;
  if (a.toNumber == "top") {
    place.kind = PlaceKind::kTop;
  } else if (a.toNumber == "bottom") {
    place.kind = PlaceKind::kBottom;
  } else if ((rc = ParseOrFail(a.toNumber, "number", &place.at)) != kExitOk) {
    return rc;
  }
  std::vector<int32_t> ids;
  for (int i : indexes)
    ids.push_back(db.progs()[static_cast<std::size_t>(i)].NodeID);
  return MoveInListStep(list, ids, place)(db, done);
}

}  // namespace

EditStep MoveStep(const EditArgs& a) {
  return [a](Database& db, std::string* done) -> int {
    if (!a.toNumber.empty() && a.toId.empty() && a.toIndex.empty())
      return MoveToNumber(db, a, done);
    if (a.toId.empty() == a.toIndex.empty() || !a.list.empty()) {
      PrintError(a.list.empty()
                     ? Tr("give exactly one of --to and --to-index, or "
                          "--to-number")
                     : Tr("--list goes with --to-number"));
      return kExitUnreadable;
    }
    // A move changes no record and the set of programs not at all: it
    // looks programs up by node ID and leaves the order to be read again
    // when something asks for it.
    std::vector<int32_t> ids;
    int rc;
    if ((rc = ResolveProgIDs(db, a.progs, &ids)) != kExitOk) return rc;
    int32_t targetId = 0;
    int64_t targetIndex = -1;
    if (!a.toId.empty()) {
      if ((rc = ResolveId(db, LIST_PROG, a.toId, &targetId)) != kExitOk)
        return rc;
    } else {
      if ((rc = ParseOrFail(a.toIndex, chanbase_i18n::TrNoop("index"),
                            &targetIndex)) != kExitOk)
        return rc;
      if (targetIndex >= static_cast<int64_t>(db.ProgCount())) {
        PrintError(Tr("index {index} is behind the last program, index {last}",
                      {{"index", targetIndex}, {"last", db.ProgCount() - 1}}));
        return kExitFailed;
      }
    }
    if ((rc = SelectProgIDs(ids)) != kExitOk) return rc;
    const int32_t result =
        a.toId.empty() ? MoveSelectedNodesToPositionByVisibleIndex(
                             LIST_PROG, static_cast<int32_t>(targetIndex))
                       : MoveSelectedNodesToPositionByID(LIST_PROG, targetId);
    if (result != RESULT_OK)
      return Refused(Tr("cannot move the programs"), result);
    db.OrderChanged();
    NoteSavedPlacesByID(db, ids, a.encoding);
    *done = a.toId.empty() ? TrN("moved {n} program to index {to}",
                                 "moved {n} programs to index {to}", ids.size(),
                                 {{"to", a.toIndex}})
                           : TrN("moved {n} program to program {to}",
                                 "moved {n} programs to program {to}",
                                 ids.size(), {{"to", a.toId}});
    return kExitOk;
  };
}

EditStep RenameStep(const EditArgs& a) {
  if (!a.replace.empty()) return ReplaceStep(a);
  return [a](Database& db, std::string* done) -> int {
    if (a.prog.empty() || !a.sat.empty() || !a.tp.empty() || !a.type.empty() ||
        !a.glob.empty() || a.regex || a.ignoreCase || a.skipRefused) {
      PrintError(
          Tr("give --prog ID and NAME, or --replace FROM TO with the filters"));
      return kExitUnreadable;
    }
    // The grammar first: a name refused says so before the program is
    // looked up.
    TypedName name = ParseTypedName(a.name, a.encoding);
    if (!name.ok()) {
      PrintError(name.problem);
      return kExitUnreadable;
    }
    int32_t id;
    int rc;
    if ((rc = ResolveId(db, LIST_PROG, a.prog, &id)) != kExitOk) return rc;
    ProgNodeParam rec;
    db.ProgByID(id, &rec);  // there: ResolveId found it
    const std::string old = Quoted(rec, a.encoding);
    if (a.encoding == NameEncoding::kAuto)
      name = ParseTypedName(a.name, a.encoding, NameBytes(rec));
    if ((rc = SetName(&rec, name.bytes)) != kExitOk) return rc;
    db.ProgReplaced(rec);  // the one record that changed
    *done = Tr(
        "renamed program {id} {old} to {new}",
        {{"id", rec.NodeID}, {"old", old}, {"new", Quoted(rec, a.encoding)}});
    return kExitOk;
  };
}

}  // namespace chanbase_cli
