#include "Places.h"

#include <cstdint>
#include <map>

namespace chanbase_cli {

std::vector<SatPlace> SatPlaces(const Database& db) {
  std::map<uint8_t, int> tps, progs;
  for (const TPNodeParam& t : db.tps()) ++tps[t.SatNodeID];
  for (const ProgNodeParam& p : db.progs()) ++progs[p.SatNodeID];
  std::vector<SatPlace> places;
  for (const SatNodeParam& s : db.sats()) {
    const uint8_t id = static_cast<uint8_t>(s.NodeID);
    places.push_back({static_cast<int>(places.size()) + 1, tps[id], progs[id]});
  }
  return places;
}

std::vector<TpPlace> TpPlaces(const Database& db) {
  std::map<uint16_t, int> progs;
  for (const ProgNodeParam& p : db.progs()) ++progs[p.TPNodeID];
  std::map<uint8_t, int> perSat;
  std::vector<TpPlace> places;
  for (const TPNodeParam& t : db.tps())
    places.push_back({++perSat[t.SatNodeID],
                      t.NodeID >= 0 && t.NodeID <= 0xFFFF
                          ? progs[static_cast<uint16_t>(t.NodeID)]
                          : 0});
  return places;
}

}  // namespace chanbase_cli
