// The loader: the input becomes a database file, which is loaded.
//
// A file must be 781734 bytes or more before the loader parses anything, so
// most inputs are recipes applied to a valid database (header fields,
// bitmap bits, slot bytes, program numbers, references, trailer, length);
// the checksum is then made to fit unless the recipe breaks it. Two raw
// modes take the input as the file itself, or as the start of a file of a
// length the input gives, zeros behind.
//
// The file's bytes reach the loader through the test build's in-memory
// entry, and the saves stay in memory too: what lies between the file
// system and those bytes is the file layer's, tested on its own. The
// result must be 0, 3 or 4 and agree with the reference model; a failed
// load must leave the database before it as it was. After a success every
// list is walked by visible index and by node ID, the database is saved,
// the saved image is reloaded, and its visible records must be what the
// save kept; saving the reloaded file again must give the same bytes.
//
// Each input starts from the small database as far as anything can tell:
// a failed load must leave it there, while a load that succeeds replaces
// everything. So the small database is loaded again only before a load
// that the model says will fail, and not after every success. The round
// trip through a save depends on the saved image alone, and is made once
// per distinct image.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzCommon.h"
#include "Harness.h"
#include "RawBytes.h"
#include "Walk.h"

namespace {

using chanbase_model::Api;
using chanbase_model::Bytes;
using chanbase_model::FileSet;
using chanbase_model::Harness;
using chanbase_model::ShapeOf;
using chanbase_fuzz::Finding;

// A manager of its own, loaded and saved in memory: no file per input.
const Api kApi = chanbase_fuzz::ManagerApi();
const chanbase_model::MemoryApi kMemory = chanbase_fuzz::ManagerMemoryApi();

FileSet* g_files = nullptr;
std::unique_ptr<Harness> g_harness;
const char* const kBases[] = {"small", "mixed", "full", "empty"};
constexpr int32_t kHeader = 6;

enum Op : uint8_t {
  kSetBit, kSlotBytes, kProgNumber, kReference, kFillBitmap, kPayloadLength,
  kResize, kPoke, kBreakChecksum, kCopySlot, kOpCount
};

void Put32(Bytes& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void CopyInto(uint8_t* dst, const Bytes& b) {
  if (!b.empty()) std::memcpy(dst, b.data(), b.size());
}

size_t SlotAt(int32_t kind, uint32_t slot) {
  const chanbase_model::Shape& s = ShapeOf(kind);
  return kHeader + s.regionOffset + s.slotsOffset +
         static_cast<size_t>(slot % s.capacity) * s.slotSize;
}

// Into f, whose storage serves every input: the files are whole database
// images.
void Decode(const uint8_t* data, size_t size, Bytes& f) {
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  if (mode % 4 == 0) {
    f = in.ConsumeRemainingBytes<uint8_t>();
    return;
  }
  if (mode % 4 == 1) {
    f.assign(in.ConsumeIntegralInRange<uint32_t>(0, 800000), 0);
    const Bytes head = in.ConsumeRemainingBytes<uint8_t>();
    CopyInto(f.data(), Bytes(head.begin(), head.begin() + std::min(head.size(), f.size())));
    return;
  }
  const Bytes& base = *g_files->Contents(kBases[(mode / 4) % 4]);
  f.resize(base.size());
  chanbase_model::RawCopy(f.data(), base.data(), base.size());
  bool fixChecksum = true;
  uint8_t breakChecksum = 0;
  while (in.remaining_bytes() > 0) {
    const int32_t kind = in.ConsumeIntegralInRange<int32_t>(0, 2);
    const chanbase_model::Shape& s = ShapeOf(kind);
    const uint32_t slot = in.ConsumeIntegral<uint16_t>() % s.capacity;
    if (f.size() < static_cast<size_t>(chanbase_model::kMinFileLength)) break;
    uint8_t* bitmap = &f[kHeader + s.regionOffset + s.bitmapOffset];
    switch (in.ConsumeIntegralInRange<uint8_t>(0, kOpCount - 1)) {
      case kSetBit:
        bitmap[slot / 8] ^= static_cast<uint8_t>(1u << (slot % 8));
        break;
      case kSlotBytes: {
        const uint32_t offset = in.ConsumeIntegralInRange<uint32_t>(0, s.slotSize - 1);
        const Bytes b = in.ConsumeBytes<uint8_t>(
            std::min<size_t>(16, s.slotSize - offset));
        CopyInto(&f[SlotAt(kind, slot) + offset], b);
        break;
      }
      case kProgNumber: {
        const uint16_t n = in.ConsumeIntegral<uint16_t>();
        std::memcpy(&f[SlotAt(LIST_PROG, slot) + offsetof(ProgNodeParam, ProgNumber)], &n, 2);
        break;
      }
      case kReference: {
        const uint16_t v = in.ConsumeIntegral<uint16_t>();
        if (kind == LIST_TP) f[SlotAt(kind, slot) + offsetof(TPNodeParam, SatNodeID)] = static_cast<uint8_t>(v);
        if (kind == LIST_PROG) {
          const size_t at = SlotAt(kind, slot);
          switch (v % 3) {
            case 0: f[at + offsetof(ProgNodeParam, SatNodeID)] = static_cast<uint8_t>(v >> 8); break;
            case 1: std::memcpy(&f[at + offsetof(ProgNodeParam, TPNodeID)], &v, 2); break;
            default: f[at + offsetof(ProgNodeParam, ServiceType)] = static_cast<uint8_t>(v >> 8); break;
          }
        }
        break;
      }
      case kFillBitmap: {
        const uint8_t pattern = in.ConsumeIntegral<uint8_t>();
        const uint32_t bytes = s.capacity / 8;
        for (uint32_t i = slot / 8; i < bytes; ++i) bitmap[i] = pattern;
        break;
      }
      case kPayloadLength:
        Put32(f, 2, in.ConsumeIntegral<uint32_t>());
        break;
      case kResize: {
        const uint32_t cut = in.ConsumeIntegralInRange<uint32_t>(0, 40);
        const Bytes tail = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 8));
        f.resize(f.size() - std::min<size_t>(cut, f.size()));
        f.insert(f.end(), tail.begin(), tail.end());
        break;
      }
      case kPoke: {
        const size_t at = in.ConsumeIntegral<uint32_t>() % f.size();
        const Bytes b = in.ConsumeBytes<uint8_t>(std::min<size_t>(8, f.size() - at));
        CopyInto(&f[at], b);
        fixChecksum = at >= 2 || !in.ConsumeBool();
        break;
      }
      case kBreakChecksum:
        breakChecksum = static_cast<uint8_t>(1u << (slot % 16 % 8));
        break;
      case kCopySlot: {
        const uint32_t to = in.ConsumeIntegral<uint16_t>() % s.capacity;
        std::memmove(&f[SlotAt(kind, to)], &f[SlotAt(kind, slot)], s.slotSize);
        break;
      }
    }
  }
  if (fixChecksum && f.size() >= static_cast<size_t>(kHeader)) {
    int32_t n;
    std::memcpy(&n, &f[2], 4);
    if (n >= 0 && kHeader + static_cast<int64_t>(n) <= static_cast<int64_t>(f.size())) {
      const uint16_t sum = ChanbaseChecksum(&f[kHeader], static_cast<size_t>(n));
      f[0] = static_cast<uint8_t>(sum);
      f[1] = static_cast<uint8_t>(sum >> 8);
    }
  }
  if (f.size() >= 2) f[breakChecksum >= 0x10 ? 1 : 0] ^= breakChecksum;
}

