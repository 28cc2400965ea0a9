// What a save does to the database the library holds, told before it
// happens. The library's save consolidates: it packs the lists, renumbers
// every node ID to its list position, drops the transponders and programs
// whose owner is gone and leaves out of the file the programs of service
// types it does not write. check names each such record, the edit report
// counts them after a save, and the editor warns of them; all ask here.
#ifndef CHANBASE_CLI_SAVEEFFECTS_H_
#define CHANBASE_CLI_SAVEEFFECTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Database.h"

namespace chanbase_cli {

// A save writes the programs of service types 1 and 2 (DVB's TV and radio
// services), those of type 1 first; it keeps the others in memory only.
bool SaveWritesType(uint8_t serviceType);

// Why a save drops a transponder or a program: empty when it keeps it. A
// transponder goes with its satellite; a program with its satellite or its
// transponder, also when that transponder goes itself.
std::string WhyDropped(const Database& db, const TPNodeParam& tp);
std::string WhyDropped(const Database& db, const ProgNodeParam& prog);

struct SaveEffects {
  std::size_t tpsDropped = 0;
  std::size_t progsDropped = 0;
  // Kept, but of a service type the file does not hold.
  std::size_t progsLeftOut = 0;
  // Written, but at another index than the list has them (SavedIndexes).
  std::size_t progsMoved = 0;
};

// The counts for the records db holds; satellites are never dropped.
SaveEffects EffectsOfSave(const Database& db);

// Where each program of db, by visible index, stands in the file a save
// writes: the programs of service type 1 in list order, then those of
// type 2; -1 for one the save drops or leaves out.
std::vector<int> SavedIndexes(const Database& db);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_SAVEEFFECTS_H_
