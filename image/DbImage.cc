/*
 * Builds a database file in one payload buffer and finds slots again in a finished file. The
 * setters copy records into their slots and flip the matching bitmap bits; Bytes then puts a fresh
 * header in front and the trailer behind. Writing and reading both take their offsets from
 * RegionOf, which count from the payload's start, so the functions that work on a whole file add
 * the header size. Slot numbers are not checked: callers keep them below the kind's slot count.
 */
#include "DbImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace chanbase_image {

namespace {

// Where a region's bitmap and slots start in the payload.
struct Region {
  int32_t bitmap;
  int32_t slots;
  int32_t slotSize;
};

// Adds the region's start to the offsets within it: transponder slots begin at 16828 + 376 =
// 17204. Any kind other than the first two is taken as programs.
Region RegionOf(int32_t kind) {
  switch (kind) {
    case LIST_SAT:
      return {CHANBASE_SAT_REGION_OFFSET + CHANBASE_SAT_BITMAP_OFFSET,
              CHANBASE_SAT_REGION_OFFSET + CHANBASE_SAT_SLOTS_OFFSET,
              CHANBASE_SAT_SLOT_SIZE};
    case LIST_TP:
      return {CHANBASE_TP_REGION_OFFSET + CHANBASE_TP_BITMAP_OFFSET,
              CHANBASE_TP_REGION_OFFSET + CHANBASE_TP_SLOTS_OFFSET,
              CHANBASE_TP_SLOT_SIZE};
    default:
      return {CHANBASE_PROG_REGION_OFFSET + CHANBASE_PROG_BITMAP_OFFSET,
              CHANBASE_PROG_REGION_OFFSET + CHANBASE_PROG_SLOTS_OFFSET,
              CHANBASE_PROG_SLOT_SIZE};
  }
}

// Seed 1 gives 32, 39, 46 and so on, modulo 256. As 7 is odd, a value comes back only after 256
// bytes, so shifted or lost bytes show up.
void Fill(uint8_t* p, std::size_t n, uint8_t seed) {
  for (std::size_t i = 0; i < n; ++i)
    p[i] = static_cast<uint8_t>(seed * 31 + i * 7 + 1);
}

}  // namespace

DbImage::DbImage() : payload_(CHANBASE_REGIONS_END, 0) {}

// Slot 10 is bit 2 of the bitmap's byte 1, mask 0x04; the other seven slots of that byte keep
// their state.
void DbImage::SetUsedBit(int32_t kind, int slot, bool used) {
  uint8_t& byte = payload_[RegionOf(kind).bitmap + slot / 8];
  const uint8_t bit = static_cast<uint8_t>(1u << (slot % 8));
  byte = used ? (byte | bit) : (byte & ~bit);
}

template <class Rec>
static void PutSlot(std::vector<uint8_t>& payload, int32_t kind, int slot,
                    const Rec& rec) {
  const Region r = RegionOf(kind);
  // The slot size equals the offset of Used in the record, so Used and NodeID never reach the
  // file; only the bitmap tells whether a slot is in use.
  std::memcpy(&payload[r.slots + slot * r.slotSize], &rec, r.slotSize);
}

void DbImage::SetSat(int slot, const SatNodeParam& rec, bool used) {
  PutSlot(payload_, LIST_SAT, slot, rec);
  SetUsedBit(LIST_SAT, slot, used);
}

void DbImage::SetTP(int slot, const TPNodeParam& rec, bool used) {
  PutSlot(payload_, LIST_TP, slot, rec);
  SetUsedBit(LIST_TP, slot, used);
}

void DbImage::SetProg(int slot, const ProgNodeParam& rec, bool used) {
  PutSlot(payload_, LIST_PROG, slot, rec);
  SetUsedBit(LIST_PROG, slot, used);
}

void DbImage::SetExtraPayload(const std::vector<uint8_t>& bytes) {
  // Cuts off what an earlier call appended, so a second call replaces the extra bytes instead of
  // adding to them.
  payload_.resize(CHANBASE_REGIONS_END);
  payload_.insert(payload_.end(), bytes.begin(), bytes.end());
}

