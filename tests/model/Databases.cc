/*
 * Builds database images from a seeded generator and damages a valid file in chosen ways.
 * MakeDatabase seeds one std::mt19937 and hands it by reference to the builder for the shape, so
 * the order of the draws decides the bytes: a draw added early changes everything after it.
 * Records are first filled with random bytes, then the fields that must hold sensible values are
 * overwritten. BrokenFilesFrom works on copies of plain bytes and pairs each with the load's
 * expected result.
 */
#include "Databases.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "Fixture.h"

namespace chanbase_model {

using chanbase_image::DbImage;

namespace {

// A name of varying length and bytes; now and then one that fills the whole
// field without a NUL, or begins with a byte above 0x7F.
void RandomName(std::mt19937& rng, ProgNodeParam& p) {
  // Lengths run from 0 to 69 for a field of 64 bytes, so 64 to 69 leave no padding zeros at all.
  const int len = static_cast<int>(rng() % 70);
  for (int i = 0; i < 64; ++i) {
    uint8_t c = static_cast<uint8_t>('A' + rng() % 58);
    if (rng() % 16 == 0) c = static_cast<uint8_t>(rng());
    p.Name[i] = static_cast<char>(i < len ? c : 0);
  }
}

template <class Rec>
void RandomBytes(std::mt19937& rng, Rec& r) {
  // Covers the whole object, so a caller has to set the fields it cares about afterwards.
  uint8_t* b = reinterpret_cast<uint8_t*>(&r);
  for (size_t i = 0; i < sizeof r; ++i) b[i] = static_cast<uint8_t>(rng());
}

DbImage Mixed(std::mt19937& rng) {
  DbImage db;
  std::vector<int> sats;
  for (int s = 0; s < 200; ++s) {
    SatNodeParam r;
    RandomBytes(rng, r);
    const bool used = rng() % 8 == 0;
    db.SetSat(s, r, used);
    if (used) sats.push_back(s);
  }
  // someSat takes a remainder by the number of used satellites, so the list must not be empty.
  if (sats.empty()) {
    db.SetSat(3, chanbase_image::MakeSat(3));
    sats.push_back(3);
  }
  auto someSat = [&] {
    return static_cast<uint8_t>(rng() % 10 == 0 ? rng() % 256
                                                : sats[rng() % sats.size()]);
  };
  std::vector<int> tps;
  for (int t = 0; t < 3000; ++t) {
    const bool used = rng() % 12 == 0;
    if (!used && rng() % 4 != 0) continue;  // most free slots stay zero
    TPNodeParam r;
    RandomBytes(rng, r);
    r.SatNodeID = someSat();
    db.SetTP(t, r, used);
    if (used) tps.push_back(t);
  }
  auto someTP = [&] {
    // One reference in ten, or every one when no transponder is used, is an arbitrary 16-bit value
    // that may name a free slot or none.
    if (tps.empty() || rng() % 10 == 0) return static_cast<uint16_t>(rng());
    return static_cast<uint16_t>(tps[rng() % tps.size()]);
  };
  // A shuffled run of 0 to 3999 gives distinct program numbers, until the two overrides below
  // replace some.
  std::vector<uint16_t> numbers(4000);
  std::iota(numbers.begin(), numbers.end(), 0);
  std::shuffle(numbers.begin(), numbers.end(), rng);
  for (int p = 0; p < 4000; ++p) {
    const bool used = rng() % 8 == 0;
    if (!used && rng() % 4 != 0) continue;
    ProgNodeParam r;
    RandomBytes(rng, r);
    RandomName(rng, r);
    r.SatNodeID = someSat();
    r.TPNodeID = someTP();
    const uint8_t kinds[] = {1, 1, 1, 2, 2, 0, 3, 200};
    r.ServiceType = kinds[rng() % 8];
    uint16_t number = numbers[p];
    // The sum ends at 4000 + 61535 = 65535, the largest value the 16-bit field holds.
    if (rng() % 20 == 0) number = static_cast<uint16_t>(4000 + rng() % 61536);
    if (rng() % 20 == 0) number = numbers[rng() % 40];  // likely repeated
    r.ProgNumber = number;
    db.SetProg(p, r, used);
  }
  db.Payload()[25] = 0xA5;
  db.Payload()[16828 + 375] = 0x5A;
  db.Payload()[125204 + 3] = 0x77;
  db.Payload()[125204 + 523] = 0x11;
  std::vector<uint8_t> extra(rng() % 5, 0xE0);
  db.SetExtraPayload(extra);
  std::vector<uint8_t> trailer;
  for (int i = static_cast<int>(rng() % 4); i > 0; --i)
    trailer.push_back(static_cast<uint8_t>(rng() % 3));
  db.SetTrailer(trailer);
  return db;
}

// With every slot used, references drawn below 200 and 3000 all resolve.
DbImage Full(std::mt19937& rng) {
  DbImage db;
  for (int s = 0; s < 200; ++s) {
    SatNodeParam r;
    RandomBytes(rng, r);
    db.SetSat(s, r);
  }
  for (int t = 0; t < 3000; ++t) {
    TPNodeParam r;
    RandomBytes(rng, r);
    r.SatNodeID = static_cast<uint8_t>(rng() % 200);
    db.SetTP(t, r);
  }
  for (int p = 0; p < 4000; ++p) {
    ProgNodeParam r;
    RandomBytes(rng, r);
    RandomName(rng, r);
    r.SatNodeID = static_cast<uint8_t>(rng() % 200);
    r.TPNodeID = static_cast<uint16_t>(rng() % 3000);
    r.ServiceType = static_cast<uint8_t>(1 + rng() % 2);
    r.ProgNumber = static_cast<uint16_t>(p);
    db.SetProg(p, r);
  }
  db.SetTrailer({1, 0});
  return db;
}

DbImage Empty(std::mt19937& rng) {
  DbImage db;
  for (int32_t g : {26, 27, 16828 + 375, 125204 + 0, 125204 + 21})
    db.Payload()[g] = static_cast<uint8_t>(rng());
  // Free slots hold data too; a load keeps it in the free records.
  ProgNodeParam p = chanbase_image::MakeProg("free", 1, 2, 1, 9, 7);
  db.SetProg(17, p, false);
  db.SetTrailer({static_cast<uint8_t>(rng()), 2, 3});
  return db;
}

}  // namespace

DbImage MakeDatabase(DbShape shape, uint32_t seed) {
  std::mt19937 rng(seed);
  switch (shape) {
    case DbShape::kSmall: return chanbase_test::SmallDatabase();
    case DbShape::kMixed: return Mixed(rng);
    case DbShape::kFull: return Full(rng);
    case DbShape::kEmpty: return Empty(rng);
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return DbImage();
}

std::vector<BrokenFile> BrokenFilesFrom(const std::vector<uint8_t>& valid) {
  auto withLength = [&](int32_t n) {
    std::vector<uint8_t> b = valid;
    // Writes the length little-endian at offset 2. The unsigned cast keeps the shifts well
    // defined: -6 becomes FA FF FF FF.
    for (int i = 0; i < 4; ++i)
      b[2 + i] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i));
    return b;
  };
  std::vector<BrokenFile> files;
  std::vector<uint8_t> b = valid;
  b[1] ^= 0x40;
  files.push_back({"bad-checksum", b, RESULT_BAD_CHECKSUM});
  b = valid;
  // One byte below the minimum file length of 781734.
  b.resize(781733);
  files.push_back({"short", b, RESULT_READ_FAILED});
  // 0x55 is the checksum of an empty payload, so the file fails for its length and not its
  // checksum.
  files.push_back({"header-only", {0x55, 0, 0, 0, 0, 0}, RESULT_READ_FAILED});
  files.push_back({"empty", {}, RESULT_READ_FAILED});
  files.push_back({"negative-length", withLength(-6), RESULT_READ_FAILED});
  // The header takes 6 bytes, so a length of size - 5 ends the payload one byte past the file:
  // 781734 gives 781729 + 6 = 781735.
  files.push_back({"length-past-end",
                   withLength(static_cast<int32_t>(valid.size()) - 5),
                   RESULT_READ_FAILED});
  return files;
}

}  // namespace chanbase_model
