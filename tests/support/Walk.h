// Reading a whole list back through the exports, as a host does.
#ifndef CHANBASE_TESTS_SUPPORT_WALK_H_
#define CHANBASE_TESTS_SUPPORT_WALK_H_

#include <cstring>
#include <vector>

#include "chanbase/Chanbase.h"

namespace chanbase_test {

template <class Rec>
constexpr int32_t KindOf();
template <>
constexpr int32_t KindOf<SatNodeParam>() { return LIST_SAT; }
template <>
constexpr int32_t KindOf<TPNodeParam>() { return LIST_TP; }
template <>
constexpr int32_t KindOf<ProgNodeParam>() { return LIST_PROG; }

// The used records by visible index 0, 1, 2, ... until the first 5.
template <class Rec>
std::vector<Rec> Visible() {
  std::vector<Rec> out;
  Rec r;
  for (int32_t v = 0; v < 4000; ++v) {
    if (GetNodeParamByVisibleIndex(KindOf<Rec>(), &r, v) != RESULT_OK) break;
    out.push_back(r);
  }
  return out;
}

template <class Rec>
std::vector<int32_t> VisibleIDs() {
  std::vector<int32_t> ids;
  for (const Rec& r : Visible<Rec>()) ids.push_back(r.NodeID);
  return ids;
}

template <class Rec>
bool SameBytes(const Rec& a, const Rec& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace chanbase_test

#endif  // CHANBASE_TESTS_SUPPORT_WALK_H_
