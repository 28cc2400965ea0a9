/*
 * Predicts a save's result by checking each record's owners against the database, without changing
 * anything. WhyDropped decides whether a record survives, SaveWritesType whether a surviving
 * program reaches the file, and EffectsOfSave counts both outcomes, then compares SavedIndexes
 * with the present list positions.
 */
#include "SaveEffects.h"

#include "Translate.h"

namespace chanbase_cli {

bool SaveWritesType(uint8_t serviceType) {
  return serviceType == CHANBASE_SERVICE_TV ||
         serviceType == CHANBASE_SERVICE_RADIO;
}

std::string WhyDropped(const Database& db, const TPNodeParam& tp) {
  if (db.SatIndex(tp.SatNodeID) < 0)
    return chanbase_i18n::Tr("its satellite is not in the file");
  return "";
}

std::string WhyDropped(const Database& db, const ProgNodeParam& prog) {
  if (db.SatIndex(prog.SatNodeID) < 0)
    return chanbase_i18n::Tr("its satellite is not in the file");
  const int tp = db.TPIndex(prog.TPNodeID);
  if (tp < 0)
    return chanbase_i18n::Tr("its transponder is not in the file");
  // The transponder's own fate decides here, so a program can go although its own satellite is
  // present.
  if (!WhyDropped(db, db.tps()[static_cast<std::size_t>(tp)]).empty())
    return chanbase_i18n::Tr("its transponder's satellite is not in the file");
  return "";
}

SaveEffects EffectsOfSave(const Database& db) {
  SaveEffects e;
  for (const TPNodeParam& t : db.tps())
    e.tpsDropped += !WhyDropped(db, t).empty();
  for (const ProgNodeParam& p : db.progs()) {
    if (!WhyDropped(db, p).empty())
      ++e.progsDropped;
    else if (!SaveWritesType(p.ServiceType))
      ++e.progsLeftOut;
  }
  const std::vector<int> saved = SavedIndexes(db);
  // The -1 entries count as dropped or left out, not as moved. Service types 2, 1, 1 give 2, 0, 1,
  // so three programs move.
  for (std::size_t i = 0; i < saved.size(); ++i)
    e.progsMoved += saved[i] >= 0 && static_cast<std::size_t>(saved[i]) != i;
  return e;
}

std::vector<int> SavedIndexes(const Database& db) {
  const std::vector<ProgNodeParam>& progs = db.progs();
  std::vector<int> at(progs.size(), -1);
  int next = 0;
  // One counter runs through both passes, so the type 2 programs continue where type 1 ended.
  for (uint8_t type : {uint8_t{CHANBASE_SERVICE_TV},
                       uint8_t{CHANBASE_SERVICE_RADIO}})
    for (std::size_t i = 0; i < progs.size(); ++i)
      if (progs[i].ServiceType == type && WhyDropped(db, progs[i]).empty())
        at[i] = next++;
  return at;
}

}  // namespace chanbase_cli
