/*
 * Foretells what a save would drop or leave out, without changing the database. WhyDropped gives
 * the reason in words, or an empty string for a record that stays, and EffectsOfSave counts by
 * that.
 */
#include "SaveEffects.h"

namespace chanbase_cli {

bool SaveWritesType(uint8_t serviceType) {
  return serviceType == 1 || serviceType == 2;
}

std::string WhyDropped(const Database& db, const TPNodeParam& tp) {
  if (db.SatIndex(tp.SatNodeID) < 0)
    return "satellite " + std::to_string(tp.SatNodeID) +
           " is not a used satellite";
  return "";
}

std::string WhyDropped(const Database& db, const ProgNodeParam& prog) {
  if (db.SatIndex(prog.SatNodeID) < 0)
    return "satellite " + std::to_string(prog.SatNodeID) +
           " is not a used satellite";
  const int tp = db.TPIndex(prog.TPNodeID);
  if (tp < 0)
    return "transponder " + std::to_string(prog.TPNodeID) +
           " is not a used transponder";
  // Catches a program whose own satellite is used while its transponder names another that is not:
  // the transponder goes, and the program with it.
  if (!WhyDropped(db, db.tps()[static_cast<std::size_t>(tp)]).empty())
    return "transponder " + std::to_string(prog.TPNodeID) +
           " is dropped itself, as its satellite is not a used satellite";
  return "";
}

SaveEffects EffectsOfSave(const Database& db) {
  SaveEffects e;
  for (const TPNodeParam& t : db.tps())
    e.tpsDropped += !WhyDropped(db, t).empty();
  for (const ProgNodeParam& p : db.progs()) {
    // A program counts once: one of type 3 on a missing satellite is dropped, not left out as
    // well.
    if (!WhyDropped(db, p).empty())
      ++e.progsDropped;
    else if (!SaveWritesType(p.ServiceType))
      ++e.progsLeftOut;
  }
  return e;
}

}  // namespace chanbase_cli