// The records a host reads back by visible index, whole.
template <class Rec>
std::vector<Rec> VisibleNow() {
  return chanbase_test::VisibleBy<Rec>([](int32_t v, Rec* r) {
    return chanbase_fuzz::Db()->GetNodeParamByVisibleIndex(
        chanbase_test::KindOf<Rec>(), r, v);
  });
}

// What a load of a file written by the save must show: the records the save
// kept, each in the slot it got, numbered by its slot, programs of service
// type 1 before those of type 2 and no others.
template <class Rec>
void ExpectReloaded(const std::vector<Rec>& kept, const char* what) {
  const std::vector<Rec> back = VisibleNow<Rec>();
  std::vector<Rec> want;
  for (int pass = 1; pass <= 2; ++pass) {
    for (const Rec& r : kept) {
      Rec w = r;
      if (chanbase_test::KindOf<Rec>() == LIST_PROG) {
        ProgNodeParam& p = reinterpret_cast<ProgNodeParam&>(w);
        if (p.ServiceType != pass) continue;
        p.ProgNumber = static_cast<uint16_t>(want.size());
      } else if (pass == 2) {
        continue;
      }
      w.NodeID = static_cast<decltype(w.NodeID)>(want.size());
      want.push_back(w);
    }
  }
  if (back.size() != want.size())
    Finding(std::string(what) + ": the reloaded file shows " +
            std::to_string(back.size()) + " records, the save kept " +
            std::to_string(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::memcmp(&back[i], &want[i], offsetof(Rec, Used)) != 0 || !back[i].Used ||
        back[i].NodeID != want[i].NodeID)
      Finding(std::string(what) + ": reloaded record " + std::to_string(i) +
              " is not the one the save kept");
  }
}

