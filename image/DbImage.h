// chanbase_image: builds database files in memory, and reads slots back out
// of a file's bytes, from the public headers alone. For the tool's sample
// database, tests, benchmarks and fuzz seeds: a header with its checksum,
// the three regions' bitmaps and slots, the payload length, trailer bytes
// and anything behind them.
#ifndef CHANBASE_IMAGE_DBIMAGE_H_
#define CHANBASE_IMAGE_DBIMAGE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chanbase/Chanbase.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_image {

class DbImage {
 public:
  // All slots free, payload length = the regions' extent, no trailer.
  DbImage();

  // Put a record's file part into a slot and set its bitmap bit.
  void SetSat(int slot, const SatNodeParam& rec, bool used = true);
  void SetTP(int slot, const TPNodeParam& rec, bool used = true);
  void SetProg(int slot, const ProgNodeParam& rec, bool used = true);
  // Only the bitmap bit, leaving the slot's bytes.
  void SetUsedBit(int32_t kind, int slot, bool used);

  // Payload bytes behind the regions (the payload length grows with them).
  void SetExtraPayload(const std::vector<uint8_t>& bytes);
  // Bytes behind the payload: the trailer and whatever follows it.
  void SetTrailer(const std::vector<uint8_t>& bytes);

  // Raw access to the payload, for bytes the library does not interpret.
  uint8_t* Payload() { return payload_.data(); }

  // The whole file: header (checksum over the payload, payload length),
  // payload, trailer.
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<uint8_t> payload_;
  std::vector<uint8_t> trailer_;
};

// Record makers with the fields the library interprets; other bytes are a
// pattern derived from seed, so copies that lose bytes show it.
SatNodeParam MakeSat(uint8_t seed);
TPNodeParam MakeTP(uint8_t satNodeId, uint8_t seed);
ProgNodeParam MakeProg(const char* name, uint8_t satNodeId, uint16_t tpNodeId,
                       uint8_t serviceType, uint16_t progNumber,
                       uint8_t seed);

// Reading a whole file's bytes back: a slot's file part, its bitmap bit.
const uint8_t* SlotIn(const std::vector<uint8_t>& file, int32_t kind,
                      int slot);
bool SlotUsedIn(const std::vector<uint8_t>& file, int32_t kind, int slot);
// The records of a file's used slots, in slot order, tails zero.
template <class Rec>
std::vector<Rec> UsedSlotsIn(const std::vector<uint8_t>& file);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
// The same into bytes, whose storage is kept for the next read: whole
// database files, read again and again by the fuzz targets.
void ReadFileInto(const std::string& path, std::vector<uint8_t>& bytes);

// The list kind of a record type.
template <class Rec>
constexpr int32_t KindOf();
template <>
constexpr int32_t KindOf<SatNodeParam>() { return LIST_SAT; }
template <>
constexpr int32_t KindOf<TPNodeParam>() { return LIST_TP; }
template <>
constexpr int32_t KindOf<ProgNodeParam>() { return LIST_PROG; }

template <class Rec>
std::vector<Rec> UsedSlotsIn(const std::vector<uint8_t>& file) {
  std::vector<Rec> out;
  constexpr int32_t kind = KindOf<Rec>();
  const int slots = kind == LIST_SAT  ? CHANBASE_SAT_SLOT_COUNT
                    : kind == LIST_TP ? CHANBASE_TP_SLOT_COUNT
                                      : CHANBASE_PROG_SLOT_COUNT;
  for (int s = 0; s < slots; ++s) {
    if (!SlotUsedIn(file, kind, s)) continue;
    Rec r{};
    std::memcpy(&r, SlotIn(file, kind, s), offsetof(Rec, Used));
    out.push_back(r);
  }
  return out;
}

}  // namespace chanbase_image

#endif  // CHANBASE_IMAGE_DBIMAGE_H_
