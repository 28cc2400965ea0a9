// Reading a whole list back, as a host does: by visible index 0, 1, 2, ...
// until the first 5. No test framework here, so the fuzz targets use it too.
#ifndef CHANBASE_TESTS_SUPPORT_WALK_H_
#define CHANBASE_TESTS_SUPPORT_WALK_H_

#include <cstring>
#include <vector>

#include "Fixture.h"
#include "chanbase/Chanbase.h"

namespace chanbase_test {

// The used records as read(index, &record) returns them: through a list's
// own read in the tests of internals, through the export by default.
template <class Rec, class Read>
std::vector<Rec> VisibleBy(Read read) {
  std::vector<Rec> out;
  Rec r;
  for (int32_t v = 0; v < CHANBASE_PROG_SLOT_COUNT; ++v) {
    if (read(v, &r) != RESULT_OK) break;
    out.push_back(r);
  }
  return out;
}

template <class Rec>
std::vector<Rec> Visible() {
  return VisibleBy<Rec>([](int32_t v, Rec* r) {
    return GetNodeParamByVisibleIndex(KindOf<Rec>(), r, v);
  });
}

template <class Rec>
std::vector<int32_t> IDsOf(const std::vector<Rec>& records) {
  std::vector<int32_t> ids;
  for (const Rec& r : records) ids.push_back(r.NodeID);
  return ids;
}

// The node IDs of the records the host sees, in visible order.
inline std::vector<int32_t> VisibleIDs(int32_t kind) {
  switch (kind) {
    case LIST_SAT: return IDsOf(Visible<SatNodeParam>());
    case LIST_TP: return IDsOf(Visible<TPNodeParam>());
    default: return IDsOf(Visible<ProgNodeParam>());
  }
}

template <class Rec>
bool SameBytes(const Rec& a, const Rec& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace chanbase_test

#endif  // CHANBASE_TESTS_SUPPORT_WALK_H_
