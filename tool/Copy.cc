// copy: programs of another file added to FILE through AddNode, with their
// transponders and satellites. FILE's own satellite or transponder is used
// where it has one with the same bytes; what FILE lacks is added. Whether
// every list has room is known before the first record goes in.
#include "Copy.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "EditSteps.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

// What the copy takes out of OTHER, held by value so that it outlives OTHER's stay in the library.
// satRank runs parallel to sats and tpRank to tps; an entry added to one needs its partner in the
// other.
struct Source {
  std::vector<ProgNodeParam> progs;
  std::vector<SatNodeParam> sats;  // each satellite the programs need, once
  std::vector<TPNodeParam> tps;    // each transponder they need, once
  // How many records alike in every byte (transponders: on the same
  // satellite) come before each in OTHER: the n-th of a kind stands for
  // FILE's n-th of that kind where FILE has several.
  std::vector<std::size_t> satRank, tpRank;
};

// Compares one slot's worth of bytes starting at Opaque0, not the whole struct.
bool SameSat(const SatNodeParam& a, const SatNodeParam& b) {
  return std::memcmp(a.Opaque0, b.Opaque0, CHANBASE_SAT_SLOT_SIZE) == 0;
}

// Works on copies with the satellite ID zeroed, since the same satellite may bear different IDs in
// two files. Callers therefore have to check separately that the satellites correspond.
bool SameTP(const TPNodeParam& a, const TPNodeParam& b) {
  TPNodeParam x = a, y = b;
  x.SatNodeID = y.SatNodeID = 0;
  return std::memcmp(&x, &y, CHANBASE_TP_SLOT_SIZE) == 0;
}

// Counts the records before index that are the same as the one there. For a list A, B, A, A and
// index 3 the result is 2: that record is the third A.
template <class Rec, class Same>
std::size_t RankAmong(const std::vector<Rec>& all, std::size_t index,
                      Same same) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < index; ++i) n += same(all[i], all[index]);
  return n;
}

// words names the list: "the satellite list holds {capacity}, ...".
std::string Room(const char* words, std::size_t capacity, std::size_t has,
                 std::size_t adds) {
  // Both counts are unsigned, so a list already over its capacity would wrap around to a huge
  // number without this test.
  const std::size_t fit = has < capacity ? capacity - has : 0;
  return Tr(
      words,
      {{"capacity", capacity}, {"has", has}, {"adds", adds}, {"fit", fit}});
}

}  // namespace

// Loads OTHER and hands its records over; RunCopyFrom does the rest without needing OTHER in the
// library.
int RunCopy(const EditTarget& target, const std::string& from,
            const std::vector<std::string>& ids) {
  // One database in the library at a time: what the copy needs from
  // OTHER is copied out before FILE is loaded.
  FileFacts facts;
  Database other;
  const int rc = OpenDatabase(from, &facts, &other);
  if (rc != kExitOk) return rc;
  return RunCopyFrom(target, other, from, ids);
}

