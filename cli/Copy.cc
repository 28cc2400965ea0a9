// copy: programs of another file added to FILE through AddNode, with their
// transponders and satellites. FILE's own satellite or transponder is used
// where it has one with the same bytes; what FILE lacks is added. Whether
// every list has room is known before the first record goes in.
#include <cstring>
#include <map>
#include <set>

#include "Commands.h"
#include "Editing.h"
#include "Text.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

namespace {

// Records copied by value, still under OTHER's node IDs; the edit translates those IDs when it
// adds them to FILE. Programs keep the order in which they were named.
struct Source {
  std::vector<ProgNodeParam> progs;
  std::vector<SatNodeParam> sats;  // each satellite the programs need, once
  std::vector<TPNodeParam> tps;    // each transponder they need, once
};

// Equality of two transponders from different files. The satellite ID is zeroed in both copies
// first, because one satellite can have a different ID in each file; the caller has to match the
// satellites itself.
bool SameTP(const TPNodeParam& a, const TPNodeParam& b) {
  TPNodeParam x = a, y = b;
  x.SatNodeID = y.SatNodeID = 0;
  return std::memcmp(&x, &y, CHANBASE_TP_SLOT_SIZE) == 0;
}

std::string Room(const char* list, std::size_t capacity, std::size_t has,
                 std::size_t adds) {
  return "the " + std::string(list) + " list holds " +
         std::to_string(capacity) + ", the file has " + std::to_string(has) +
         " and the copy adds " + std::to_string(adds);
}

}  // namespace

