// Satellites and transponders as a receiver's menus count them: a satellite
// by its place in the list of satellites, a transponder by its place among
// those of its satellite, from 1, with how many records name each. Their
// bytes stay opaque; these places are the only names a person sees for them.
#ifndef CHANBASE_TOOL_PLACES_H_
#define CHANBASE_TOOL_PLACES_H_

#include <vector>

#include "Database.h"

namespace chanbase_cli {

struct SatPlace {
  int number = 0;
  int transponders = 0;  // that name it as their satellite
  int programs = 0;      // the same
};
struct TpPlace {
  int number = 0;  // among the transponders that name the same satellite
  int programs = 0;  // that name it as their transponder
};

// By visible index.
std::vector<SatPlace> SatPlaces(const Database& db);
std::vector<TpPlace> TpPlaces(const Database& db);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_PLACES_H_