// Works in two phases. The first resolves every ID and gathers the needed records from other,
// before any editing session starts; the second, inside RunEdit, matches them against FILE, checks
// the room and adds what is missing.
int RunCopyFrom(const EditTarget& target, const Database& other,
                const std::string& from, const std::vector<std::string>& ids) {
  Source src;
  {
    int rc;
    // Node IDs of OTHER already handled, for programs, satellites and transponders, so that ten
    // programs on one transponder bring it along once.
    std::set<int32_t> seen, sats, tps;
    for (const std::string& text : ids) {
      int32_t id;
      int index;
      if ((rc = ResolveId(other, LIST_PROG, text, &id, &index)) != kExitOk) {
        PrintError("  " + Tr("(the programs to copy are named by their IDs in "
                             "{file})",
                             {{"file", Shown(from)}}));
        return rc;
      }
      const ProgNodeParam& p = other.progs()[static_cast<std::size_t>(index)];
      // Compared as a number, not as text: "7" and "007" name the same program and the second is
      // refused.
      if (!seen.insert(p.NodeID).second) {
        PrintError(Tr("program {id} is named twice", {{"id", p.NodeID}}));
        return kExitUnreadable;
      }
      const int s = other.SatIndex(p.SatNodeID);
      const int t = other.TPIndex(p.TPNodeID);
      // The later satOf.at and tpOf.at calls rest on this check. Since the transponder lies on the
      // program's own satellite, collecting that satellite also covers the one the transponder
      // refers to.
      if (s < 0 || t < 0 ||
          other.tps()[static_cast<std::size_t>(t)].SatNodeID != p.SatNodeID) {
        PrintError(
            Tr("program {id} {name} of {file} is on no transponder of "
               "its satellite there, so it has none to bring along",
               {{"id", p.NodeID},
                {"name", Quoted(p, target.encoding)},
                {"file", Shown(from)}}));
        return kExitFailed;
      }
      src.progs.push_back(p);
      const auto si = static_cast<std::size_t>(s);
      const auto ti = static_cast<std::size_t>(t);
      if (sats.insert(p.SatNodeID).second) {
        src.sats.push_back(other.sats()[si]);
        src.satRank.push_back(RankAmong(other.sats(), si, SameSat));
      }
      if (tps.insert(p.TPNodeID).second) {
        src.tps.push_back(other.tps()[ti]);
        // Here both records come from OTHER, so their satellite IDs can be compared directly,
        // which SameTP leaves out.
        src.tpRank.push_back(RankAmong(
            other.tps(), ti, [](const TPNodeParam& a, const TPNodeParam& b) {
              return a.SatNodeID == b.SatNodeID && SameTP(a, b);
            }));
      }
    }
  }

  return RunEdit(target, [&](Database& db, std::string* done) -> int {
    // OTHER's satellite ID -> FILE's; kept apart: those to add.
    std::map<int32_t, int32_t> satOf, tpOf;
    // Satellites are matched before transponders, because a transponder can only match one of
    // FILE's on the satellite that its own was mapped to.
    std::vector<SatNodeParam> newSats;
    for (std::size_t k = 0; k < src.sats.size(); ++k) {
      const SatNodeParam& s = src.sats[k];
      // FILE's IDs with the same bytes, in list order. The rank picks among them and is capped at
      // the last: with rank 2 and only two alike, min(2, 1) takes the second.
      std::vector<int32_t> alike;
      for (const SatNodeParam& mine : db.sats())
        if (SameSat(mine, s)) alike.push_back(mine.NodeID);
      if (alike.empty())
        newSats.push_back(s);
      else
        satOf[s.NodeID] = alike[std::min(src.satRank[k], alike.size() - 1)];
    }
    std::vector<TPNodeParam> newTPs;
    for (std::size_t k = 0; k < src.tps.size(); ++k) {
      const TPNodeParam& t = src.tps[k];
      std::vector<int32_t> alike;
      // No entry means the satellite itself is still to be added, so FILE cannot have this
      // transponder on it yet and it is new too.
      const auto sat = satOf.find(t.SatNodeID);
      if (sat != satOf.end())
        for (const TPNodeParam& mine : db.tps())
          if (mine.SatNodeID == sat->second && SameTP(mine, t))
            alike.push_back(mine.NodeID);
      if (alike.empty())
        newTPs.push_back(t);
      else
        tpOf[t.NodeID] = alike[std::min(src.tpRank[k], alike.size() - 1)];
    }
    // The messages are only marked for translation here; Room translates them once the numbers are
    // known.
    const struct {
      const char* list;
      std::size_t capacity, has, adds;
    } room[] = {
        {chanbase_i18n::TrNoop("the satellite list holds {capacity}, the file "
                               "has {has} and the copy adds {adds}: {fit} "
                               "more fit"),
         CHANBASE_SAT_SLOT_COUNT, db.sats().size(), newSats.size()},
        {chanbase_i18n::TrNoop("the transponder list holds {capacity}, the "
                               "file has {has} and the copy adds {adds}: "
                               "{fit} more fit"),
         CHANBASE_TP_SLOT_COUNT, db.tps().size(), newTPs.size()},
        {chanbase_i18n::TrNoop("the program list holds {capacity}, the file "
                               "has {has} and the copy adds {adds}: {fit} "
                               "more fit"),
         CHANBASE_PROG_SLOT_COUNT, db.progs().size(), src.progs.size()},
    };
    // All three lists are checked before the first AddNode, so a full program list cannot leave
    // new satellites behind. With a capacity of 100, 98 present and 5 to add, 103 exceeds 100 and
    // the message says 2 more fit.
    for (const auto& r : room)
      if (r.has + r.adds > r.capacity) {
        PrintError(Tr("cannot copy: {reason}; nothing was changed",
                      {{"reason", Room(r.list, r.capacity, r.has, r.adds)}}));
        return kExitFailed;
      }

    // Taken by value because AddNode gets a pointer to the record and its NodeID is read back
    // afterwards; was keeps OTHER's ID as the key for the map.
    for (SatNodeParam s : newSats) {
      const int32_t was = s.NodeID;
      const int32_t result = AddNode(LIST_SAT, &s);
      if (result != RESULT_OK)
        return Refused(Tr("cannot add a satellite"), result);
      satOf[was] = s.NodeID;
    }
    // Has to follow the satellites: only now does satOf hold an entry for every satellite, matched
    // or added. The ID is rewritten to FILE's before the record goes in.
    for (TPNodeParam t : newTPs) {
      const int32_t was = t.NodeID;
      t.SatNodeID = static_cast<uint8_t>(satOf.at(t.SatNodeID));
      const int32_t result = AddNode(LIST_TP, &t);
      if (result != RESULT_OK)
        return Refused(Tr("cannot add a transponder"), result);
      tpOf[was] = t.NodeID;
    }
    std::vector<int32_t> added;
    // Comes last, when both maps are complete. Programs are added in the order the caller named
    // them, and are not matched against those FILE already has.
    for (ProgNodeParam p : src.progs) {
      p.SatNodeID = static_cast<uint8_t>(satOf.at(p.SatNodeID));
      p.TPNodeID = static_cast<uint16_t>(tpOf.at(p.TPNodeID));
      const int32_t result = AddNode(LIST_PROG, &p);
      if (result != RESULT_OK)
        return Refused(Tr("cannot add a program"), result);
      added.push_back(p.NodeID);
    }
    // AddNode changed the library's lists, not db's copies; without this, ProgIndex would search
    // the old programs and return -1 for new IDs.
    db.Refresh();
    std::vector<int> addedAt;
    for (int32_t id : added) addedAt.push_back(db.ProgIndex(id));
    NoteSavedPlaces(db, addedAt, target.encoding);
    *done = TrN(
        "Copied {n} program from {from}: added {newSats} and "
        "{newTps}, used {sats} and {tps} of {file} with the same bytes.",
        "Copied {n} programs from {from}: added {newSats} and "
        "{newTps}, used {sats} and {tps} of {file} with the same bytes.",
        src.progs.size(),
        {{"from", Shown(from)},
         {"newSats", TrN("{n} satellite", "{n} satellites", newSats.size())},
         {"newTps", TrN("{n} transponder", "{n} transponders", newTPs.size())},
         {"sats", TrN("{n} satellite", "{n} satellites",
                      src.sats.size() - newSats.size())},
         {"tps", TrN("{n} transponder", "{n} transponders",
                     src.tps.size() - newTPs.size())},
         {"file", Shown(target.file)}});
    return kExitOk;
  });
}

}  // namespace chanbase_cli
