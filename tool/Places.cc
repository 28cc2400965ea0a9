#include "Places.h"

#include <cstdint>

namespace chanbase_cli {

std::vector<SatPlace> SatPlaces(const Database& db) {
  // Satellite IDs are one byte: a count for each.
  std::vector<int> tps(256), progs(256);
  for (const TPNodeParam& t : db.tps()) ++tps[t.SatNodeID];
  for (const ProgNodeParam& p : db.progs()) ++progs[p.SatNodeID];
  std::vector<SatPlace> places;
  places.reserve(db.sats().size());
  for (const SatNodeParam& s : db.sats())
    places.push_back({static_cast<int>(places.size()) + 1, tps[s.NodeID],
                      progs[s.NodeID]});
  return places;
}

std::vector<TpPlace> TpPlaces(const Database& db) {
  // A program names its transponder by two bytes; a transponder whose ID
  // is wider is named by none.
  std::vector<int> progs(0x10000);
  for (const ProgNodeParam& p : db.progs()) ++progs[p.TPNodeID];
  std::vector<int> perSat(256);
  std::vector<TpPlace> places;
  places.reserve(db.tps().size());
  for (const TPNodeParam& t : db.tps())
    places.push_back({++perSat[t.SatNodeID],
                      t.NodeID >= 0 && t.NodeID <= 0xFFFF ? progs[t.NodeID] : 0});
  return places;
}

}  // namespace chanbase_cli
