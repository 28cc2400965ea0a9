/*
 * Keeps three ordered lists of raw records (satellites, transponders, programs) in memory and
 * computes what each call on them returns, down to the bytes of a saved file. Model checks the
 * kind and passes the call to a List, which finds nodes through lazily built ID tables and a
 * snapshot of the visible positions. Code that moves nodes must end in Rebuild, since both tables
 * store positions. A load fills staged lists and swaps them in, keeping the file's bytes as an
 * image. A save first drops orphans and turns references into positions, then writes the lists
 * over that image.
 */
#include "Model.h"

#include "RawBytes.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

namespace chanbase_model {

namespace {

// Regions follow one another without a gap: satellites end at 28 + 200 * 84 = 16828, where
// transponders start, and these end at 16828 + 376 + 3000 * 36 = 125204, where programs start.
// Each capacity is a multiple of 8, so the bitmaps fill whole bytes. Only programs have capacity
// 4000, which List uses to tell them apart.
const Shape kShapes[3] = {
    {200, sizeof(SatNodeParam), 84, offsetof(SatNodeParam, Used),
     offsetof(SatNodeParam, NodeID), true, 0, 0, 28},
    {3000, sizeof(TPNodeParam), 36, offsetof(TPNodeParam, Used),
     offsetof(TPNodeParam, NodeID), false, 16828, 0, 376},
    {4000, sizeof(ProgNodeParam), 164, offsetof(ProgNodeParam, Used),
     offsetof(ProgNodeParam, NodeID), false, 125204, 22, 524},
};

// Low byte first, whatever the host's byte order; the bytes 34 12 give 0x1234.
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Bits count from the lowest of each byte: i = 10 is bit 2 of byte 1.
bool BitmapBit(const uint8_t* bitmap, int32_t i) {
  return (bitmap[i / 8] >> (i % 8)) & 1;
}

// Records of every kind are handled as plain bytes, so fields are reached by offset and not
// through the structs.
constexpr int32_t kProgNumber = offsetof(ProgNodeParam, ProgNumber);
constexpr int32_t kProgSat = offsetof(ProgNodeParam, SatNodeID);
constexpr int32_t kProgTP = offsetof(ProgNodeParam, TPNodeID);
constexpr int32_t kServiceType = offsetof(ProgNodeParam, ServiceType);
constexpr int32_t kProgFlags = offsetof(ProgNodeParam, ProgFlags);
constexpr int32_t kTPSat = offsetof(TPNodeParam, SatNodeID);

}  // namespace

const Shape& ShapeOf(int32_t kind) { return kShapes[kind]; }

// ---- Record ------------------------------------------------------------

void Record::Copy(uint8_t* to, const uint8_t* from, size_t n) {
  RawCopy(to, from, n);
}

// Takes size as the record's length but reads only copied bytes, so a record can be made from a
// shorter file slot without reading into the next one.
Record::Record(const uint8_t* bytes, size_t size, size_t copied)
    : size_(size) {
  RawCopy(bytes_, bytes, copied);
}

// ---- List --------------------------------------------------------------

List::List(int32_t kind) : shape_(&kShapes[kind]) {}

int32_t List::IDOf(const Record& r) const {
  if (shape_->oneByteID) return r[shape_->idOffset];
  int32_t id;
  std::memcpy(&id, &r[shape_->idOffset], 4);
  return id;
}

// A one-byte ID keeps only the low 8 bits; the satellite capacity of 200 fits.
void List::SetID(Record& r, int32_t id) const {
  if (shape_->oneByteID) {
    r[shape_->idOffset] = static_cast<uint8_t>(id);
  } else {
    std::memcpy(&r[shape_->idOffset], &id, 4);
  }
}

int32_t List::UsedCount() const {
  int32_t n = 0;
  for (const Node& node : nodes_) n += IsUsed(node.record);
  return n;
}

// Takes a new snapshot of the used positions and marks the ID tables stale. It must run after
// nodes change place, or lookups return positions that now hold other nodes.
void List::Rebuild() {
  idsKnown_ = false;
  tablesBuilt_ = true;
  visibleTable_.clear();
  for (size_t p = 0; p < nodes_.size(); ++p)
    if (IsUsed(nodes_[p].record)) visibleTable_.push_back(static_cast<int32_t>(p));
}

// Finds a node whether it is used or not; -1 when no node has the ID. IDs outside the table, which
// programs can have, are searched from the front. For the others, if IDs 7 sat at positions 2 and
// 5, the answer would be 5 once Rebuild has run and 2 before that.
int32_t List::PositionOfID(int32_t id) const {
  const int32_t n = static_cast<int32_t>(nodes_.size());
  if (id < 0 || id >= shape_->capacity) {
    for (int32_t p = 0; p < n; ++p)
      if (NodeIDAt(p) == id) return p;
    return -1;
  }
  // Built on the first lookup after a change, so that a series of moves or deletions does not pay
  // for tables nobody reads.
  if (!idsKnown_) {
    firstWithID_.assign(shape_->capacity, -1);
    lastWithID_.assign(shape_->capacity, -1);
    for (int32_t p = 0; p < n; ++p) {
      const int32_t k = NodeIDAt(p);
      if (k < 0 || k >= shape_->capacity) continue;
      if (firstWithID_[k] < 0) firstWithID_[k] = p;
      lastWithID_[k] = p;
    }
    idsKnown_ = true;
  }
  return tablesBuilt_ ? lastWithID_[id] : firstWithID_[id];
}

// The snapshot wins over the current used flags: a node that Update marked unused still answers to
// its index until the next Rebuild. An index past the snapshot's end falls through to a count of
// the nodes used now, so one that Update marked used can be found there. A negative index matches
// nothing.
int32_t List::PositionOfVisible(int32_t index) const {
  if (tablesBuilt_ && index >= 0 && index < shape_->capacity &&
      index < static_cast<int32_t>(visibleTable_.size()))
    return visibleTable_[index];
  int32_t seen = 0;
  for (size_t p = 0; p < nodes_.size(); ++p) {
    if (!IsUsed(nodes_[p].record)) continue;
    if (seen == index) return static_cast<int32_t>(p);
    ++seen;
  }
  return -1;
}

// Returns a copy of the positions, so a caller may clear used flags during the walk without
// upsetting it.
std::vector<int32_t> List::VisibleWalk() const {
  std::vector<int32_t> walk;
  for (int32_t v = 0; v < shape_->capacity; ++v) {
    const int32_t p = PositionOfVisible(v);
    if (p < 0) break;
    walk.push_back(p);
  }
  return walk;
}

// Does not look at the used flag, so a deleted node can still be read by its ID. On failure the
// buffer stays as it was.
int32_t List::GetByID(uint8_t* out, int32_t id) const {
  if (out == nullptr || id < 0 || id >= shape_->capacity) return RESULT_FAILED;
  const int32_t p = PositionOfID(id);
  if (p < 0) return RESULT_FAILED;
  RawCopy(out, nodes_[p].record.data(), shape_->recordSize);
  return RESULT_OK;
}

int32_t List::GetByVisible(uint8_t* out, int32_t index) const {
  if (out == nullptr || index < 0 || index >= shape_->capacity)
    return RESULT_FAILED;
  const int32_t p = PositionOfVisible(index);
  if (p < 0) return RESULT_FAILED;
  RawCopy(out, nodes_[p].record.data(), shape_->recordSize);
  return RESULT_OK;
}

int32_t List::Select(int32_t id) {
  // Only program IDs may lie outside the table's range: they come from the
  // file's program numbers.
  const bool anyID = shape_->capacity == 4000;
  if (!anyID && (id < 0 || id >= shape_->capacity)) return RESULT_FAILED;
  const int32_t p = PositionOfID(id);
  if (p < 0) return RESULT_FAILED;
  // Unused nodes can be selected too; the mark stays with the node until UnSelectAll.
  nodes_[p].selected = true;
  return RESULT_OK;
}

// The Rebuild matters even when nothing is selected: this call brings the visible snapshot up to
// date after an Update that changed a used flag.
int32_t List::UnSelectAll() {
  Rebuild();
  for (Node& n : nodes_) n.selected = false;
  return RESULT_OK;
}

// Deleted nodes stay in the list, unused and with their IDs, for Add to fill again.
int32_t List::DeleteSelected() {
  for (Node& n : nodes_)
    if (n.selected) n.record[shape_->usedOffset] = 0;
  UnSelectAll();
  Pack();
  return RESULT_OK;
}

// The ID inside the record picks the node, and the whole record is replaced, its used flag
// included. The selection mark stays, and there is no Rebuild, so visible indexes keep following
// the old snapshot.
int32_t List::Update(const uint8_t* record) {
  if (record == nullptr) return RESULT_FAILED;
  const Record copy(record, static_cast<size_t>(shape_->recordSize));
  const int32_t p = PositionOfID(IDOf(copy));
  if (p < 0) return RESULT_FAILED;
  const int32_t before = NodeIDAt(p);
  nodes_[p].record = copy;
  if (NodeIDAt(p) != before) idsKnown_ = false;
  return RESULT_OK;
}

// The first unused node gives its place and its ID to the new record; only without one does the
// list grow, the new ID being the old size. The caller's ID is ignored and overwritten with the
// one assigned. When the list is full, the caller's record is left unchanged.
int32_t List::Add(uint8_t* record) {
  if (record == nullptr) return RESULT_FAILED;
  Record r(record, static_cast<size_t>(shape_->recordSize));
  r[shape_->usedOffset] = 1;
  for (Node& n : nodes_) {
    if (IsUsed(n.record)) continue;
    SetID(r, IDOf(n.record));
    n.record = r;
    RawCopy(record, r.data(), r.size());
    Rebuild();
    return RESULT_OK;
  }
  if (static_cast<int32_t>(nodes_.size()) >= shape_->capacity)
    return RESULT_FAILED;
  SetID(r, static_cast<int32_t>(nodes_.size()));
  nodes_.push_back(Node{r, false});
  RawCopy(record, r.data(), r.size());
  Rebuild();
  return RESULT_OK;
}

// Gathers the selected nodes into one run, in their order, at the target position. In A B C D E
// with B and C selected, target 4 gives A D E B C, and target 0 gives B C A D E. Callers must
// Rebuild afterwards.
void List::MoveSelectedTo(int32_t target, bool after) {
  int32_t first = -1;
  for (size_t p = 0; p < nodes_.size(); ++p) {
    if (nodes_[p].selected && first < 0) first = static_cast<int32_t>(p);
  }
  if (first < 0) return;
  const int32_t n = static_cast<int32_t>(nodes_.size());
  // A target outside the list is anchored at the last node. Past the end, the run goes behind that
  // node; a negative target counts as before the first selected node, so the run goes just ahead
  // of it.
  const int32_t anchor = target >= 0 && target < n ? target : n - 1;
  const bool before = first > target && !after;
  // The run goes among the unselected nodes: right before or behind an
  // unselected anchor, or in the place of a selected one.
  int32_t restBeforeAnchor = 0;
  for (int32_t p = 0; p < anchor; ++p) restBeforeAnchor += !nodes_[p].selected;
  const int32_t insertAt = nodes_[anchor].selected || before
                               ? restBeforeAnchor
                               : restBeforeAnchor + 1;
  // The unselected nodes keep their order, the run goes in at insertAt.
  scratch_.clear();
  for (const Node& node : nodes_)
    if (!node.selected) scratch_.push_back(node);
  const size_t restCount = scratch_.size();
  for (const Node& node : nodes_)
    if (node.selected) scratch_.push_back(node);
  // scratch_ holds the unselected nodes and then the run; the rotation brings the run forward to
  // insertAt and shifts the rest behind it.
  std::rotate(scratch_.begin() + insertAt, scratch_.begin() + restCount,
              scratch_.end());
  nodes_.swap(scratch_);
}

int32_t List::MoveByID(int32_t id) {
  // The satellite list alone refuses an ID it cannot hold.
  if (shape_->oneByteID && (id < 0 || id >= shape_->capacity))
    return RESULT_FAILED;
  const int32_t p = PositionOfID(id);
  // An ID that no node has is taken as a position: 5000 in a list of 4000 programs moves the run
  // to the end. The result is OK and the selection is cleared even if nothing moved.
  MoveSelectedTo(p >= 0 ? p : id, false);
  UnSelectAll();
  return RESULT_OK;
}

int32_t List::MoveByVisible(int32_t index) {
  const int32_t p = PositionOfVisible(index);
  MoveSelectedTo(p >= 0 ? p : index, false);
  UnSelectAll();
  return RESULT_OK;
}

// Clears each node whose one- or two-byte field equals owner. The owner is compared in full, so
// one above 65535 matches nothing. Pack runs even without a match, so the selection is lost either
// way.
int32_t List::RemoveOwnedBy(int32_t offset, int32_t width, int32_t owner) {
  for (Node& n : nodes_) {
    const int32_t value = width == 1
                              ? n.record[offset]
                              : static_cast<int32_t>(Get16(&n.record[offset]));
    if (value == owner) n.record[shape_->usedOffset] = 0;
  }
  Pack();
  return RESULT_OK;
}

// With tablesBuilt_ false, lookups are back to those of a list on which no Rebuild has run.
void List::Reset() {
  nodes_.clear();
  idsKnown_ = false;
  firstWithID_.clear();
  lastWithID_.clear();
  tablesBuilt_ = false;
  visibleTable_.clear();
}

// Moves used nodes to the front, both groups keeping their order and every node its ID. Afterwards
// a used node's position equals its visible index, which Consolidate relies on. It also clears the
// selection.
void List::Pack() {
  scratch_.clear();
  for (const Node& n : nodes_)
    if (IsUsed(n.record)) scratch_.push_back(n);
  for (const Node& n : nodes_)
    if (!IsUsed(n.record)) scratch_.push_back(n);
  nodes_.swap(scratch_);
  UnSelectAll();
}

// Unlike PositionOfID, ignores unused nodes and out-of-range IDs, so a reference to a deleted
// owner counts as missing.
int32_t List::FindPosByID(int32_t id) const {
  if (id < 0 || id >= shape_->capacity) return -1;
  const int32_t p = PositionOfID(id);
  return p >= 0 && UsedAt(p) ? p : -1;
}

// Makes each ID equal to its position. References held by other lists must already be positions by
// then, since the old IDs are gone.
void List::ResetNodeIDs() {
  for (size_t p = 0; p < nodes_.size(); ++p)
    SetID(nodes_[p].record, static_cast<int32_t>(p));
  Rebuild();
}

// Fills the list to capacity, with unused slots as unused nodes, so a later Add reuses nodes and
// never appends.
void List::LoadRegion(const uint8_t* region) {
  const Shape& s = *shape_;
  const uint8_t* bitmap = region + s.bitmapOffset;
  const uint8_t* slots = region + s.slotsOffset;
  // Program node IDs: a used slot keeps its program number unless an
  // earlier used slot keeps the same one; every other slot takes the highest
  // ID below the capacity that no used slot keeps and no earlier slot took.
  // Satellites and transponders take their slot number.
  std::bitset<4000> keepsNumber;
  // Kept numbers are gathered in a first pass because a later slot may keep a number that an
  // earlier one would otherwise take. With numbers 3999, 3999 and 5 in used slots 0 to 2, slots 0
  // and 2 keep theirs and slot 1 gets 3998.
  std::bitset<4000> idTaken;
  if (s.capacity == 4000) {
    std::bitset<65536> numberKept;
    for (int32_t i = 0; i < s.capacity; ++i) {
      if (!BitmapBit(bitmap, i)) continue;
      const uint32_t number = Get16(slots + i * s.slotSize + kProgNumber);
      if (numberKept[number]) continue;
      numberKept[number] = true;
      keepsNumber[i] = true;
      // Numbers from 4000 up are kept as IDs as well, but they take nothing from the pool of free
      // IDs.
      if (number < 4000) idTaken[number] = true;
    }
  }
  nodes_.clear();
  int32_t nextFree = s.capacity - 1;
  for (int32_t i = 0; i < s.capacity; ++i) {
    nodes_.push_back(Node{Record(slots + i * s.slotSize,
                                 static_cast<size_t>(s.recordSize),
                                 static_cast<size_t>(s.slotSize)),
                          false});
    Record& r = nodes_.back().record;
    const bool used = BitmapBit(bitmap, i);
    // The bitmap alone decides whether a node is used, whatever the slot's bytes say.
    r[s.usedOffset] = used ? 1 : 0;
    int32_t id = i;
    if (s.capacity == 4000) {
      if (used && keepsNumber[i]) {
        id = static_cast<int32_t>(Get16(&r[kProgNumber]));
      } else {
        while (nextFree >= 0 && idTaken[nextFree]) --nextFree;
        id = nextFree--;
      }
    }
    SetID(r, id);
  }
  Rebuild();
  Pack();
}

// Clears and rewrites only the bitmap and the slots; other bytes of the region, such as the 22
// ahead of the program bitmap, keep what the image held.
void List::WriteRegion(uint8_t* region) const {
  const Shape& s = *shape_;
  uint8_t* bitmap = region + s.bitmapOffset;
  uint8_t* slots = region + s.slotsOffset;
  RawFill(bitmap, 0, s.capacity / 8);
  RawFill(slots, 0, static_cast<size_t>(s.capacity) * s.slotSize);
  const std::vector<int32_t> walk = VisibleWalk();
  // Programs: service type 1 first, then 2, numbered by the slot they fill;
  // other service types stay out of the file.
  const bool programs = s.capacity == 4000;
  // k runs on across both passes: service types 2, 1, 1 land in slots 2, 0, 1. The program number
  // is changed in the slot only, not in the list's record.
  int32_t k = 0;
  for (int32_t pass = 1; pass <= (programs ? 2 : 1); ++pass) {
    for (int32_t p : walk) {
      const Record& r = nodes_[p].record;
      if (programs && r[kServiceType] != pass) continue;
      uint8_t* slot = slots + k * s.slotSize;
      RawCopy(slot, r.data(), s.slotSize);
      if (programs) Put16(slot + kProgNumber, static_cast<uint32_t>(k));
      bitmap[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
      ++k;
    }
  }
}

// ---- The sort of the selected programs ------------------------------------

int32_t List::NextSelected(int32_t p) const {
  const int32_t end = static_cast<int32_t>(nodes_.size());
  for (int32_t q = p + 1; q < end && q < 4000; ++q)
    if (nodes_[q].selected) return q;
  return -1;
}

int32_t List::PrevSelected(int32_t p) const {
  for (int32_t q = p - 1; q >= 0; --q)
    if (q < static_cast<int32_t>(nodes_.size()) && nodes_[q].selected)
      return q;
  return -1;
}

// Negative, zero or positive, as a sorts before, with or after b. Names compare as unsigned bytes,
// so "Zoo" comes before "abc".
int32_t List::CompareByKey(const Record& a, const Record& b, int32_t key) {
  auto compareInts = [](int32_t x, int32_t y) {
    return x > y ? 1 : (x == y ? 0 : -1);
  };
  switch (key) {
    case SORT_BY_NODEID: {
      int32_t x, y;
      std::memcpy(&x, &a[offsetof(ProgNodeParam, NodeID)], 4);
      std::memcpy(&y, &b[offsetof(ProgNodeParam, NodeID)], 4);
      return compareInts(x, y);
    }
    case SORT_BY_NAME:
      // From the first byte on, up to a difference or a common NUL, and
      // never beyond the record.
      for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return static_cast<int32_t>(a[i]) - b[i];
        if (a[i] == 0) return 0;
      }
      return 0;
    case SORT_BY_TP:
      return compareInts(static_cast<int32_t>(Get16(&a[kProgTP])),
                         static_cast<int32_t>(Get16(&b[kProgTP])));
    case SORT_BY_SAT:
      return compareInts(a[kProgSat], b[kProgSat]);
    default:
      // Reached with the one key in Sort's range that has no case above; it compares bit 6 of the
      // flags, clear before set.
      return compareInts((a[kProgFlags] >> 6) & 1, (b[kProgFlags] >> 6) & 1);
  }
}

// One quicksort step over the selected positions, with the record at lo as pivot; unselected nodes
// in between stay put. Both ends must be selected, so that stepping stops where they meet and
// never yields -1. Keys 3, 1, 2 become 2, 1, 3, and the pivot's position is returned. The exact
// steps fix the order of equal keys: 2a, 2b, 1 ends as 1, 2b, 2a, so another algorithm would give
// other results.
int32_t List::Partition(int32_t lo, int32_t hi, int32_t key) {
  const Record pivot = nodes_[lo].record;
  while (lo != hi) {
    Record t = nodes_[hi].record;
    while (lo != hi && CompareByKey(t, pivot, key) >= 0) {
      hi = PrevSelected(hi);
      t = nodes_[hi].record;
    }
    // The pivot was copied out, so lo is free to be overwritten; each copy then frees the other
    // end, and the pivot fills the last gap.
    nodes_[lo].record = t;
    while (lo != hi && CompareByKey(pivot, t, key) >= 0) {
      lo = NextSelected(lo);
      t = nodes_[lo].record;
    }
    nodes_[hi].record = t;
  }
  nodes_[lo].record = pivot;
  return lo;
}

void List::SortRange(int32_t lo, int32_t hi, int32_t key) {
  if (lo == hi) return;
  const int32_t m = Partition(lo, hi, key);
  // Neighbours of the pivot are found by selection, not by m - 1 and m + 1, which may be
  // unselected. A side with fewer than two nodes is skipped.
  int32_t q = PrevSelected(m);
  if (q != -1 && q > lo) SortRange(lo, q, key);
  q = NextSelected(m);
  if (q != -1 && q < hi) SortRange(q, hi, key);
}

// A bad key or an empty selection fails and leaves the list alone; success clears the selection.
// Only records are exchanged, so the marks hold still while the sort steps along them.
int32_t List::Sort(int32_t key) {
  if (key < 0 || key > 4) return RESULT_FAILED;
  const int32_t first = NextSelected(-1);
  if (first < 0) return RESULT_FAILED;
  int32_t last = first;
  for (int32_t q = NextSelected(first); q != -1; q = NextSelected(q)) last = q;
  SortRange(first, last, key);
  UnSelectAll();
  return RESULT_OK;
}

// ---- Model -----------------------------------------------------------------

Model::Model()
    : lists_{List(0), List(1), List(2)}, staged_{List(0), List(1), List(2)} {}

// The staged lists need no reset, as LoadRegion replaces their nodes before they are read.
void Model::Reset() {
  for (List& list : lists_) list.Reset();
  hasImage_ = false;
  image_.clear();
  payloadLength_ = 0;
}

// Checks length before checksum, since the sum reads as many bytes as the header claims. The
// addition is done in 64 bits so that a huge claimed length cannot wrap around.
int32_t Model::LoadResult(const Bytes& f) {
  if (f.size() < static_cast<size_t>(kMinFileLength)) return RESULT_READ_FAILED;
  int32_t n;
  std::memcpy(&n, &f[2], 4);
  if (n < 0 || kHeaderSize + static_cast<int64_t>(n) >
                   static_cast<int64_t>(f.size()))
    return RESULT_READ_FAILED;
  // The sum starts at 0x55, so an empty payload needs the checksum 85. Bytes behind the claimed
  // length are not covered.
  uint64_t sum = 0x55;
  for (int32_t i = 0; i < n; ++i) sum += f[kHeaderSize + i];
  if (sum % 65536 != Get16(&f[0])) return RESULT_BAD_CHECKSUM;
  return RESULT_OK;
}

// The file is judged in full before a list is touched, so a refused load leaves lists and image as
// they were.
int32_t Model::LoadDBFromFile(const Bytes* file) {
  if (file == nullptr) return RESULT_OPEN_FAILED;
  const Bytes& f = *file;
  const int32_t result = LoadResult(f);
  if (result != RESULT_OK) return result;
  int32_t n;
  std::memcpy(&n, &f[2], 4);

  for (int32_t kind = 0; kind < 3; ++kind) {
    staged_[kind].LoadRegion(&f[kHeaderSize + ShapeOf(kind).regionOffset]);
    std::swap(lists_[kind], staged_[kind]);
  }
  // The whole file is kept, bytes behind the payload included, because a save writes its regions
  // into this image.
  image_.resize(f.size());
  RawCopy(image_.data(), f.data(), f.size());
  hasImage_ = true;
  payloadLength_ = n;
  return RESULT_OK;
}

// Rewrites references from IDs to positions, which become the new IDs. A satellite with ID 7 that
// is packed to position 2 turns each 7 in its transponders and programs into 2. Owners must be
// packed before they are looked up.
void Model::Consolidate() {
  List& sats = lists_[LIST_SAT];
  List& tps = lists_[LIST_TP];
  List& progs = lists_[LIST_PROG];
  progs.Pack();
  tps.Pack();
  sats.Pack();
  // Transponders first, packed before the programs look them up: a program
  // whose transponder is dropped goes with it.
  for (int32_t p : tps.VisibleWalk()) {
    Record r = tps.nodes()[p].record;
    const int32_t s = sats.FindPosByID(r[kTPSat]);
    if (s < 0) {
      r[ShapeOf(LIST_TP).usedOffset] = 0;
    } else {
      r[kTPSat] = static_cast<uint8_t>(s);
    }
    // Update finds the node by its ID and moves nothing, so the remaining positions of the walk
    // stay right.
    tps.Update(r.data());
  }
  tps.Pack();
  for (int32_t p : progs.VisibleWalk()) {
    Record r = progs.nodes()[p].record;
    const int32_t s = sats.FindPosByID(r[kProgSat]);
    const int32_t t = tps.FindPosByID(static_cast<int32_t>(Get16(&r[kProgTP])));
    if (s >= 0) r[kProgSat] = static_cast<uint8_t>(s);
    if (t >= 0) Put16(&r[kProgTP], static_cast<uint32_t>(t));
    if (s < 0 || t < 0) r[ShapeOf(LIST_PROG).usedOffset] = 0;
    progs.Update(r.data());
  }
  progs.Pack();
  tps.Pack();
  sats.Pack();
  // Renumbering comes last: the lookups above still need the old IDs of satellites and
  // transponders.
  progs.ResetNodeIDs();
  tps.ResetNodeIDs();
  sats.ResetNodeIDs();
}

// Consolidate comes first, so even a failed save drops orphans, renumbers nodes and clears
// selections. A missing image is reported ahead of an unwritable target, and *written changes only
// on success.
int32_t Model::SaveDBToFile(SaveTarget target, Bytes* written) {
  Consolidate();
  if (!hasImage_) return RESULT_FAILED;
  if (target != SaveTarget::kWritable) return RESULT_OPEN_FAILED;
  uint8_t* payload = &image_[kHeaderSize];
  for (int32_t kind = 0; kind < 3; ++kind)
    lists_[kind].WriteRegion(payload + ShapeOf(kind).regionOffset);
  uint64_t sum = 0x55;
  for (int32_t i = 0; i < payloadLength_; ++i) sum += payload[i];
  // The checksum is taken after the regions are in place, over the payload length of the loaded
  // file.
  Put16(&image_[0], static_cast<uint32_t>(sum % 65536));
  std::memcpy(&image_[2], &payloadLength_, 4);
  written->resize(image_.size());
  RawCopy(written->data(), image_.data(), image_.size());
  return RESULT_OK;
}

int32_t Model::GetNodeParamByNodeID(int32_t kind, void* record,
                                    int32_t id) const {
  if (!Supported(kind)) return RESULT_FAILED;
  // Satellite lookups use the low byte only: 256 reads ID 0, while -1 becomes 255 and fails
  // against the capacity of 200. SelectNode does not do this and refuses 256.
  if (kind == LIST_SAT) id &= 0xFF;
  return lists_[kind].GetByID(static_cast<uint8_t*>(record), id);
}

int32_t Model::GetNodeParamByVisibleIndex(int32_t kind, void* record,
                                          int32_t index) const {
  if (!Supported(kind)) return RESULT_FAILED;
  if (kind == LIST_SAT) index &= 0xFF;
  return lists_[kind].GetByVisible(static_cast<uint8_t*>(record), index);
}

int32_t Model::SelectNode(int32_t kind, int32_t id) {
  return Supported(kind) ? lists_[kind].Select(id) : RESULT_FAILED;
}

int32_t Model::UnSelectAllNodes(int32_t kind) {
  return Supported(kind) ? lists_[kind].UnSelectAll() : RESULT_FAILED;
}

int32_t Model::DeleteSelectedNodes(int32_t kind) {
  return Supported(kind) ? lists_[kind].DeleteSelected() : RESULT_FAILED;
}

// The owner is cut to its low byte, so 257 deletes what belongs to satellite 1. The satellite list
// itself is refused.
int32_t Model::DeleteNodesOfSat(int32_t kind, int32_t satNodeId) {
  const int32_t owner = satNodeId & 0xFF;
  if (kind == LIST_TP) return lists_[kind].RemoveOwnedBy(kTPSat, 1, owner);
  if (kind == LIST_PROG) return lists_[kind].RemoveOwnedBy(kProgSat, 1, owner);
  return RESULT_FAILED;
}

// The transponder ID is not cut to 16 bits: 65541 matches nothing, not transponder 5.
int32_t Model::DeleteNodesOfTP(int32_t kind, int32_t tpNodeId) {
  if (kind != LIST_PROG) return RESULT_FAILED;
  return lists_[kind].RemoveOwnedBy(kProgTP, 2, tpNodeId);
}

int32_t Model::UpdateNodeParam(int32_t kind, const void* record) {
  if (!Supported(kind)) return RESULT_FAILED;
  return lists_[kind].Update(static_cast<const uint8_t*>(record));
}

int32_t Model::AddNode(int32_t kind, void* record) {
  if (!Supported(kind)) return RESULT_FAILED;
  return lists_[kind].Add(static_cast<uint8_t*>(record));
}

int32_t Model::MoveSelectedNodesToPositionByID(int32_t kind, int32_t id) {
  return Supported(kind) ? lists_[kind].MoveByID(id) : RESULT_FAILED;
}

int32_t Model::MoveSelectedNodesToPositionByVisibleIndex(int32_t kind,
                                                         int32_t index) {
  return Supported(kind) ? lists_[kind].MoveByVisible(index) : RESULT_FAILED;
}

int32_t Model::SortSelected(int32_t kind, int32_t key) {
  if (kind != LIST_PROG) return RESULT_FAILED;
  return lists_[kind].Sort(key);
}

}  // namespace chanbase_model
