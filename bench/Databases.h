// The benchmarks' data: full databases, the same in every benchmark program.
#ifndef CHANBASE_BENCH_DATABASES_H_
#define CHANBASE_BENCH_DATABASES_H_

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "DbImage.h"

namespace chanbase_bench {

constexpr int kSats = 200;
constexpr int kTPs = 3000;
constexpr int kProgs = 4000;

inline std::string RandomName(std::mt19937& rng) {
  static const char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 +-";
  std::string name(3 + rng() % 18, ' ');
  for (char& c : name) c = kChars[rng() % (sizeof kChars - 1)];
  return name;
}

// A full database: every slot used, transponders spread over the
// satellites, programs on random transponders with random names, kinds and
// flag bit 6. With namesInOrder the names ascend with the slot and the
// program numbers (so the node IDs) are a random permutation; otherwise the
// names are random and the node IDs ascend with the slot.
// With given names, these are the programs' names in slot order.
inline chanbase_image::DbImage FullDatabase(bool namesInOrder,
                     const std::vector<std::string>* given = nullptr) {
  std::mt19937 rng(namesInOrder ? 2 : 1);
  chanbase_image::DbImage db;
  for (int s = 0; s < kSats; ++s)
    db.SetSat(s, chanbase_image::MakeSat(static_cast<uint8_t>(s)));
  for (int t = 0; t < kTPs; ++t)
    db.SetTP(t, chanbase_image::MakeTP(static_cast<uint8_t>(t % kSats),
                                      static_cast<uint8_t>(t)));
  std::vector<std::string> names(kProgs);
  for (std::string& n : names) n = RandomName(rng);
  if (given != nullptr) names = *given;
  std::vector<int> numbers(kProgs);
  std::iota(numbers.begin(), numbers.end(), 0);
  if (namesInOrder) {
    std::sort(names.begin(), names.end());  // unsigned bytes, like the lists
    std::shuffle(numbers.begin(), numbers.end(), rng);
  }
  for (int p = 0; p < kProgs; ++p) {
    const int tp = static_cast<int>(rng() % kTPs);
    ProgNodeParam r = chanbase_image::MakeProg(
        names[p].c_str(), static_cast<uint8_t>(tp % kSats),
        static_cast<uint16_t>(tp), rng() % 4 == 0 ? 2 : 1,
        static_cast<uint16_t>(numbers[p]), static_cast<uint8_t>(p));
    r.ProgFlags = static_cast<uint8_t>((r.ProgFlags & ~0x40) |
                                       ((rng() & 1) << 6));
    db.SetProg(p, r);
  }
  return db;
}

}  // namespace chanbase_bench

#endif  // CHANBASE_BENCH_DATABASES_H_