void DbImage::SetTrailer(const std::vector<uint8_t>& bytes) {
  trailer_ = bytes;
}

std::vector<uint8_t> DbImage::Bytes() const {
  std::vector<uint8_t> out(CHANBASE_HEADER_SIZE);
  // Computed on every call, so changes made through Payload() are covered too. The trailer counts
  // neither in the checksum nor in the length.
  ChanbaseStoreLE16(&out[CHANBASE_CHECKSUM_OFFSET],
                    ChanbaseChecksum(payload_.data(), payload_.size()));
  ChanbaseStoreLE32(&out[CHANBASE_PAYLOAD_LENGTH_OFFSET],
                    static_cast<uint32_t>(payload_.size()));
  out.insert(out.end(), payload_.begin(), payload_.end());
  out.insert(out.end(), trailer_.begin(), trailer_.end());
  return out;
}

SatNodeParam MakeSat(uint8_t seed) {
  SatNodeParam s{};
  Fill(s.Opaque0, sizeof s.Opaque0, seed);
  return s;
}

TPNodeParam MakeTP(uint8_t satNodeId, uint8_t seed) {
  TPNodeParam t{};
  Fill(t.Opaque0, sizeof t.Opaque0, seed);
  // Another seed for each block keeps the blocks from holding the same bytes, which would hide a
  // mix-up between them.
  Fill(t.Opaque24, sizeof t.Opaque24, seed + 1);
  t.SatNodeID = satNodeId;
  return t;
}

ProgNodeParam MakeProg(const char* name, uint8_t satNodeId, uint16_t tpNodeId,
                       uint8_t serviceType, uint16_t progNumber,
                       uint8_t seed) {
  ProgNodeParam p{};
  // The pattern goes in before the name, so the bytes behind the NUL are not zero and a copy that
  // stops at the NUL is noticed.
  Fill(reinterpret_cast<uint8_t*>(p.Name), sizeof p.Name, seed);
  // Longer names are cut to 63 bytes to leave room for the NUL.
  const std::size_t n = std::min(std::strlen(name), sizeof p.Name - 1);
  std::memcpy(p.Name, name, n);
  p.Name[n] = '\0';
  p.ProgNumber = progNumber;
  Fill(p.Opaque66, sizeof p.Opaque66, seed + 1);
  p.SatNodeID = satNodeId;
  p.Opaque71[0] = static_cast<uint8_t>(seed + 2);
  p.TPNodeID = tpNodeId;
  Fill(p.Opaque74, sizeof p.Opaque74, seed + 3);
  p.ServiceType = serviceType;
  // Clears CHANBASE_PROG_FLAG_BIT6 whatever the seed, so a test that sorts by it sets the bit
  // itself: seed 0x7F gives 0x3F.
  p.ProgFlags = static_cast<uint8_t>(seed & 0xBF);
  Fill(p.Opaque82, sizeof p.Opaque82, seed + 4);
  return p;
}

// The pointer leads into the file's own storage and lasts only until that vector is resized or
// destroyed.
const uint8_t* SlotIn(const std::vector<uint8_t>& file, int32_t kind,
                      int slot) {
  const Region r = RegionOf(kind);
  return file.data() + CHANBASE_HEADER_SIZE + r.slots + slot * r.slotSize;
}

bool SlotUsedIn(const std::vector<uint8_t>& file, int32_t kind, int slot) {
  return (file[CHANBASE_HEADER_SIZE + RegionOf(kind).bitmap + slot / 8] >>
          (slot % 8)) & 1;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only then.
  return std::fclose(f) == 0 && ok;
}

void ReadFileInto(const std::string& path, std::vector<uint8_t>& bytes) {
  // Clearing keeps the capacity for reuse. A file that cannot be opened leaves bytes empty, just
  // as an empty file does.
  bytes.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return;
  uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadFileInto(path, bytes);
  return bytes;
}

}  // namespace chanbase_image
