// The sort's compare, written out plainly on whole records, for tests that
// check the library's sort and for the benchmark's std::sort floor.
#ifndef CHANBASE_TESTS_SUPPORT_SORTREFERENCE_H_
#define CHANBASE_TESTS_SUPPORT_SORTREFERENCE_H_

#include <cstddef>
#include <cstdint>

#include "chanbase/Chanbase.h"

namespace chanbase_test {

// Below 0, 0 or above 0 as a sorts before, with or after b by key.
inline int32_t ReferenceCompare(const ProgNodeParam& a, const ProgNodeParam& b,
                                int32_t key) {
  auto cmp = [](int64_t x, int64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (key) {
    case SORT_BY_NODEID:
      return cmp(a.NodeID, b.NodeID);
    case SORT_BY_NAME: {
      // From the first byte on, past the name's field if need be, but never
      // past the record.
      const auto* x = reinterpret_cast<const unsigned char*>(&a);
      const auto* y = reinterpret_cast<const unsigned char*>(&b);
      for (std::size_t i = 0; i < sizeof a; ++i) {
        if (x[i] != y[i]) return x[i] - y[i];
        if (x[i] == 0) return 0;
      }
      return 0;
    }
    case SORT_BY_TP:
      return cmp(a.TPNodeID, b.TPNodeID);
    case SORT_BY_SAT:
      return cmp(a.SatNodeID, b.SatNodeID);
    default:
      return cmp((a.ProgFlags & 0x40) != 0, (b.ProgFlags & 0x40) != 0);
  }
}

}  // namespace chanbase_test

#endif  // CHANBASE_TESTS_SUPPORT_SORTREFERENCE_H_