int RunCopy(const EditTarget& target, const std::string& from,
            const std::vector<std::string>& ids) {
  Source src;
  {
    // One database in the library at a time: what the copy needs from
    // OTHER is copied out before FILE is loaded.
    FileFacts facts;
    Database other;
    int rc = OpenDatabase(from, &facts, &other);
    if (rc != kExitOk) return rc;
    std::set<int32_t> seen, sats, tps;
    for (const std::string& text : ids) {
      int index;
      if ((rc = ResolveProg(other, text, &index)) != kExitOk) {
        PrintError("  (the programs to copy are named by their IDs in " +
                   Shown(from) + ")");
        return rc;
      }
      const ProgNodeParam& p = other.progs()[static_cast<std::size_t>(index)];
      // Duplicates are judged by the resolved node ID, not by the text typed.
      if (!seen.insert(p.NodeID).second) {
        PrintError("program " + std::to_string(p.NodeID) +
                   " is named twice");
        return kExitUnreadable;
      }
      const int s = other.SatIndex(p.SatNodeID);
      const int t = other.TPIndex(p.TPNodeID);
      // Requiring the transponder to lie on the program's own satellite also means that src.sats
      // holds the satellite of each record in src.tps. The satOf.at() lookup for new transponders
      // relies on that.
      if (s < 0 || t < 0 ||
          other.tps()[static_cast<std::size_t>(t)].SatNodeID != p.SatNodeID) {
        PrintError("program " + std::to_string(p.NodeID) + " " + Quoted(p) +
                   " of " + from +
                   " is on no transponder of its satellite there, so it has "
                   "none to bring along");
        return kExitFailed;
      }
      src.progs.push_back(p);
      // insert() reports true only for an ID not seen before, so two programs on one satellite
      // bring along a single satellite record.
      if (sats.insert(p.SatNodeID).second)
        src.sats.push_back(other.sats()[static_cast<std::size_t>(s)]);
      if (tps.insert(p.TPNodeID).second)
        src.tps.push_back(other.tps()[static_cast<std::size_t>(t)]);
    }
  }

  // By the time this runs, the library holds FILE and OTHER's Database is gone, so the step works
  // from src alone.
  return RunEdit(target, [&](Database& db, std::string* done) -> int {
    // OTHER's satellite ID -> FILE's; kept apart: those to add.
    std::map<int32_t, int32_t> satOf, tpOf;
    std::vector<SatNodeParam> newSats;
    for (const SatNodeParam& s : src.sats) {
      bool found = false;
      for (const SatNodeParam& mine : db.sats())
        if (std::memcmp(mine.Opaque0, s.Opaque0, CHANBASE_SAT_SLOT_SIZE) ==
            0) {
          satOf[s.NodeID] = mine.NodeID;
          found = true;
          break;
        }
      if (!found) newSats.push_back(s);
    }
    std::vector<TPNodeParam> newTPs;
    for (const TPNodeParam& t : src.tps) {
      bool found = false;
      // A satellite missing from satOf is one FILE lacks, so none of FILE's transponders can
      // belong to it and the search is skipped. Otherwise a match needs both FILE's ID for that
      // satellite and the same bytes.
      const auto sat = satOf.find(t.SatNodeID);
      if (sat != satOf.end())
        for (const TPNodeParam& mine : db.tps())
          if (mine.SatNodeID == sat->second && SameTP(mine, t)) {
            tpOf[t.NodeID] = mine.NodeID;
            found = true;
            break;
          }
      if (!found) newTPs.push_back(t);
    }
    const struct {
      const char* list;
      std::size_t capacity, has, adds;
    } room[] = {
        {"satellite", CHANBASE_SAT_SLOT_COUNT, db.sats().size(),
         newSats.size()},
        {"transponder", CHANBASE_TP_SLOT_COUNT, db.tps().size(),
         newTPs.size()},
        {"program", CHANBASE_PROG_SLOT_COUNT, db.progs().size(),
         src.progs.size()},
    };
    // All three lists are checked before the first AddNode. An exact fill passes: with a capacity
    // of 10 and 8 used, adding 2 is accepted and adding 3 is refused. Programs count in full,
    // since they are added without looking for equal ones in FILE.
    for (const auto& r : room)
      if (r.has + r.adds > r.capacity) {
        PrintError("cannot copy: " + Room(r.list, r.capacity, r.has, r.adds) +
                   "; nothing was changed");
        return kExitFailed;
      }

    // Satellites go in first, then transponders, then programs, because each record must carry
    // FILE's IDs of the ones it refers to. The loop variable is a copy since AddNode gets a
    // pointer to it and the new ID is read back from it; the old ID is saved beforehand as the map
    // key.
    for (SatNodeParam s : newSats) {
      const int32_t was = s.NodeID;
      const int32_t result = AddNode(LIST_SAT, &s);
      if (result != RESULT_OK) return Refused("cannot add a satellite", result);
      satOf[was] = s.NodeID;
    }
    for (TPNodeParam t : newTPs) {
      const int32_t was = t.NodeID;
      // satOf now covers every needed satellite, found or just added, so at() finds its key. It
      // must be looked up with OTHER's ID, which this assignment then overwrites.
      t.SatNodeID = static_cast<uint8_t>(satOf.at(t.SatNodeID));
      const int32_t result = AddNode(LIST_TP, &t);
      if (result != RESULT_OK)
        return Refused("cannot add a transponder", result);
      tpOf[was] = t.NodeID;
    }
    for (ProgNodeParam p : src.progs) {
      // Both references are rewritten from OTHER's IDs to FILE's; left as they were, they could
      // point at unrelated records in FILE.
      p.SatNodeID = static_cast<uint8_t>(satOf.at(p.SatNodeID));
      p.TPNodeID = static_cast<uint16_t>(tpOf.at(p.TPNodeID));
      const int32_t result = AddNode(LIST_PROG, &p);
      if (result != RESULT_OK) return Refused("cannot add a program", result);
    }
    // db still holds the lists as read before the additions.
    db.Refresh();
    *done = "copied " + Plural(src.progs.size(), "program", "programs") +
            " from " + from + ": added " +
            Plural(newSats.size(), "satellite", "satellites") + " and " +
            Plural(newTPs.size(), "transponder", "transponders") + ", used " +
            Plural(src.sats.size() - newSats.size(), "satellite",
                   "satellites") +
            " and " +
            Plural(src.tps.size() - newTPs.size(), "transponder",
                   "transponders") +
            " of " + target.file + " with the same bytes";
    return kExitOk;
  });
}

}  // namespace chanbase_cli