void Check(bool ok) {
  if (!ok) Finding(g_harness->failure());
}

std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  for (uint8_t base = 0; base < 4; ++base) {
    seeds.push_back({static_cast<uint8_t>(2 + 4 * base)});  // the file as it is
    // A few edits of each kind.
    std::vector<uint8_t> s = {static_cast<uint8_t>(3 + 4 * base)};
    for (uint8_t op = 0; op < kOpCount; ++op) {
      const uint8_t args[] = {7, op, 5, 1, 0x33, 0x44, 0x55, 0x66, 2, 9};
      s.insert(s.end(), std::begin(args), std::end(args));
    }
    seeds.push_back(s);
  }
  // Raw files: too short, a bare header, a short file that claims more.
  seeds.push_back({0});
  seeds.push_back({4, 0x55, 0, 0, 0, 0, 0});
  seeds.push_back({4, 0x7B, 0x01, 3, 0, 0, 0, 'a', 'b', 'c'});
  seeds.push_back({1, 0xA6, 0xEE, 0x0B, 0x00, 0x55, 0x00, 0xA0, 0xEE, 0x0B, 0x00});
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  chanbase_fuzz::WriteSeedsIfAsked(Seeds);
  g_files = &chanbase_fuzz::MakeFiles();
  chanbase_fuzz::Db() = new chanbase::CDBManagement;
  g_harness.reset(new Harness(kApi, *g_files));
  Check(g_harness->LoadBytes(kMemory, *g_files->Contents("small")));
  return 0;
}

// Whether both sides hold the small database as loaded.
bool g_holdsSmall = true;

// The digests of the saved images whose round trip passed, in a table of a
// fixed size, emptied when half full: an input that allocates more than it
// frees makes libFuzzer run it a second time to look for a leak, and a set
// that allocated per digest did that for every new image.
class Digests {
 public:
  Digests() : slots_(kSlots, 0) {}
  // False when digest was there already.
  bool Insert(uint64_t digest) {
    if (digest == 0) digest = 1;  // 0 marks a free slot
    if (used_ >= kSlots / 2) {
      std::fill(slots_.begin(), slots_.end(), 0);
      used_ = 0;
    }
    for (size_t i = digest % kSlots;; i = (i + 1) % kSlots) {
      if (slots_[i] == digest) return false;
      if (slots_[i] == 0) {
        slots_[i] = digest;
        ++used_;
        return true;
      }
    }
  }

 private:
  static constexpr size_t kSlots = size_t{1} << 20;
  std::vector<uint64_t> slots_;
  size_t used_ = 0;
};
Digests g_roundTripped;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = *g_harness;
  static Bytes input, savedA, savedB;
  Decode(data, size, input);
  if (!g_holdsSmall && chanbase_model::Model::LoadResult(input) != RESULT_OK) {
    Check(h.LoadBytes(kMemory, *g_files->Contents("small")));
    g_holdsSmall = true;
  }
  Check(h.LoadBytes(kMemory, input));
  // After a failure the small database of before must be all there.
  Check(h.CompareAll());
  if (h.lastCode() != RESULT_OK) return 0;
  g_holdsSmall = false;

  Check(h.SaveImage(kMemory, &savedA));
  if (!g_roundTripped.Insert(chanbase_model::RawDigest(savedA.data(), savedA.size())))
    return 0;
  const auto sats = VisibleNow<SatNodeParam>();
  const auto tps = VisibleNow<TPNodeParam>();
  const auto progs = VisibleNow<ProgNodeParam>();
  Check(h.LoadBytes(kMemory, savedA));
  ExpectReloaded(sats, "satellites");
  ExpectReloaded(tps, "transponders");
  ExpectReloaded(progs, "programs");
  Check(h.CompareAll());
  // Saved again, the file must come out the same. The model wrote those
  // bytes already, so the library saves alone; the load below brings both
  // sides together again.
  const uint8_t* image = nullptr;
  int32_t length = 0;
  if (kMemory.SaveImage(&image, &length) != RESULT_OK)
    Finding("saving a saved file again failed");
  savedB.resize(static_cast<size_t>(length));
  chanbase_model::RawCopy(savedB.data(), image, savedB.size());
  if (!chanbase_model::SameContents(savedA, savedB))
    Finding("saving a saved file again wrote other bytes");
  return 0;
}
