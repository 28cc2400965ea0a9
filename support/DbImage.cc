/*
 * Assembles whole database files in memory and gives the tests the file helpers to store, list and
 * reread them. An image starts as a zeroed payload, so no slot is used; the setters copy records
 * into their region's slots and mark the bitmap. Bytes then derives the header from the payload as
 * it stands, so setters may run in any order before it. SlotIn and SlotUsedIn take such a finished
 * file, and therefore add the header size that the setters leave out.
 */
#include "DbImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "Fileformat.h"

namespace chanbase_test {

namespace fmt = chanbase::format;

namespace {

const fmt::RegionLayout& Region(int32_t kind) {
  switch (kind) {
    case LIST_SAT: return fmt::kSatRegion;
    case LIST_TP: return fmt::kTPRegion;
    default: return fmt::kProgRegion;
  }
}

// Seed 2 gives 63, 70, 77 and so on, modulo 256; since the step is odd, no value repeats within
// 256 bytes.
void Fill(uint8_t* p, std::size_t n, uint8_t seed) {
  for (std::size_t i = 0; i < n; ++i)
    p[i] = static_cast<uint8_t>(seed * 31 + i * 7 + 1);
}

}  // namespace

DbImage::DbImage() : payload_(fmt::kRegionsEnd, 0) {}

// Slot 10 is bit 2 of bitmap byte 1; the byte's other seven bits keep their state.
void DbImage::SetUsedBit(int32_t kind, int slot, bool used) {
  const fmt::RegionLayout& r = Region(kind);
  uint8_t& byte =
      payload_[r.payloadOffset + r.bitmapOffset + slot / 8];
  const uint8_t bit = static_cast<uint8_t>(1u << (slot % 8));
  byte = used ? (byte | bit) : (byte & ~bit);
}

// Copies the record as it lies in memory, so Rec must span at least slotSize bytes, and slot must
// lie within the region.
template <class Rec>
static void PutSlot(std::vector<uint8_t>& payload, const fmt::RegionLayout& r,
                    int slot, const Rec& rec) {
  std::memcpy(&payload[r.payloadOffset + r.slotsOffset + slot * r.slotSize],
              &rec, r.slotSize);
}

void DbImage::SetSat(int slot, const SatNodeParam& rec, bool used) {
  PutSlot(payload_, fmt::kSatRegion, slot, rec);
  SetUsedBit(LIST_SAT, slot, used);
}

void DbImage::SetTP(int slot, const TPNodeParam& rec, bool used) {
  PutSlot(payload_, fmt::kTPRegion, slot, rec);
  SetUsedBit(LIST_TP, slot, used);
}

// With used false the record's bytes still land in the slot, which gives an unused slot with
// content.
void DbImage::SetProg(int slot, const ProgNodeParam& rec, bool used) {
  PutSlot(payload_, fmt::kProgRegion, slot, rec);
  SetUsedBit(LIST_PROG, slot, used);
}

void DbImage::SetExtraPayload(const std::vector<uint8_t>& bytes) {
  // Cuts off the bytes of an earlier call, so a second call replaces them instead of appending.
  payload_.resize(fmt::kRegionsEnd);
  payload_.insert(payload_.end(), bytes.begin(), bytes.end());
}

void DbImage::SetTrailer(const std::vector<uint8_t>& bytes) {
  trailer_ = bytes;
}

// Checksum and length cover the extra payload but not the trailer. Both are stored low byte first:
// a length of 0x12345 becomes 45 23 01 00. The remaining header bytes stay zero.
std::vector<uint8_t> DbImage::Bytes() const {
  std::vector<uint8_t> out(fmt::kHeaderSize);
  const uint16_t sum = Checksum(payload_.data(), payload_.size());
  const uint32_t n = static_cast<uint32_t>(payload_.size());
  out[fmt::kChecksumOffset] = static_cast<uint8_t>(sum);
  out[fmt::kChecksumOffset + 1] = static_cast<uint8_t>(sum >> 8);
  for (int i = 0; i < 4; ++i)
    out[fmt::kPayloadLengthOffset + i] = static_cast<uint8_t>(n >> (8 * i));
  out.insert(out.end(), payload_.begin(), payload_.end());
  out.insert(out.end(), trailer_.begin(), trailer_.end());
  return out;
}

// The seed counts into the sum; only the low 16 bits are kept.
uint16_t Checksum(const uint8_t* data, std::size_t length) {
  uint64_t sum = fmt::kChecksumSeed;
  for (std::size_t i = 0; i < length; ++i) sum += data[i];
  return static_cast<uint16_t>(sum % 65536);
}

SatNodeParam MakeSat(uint8_t seed) {
  SatNodeParam s{};
  Fill(s.Opaque0, sizeof s.Opaque0, seed);
  return s;
}

TPNodeParam MakeTP(uint8_t satNodeId, uint8_t seed) {
  TPNodeParam t{};
  Fill(t.Opaque0, sizeof t.Opaque0, seed);
  // The next seed makes this field's pattern differ from the first one's.
  Fill(t.Opaque24, sizeof t.Opaque24, seed + 1);
  t.SatNodeID = satNodeId;
  return t;
}

ProgNodeParam MakeProg(const char* name, uint8_t satNodeId, uint16_t tpNodeId,
                       uint8_t serviceType, uint16_t progNumber,
                       uint8_t seed) {
  ProgNodeParam p{};
  // Filled before the name is copied in, so the bytes behind its NUL hold the pattern rather than
  // zeros.
  Fill(reinterpret_cast<uint8_t*>(p.Name), sizeof p.Name, seed);
  // A name too long for the field is cut to leave room for the NUL.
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
  // Clears bit 6, the one SORT_BY_FLAG_BIT6 compares: seed 0x47 gives 0x07.
  p.ProgFlags = static_cast<uint8_t>(seed & 0xBF);
  Fill(p.Opaque82, sizeof p.Opaque82, seed + 4);
  return p;
}

TempDir::TempDir() {
  std::error_code ec;
  const auto base = std::filesystem::temp_directory_path(ec);
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    const auto candidate =
        base / ("chanbase-test-" + std::to_string(rd()) + std::to_string(i));
    // False also when the name already exists, so the loop goes on until a directory is newly made
    // by this object.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
  }
  std::fprintf(stderr, "cannot create a temporary directory\n");
  std::abort();
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(path_, ec))
    names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

const uint8_t* SlotIn(const std::vector<uint8_t>& file, int32_t kind,
                      int slot) {
  const fmt::RegionLayout& r = Region(kind);
  return file.data() + fmt::kHeaderSize + r.payloadOffset + r.slotsOffset +
         slot * r.slotSize;
}

bool SlotUsedIn(const std::vector<uint8_t>& file, int32_t kind, int slot) {
  const fmt::RegionLayout& r = Region(kind);
  return (file[fmt::kHeaderSize + r.payloadOffset + r.bitmapOffset + slot / 8] >>
          (slot % 8)) & 1;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write, and an error in
  // flushing the buffer counts as failure.
  return std::fclose(f) == 0 && ok;
}

void ReadFileInto(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened reads as empty, just like one of no bytes.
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

}  // namespace chanbase_test
