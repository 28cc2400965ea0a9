// A reference model of the database behind the 14 exports, written for
// clarity rather than speed: each list is a vector of nodes, each node a
// record held as plain bytes and a selection flag, and every operation is
// the most literal reading of the rules the library has to follow. Records
// are held inline and every buffer is kept from one load to the next: a
// fuzz target loads thousands of records per input, and a heap block per
// record took half of its time. It shares
// no code with the library; only the public header's records and constants.
//
// The model keeps what the host cannot see but the rules depend on: the
// visible-index table stays as it was at the last rebuild (an update that
// clears Used shows only after the next rebuild), and the image of the last
// file loaded, into which a save writes.
#ifndef CHANBASE_TESTS_MODEL_MODEL_H_
#define CHANBASE_TESTS_MODEL_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chanbase/Chanbase.h"

namespace chanbase_model {

using Bytes = std::vector<uint8_t>;

// What differs between the satellite, transponder and program lists, and
// where their region lies in the file.
struct Shape {
  int32_t capacity;
  int32_t recordSize;
  int32_t slotSize;
  int32_t usedOffset;
  int32_t idOffset;
  bool oneByteID;
  int32_t regionOffset;  // from the start of the payload
  int32_t bitmapOffset;  // from the start of the region
  int32_t slotsOffset;   // from the start of the region
};

const Shape& ShapeOf(int32_t kind);  // kind 0, 1 or 2

// The header and the three regions; a shorter file is refused.
constexpr int32_t kHeaderSize = 6;
constexpr int32_t kMinFileLength = 781734;

// The largest record of the three kinds.
constexpr size_t kMaxRecordSize =
    sizeof(ProgNodeParam) > sizeof(SatNodeParam)
        ? (sizeof(ProgNodeParam) > sizeof(TPNodeParam) ? sizeof(ProgNodeParam)
                                                       : sizeof(TPNodeParam))
        : (sizeof(SatNodeParam) > sizeof(TPNodeParam) ? sizeof(SatNodeParam)
                                                      : sizeof(TPNodeParam));

// One record's bytes, of its kind's size.
class Record {
 public:
  Record() = default;
  // The first copied bytes from bytes, zeros behind them up to size.
  Record(const uint8_t* bytes, size_t size, size_t copied);
  Record(const uint8_t* bytes, size_t size) : Record(bytes, size, size) {}
  Record(const Record& other) : size_(other.size_) {
    Copy(bytes_, other.bytes_, size_);
  }
  Record& operator=(const Record& other) {
    size_ = other.size_;
    Copy(bytes_, other.bytes_, size_);
    return *this;
  }
  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  const uint8_t& operator[](size_t i) const { return bytes_[i]; }
  Bytes ToBytes() const { return Bytes(bytes_, bytes_ + size_); }

 private:
  static void Copy(uint8_t* to, const uint8_t* from, size_t n);

  uint8_t bytes_[kMaxRecordSize] = {};
  size_t size_ = 0;
};

struct Node {
  Record record;
  bool selected = false;
};

class List {
 public:
  explicit List(int32_t kind);

  const Shape& shape() const { return *shape_; }
  const std::vector<Node>& nodes() const { return nodes_; }
  int32_t UsedCount() const;

  // The position a lookup by node ID reaches, or -1. Once the tables exist
  // an ID inside the table's range names the last node that bears it;
  // anything else is found by a scan from the head, which takes the first.
  int32_t PositionOfID(int32_t id) const;
  // The position a lookup by visible index reaches, or -1: the table built
  // at the last rebuild when it has the entry, else a scan that counts the
  // nodes used now.
  int32_t PositionOfVisible(int32_t index) const;
  // The positions a walk by visible index 0, 1, 2, ... visits until the
  // first refusal.
  std::vector<int32_t> VisibleWalk() const;

  int32_t NodeIDAt(int32_t pos) const { return IDOf(nodes_[pos].record); }
  bool UsedAt(int32_t pos) const { return IsUsed(nodes_[pos].record); }

  // The list operations, with the keys the list itself accepts.
  int32_t GetByID(uint8_t* out, int32_t id) const;
  int32_t GetByVisible(uint8_t* out, int32_t index) const;
  int32_t Select(int32_t id);
  int32_t UnSelectAll();
  int32_t DeleteSelected();
  int32_t Update(const uint8_t* record);
  int32_t Add(uint8_t* record);
  int32_t MoveByID(int32_t id);
  int32_t MoveByVisible(int32_t index);
  // Marks unused every record whose unsigned field of width 1 or 2 at
  // offset equals owner, then packs.
  int32_t RemoveOwnedBy(int32_t offset, int32_t width, int32_t owner);
  int32_t Sort(int32_t key);

  // Empty, as a new list is; its buffers stay.
  void Reset();

  // What the load and the save do to a list.
  void LoadRegion(const uint8_t* region);
  void Pack();
  int32_t FindPosByID(int32_t id) const;  // used nodes only
  void ResetNodeIDs();
  void WriteRegion(uint8_t* region) const;

 private:
  bool IsUsed(const Record& r) const { return r[shape_->usedOffset] != 0; }
  int32_t IDOf(const Record& r) const;
  void SetID(Record& r, int32_t id) const;
  void Rebuild();
  // Gathers the selected nodes next to the node at target (the tail when no
  // node is there), as the moves and the packing do.
  void MoveSelectedTo(int32_t target, bool after);

  // The sort over the selected positions.
  int32_t NextSelected(int32_t p) const;
  int32_t PrevSelected(int32_t p) const;
  void SortRange(int32_t lo, int32_t hi, int32_t key);
  int32_t Partition(int32_t lo, int32_t hi, int32_t key);
  static int32_t CompareByKey(const Record& a, const Record& b, int32_t key);

  const Shape* shape_;
  std::vector<Node> nodes_;
  // Where each ID below the capacity first and last occurs, worked out when
  // asked for and forgotten whenever a record may have changed: only a
  // shortcut for the scans of PositionOfID.
  mutable bool idsKnown_ = false;
  mutable std::vector<int32_t> firstWithID_, lastWithID_;
  bool tablesBuilt_ = false;
  std::vector<int32_t> visibleTable_;  // positions used at the last rebuild
  // Room for the nodes while they are regrouped, kept between calls.
  std::vector<Node> scratch_;
};

// Where a save is asked to write.
enum class SaveTarget { kNullPath, kCannotCreate, kWritable };

class Model {
 public:
  Model();

  // Back to the state of a new model (nothing loaded, three empty lists),
  // keeping the buffers.
  void Reset();

  // file: the bytes at the path, or null when nothing can be opened there.
  int32_t LoadDBFromFile(const Bytes* file);
  // What a load of the bytes f returns, without loading them.
  static int32_t LoadResult(const Bytes& f);
  // On 0, written receives the file's bytes.
  int32_t SaveDBToFile(SaveTarget target, Bytes* written);

  // The other twelve exports, with the same arguments; a record buffer must
  // hold the kind's whole record.
  int32_t GetNodeParamByNodeID(int32_t kind, void* record, int32_t id) const;
  int32_t GetNodeParamByVisibleIndex(int32_t kind, void* record,
                                     int32_t index) const;
  int32_t SelectNode(int32_t kind, int32_t id);
  int32_t UnSelectAllNodes(int32_t kind);
  int32_t DeleteSelectedNodes(int32_t kind);
  int32_t DeleteNodesOfSat(int32_t kind, int32_t satNodeId);
  int32_t DeleteNodesOfTP(int32_t kind, int32_t tpNodeId);
  int32_t UpdateNodeParam(int32_t kind, const void* record);
  int32_t AddNode(int32_t kind, void* record);
  int32_t MoveSelectedNodesToPositionByID(int32_t kind, int32_t id);
  int32_t MoveSelectedNodesToPositionByVisibleIndex(int32_t kind,
                                                    int32_t index);
  int32_t SortSelected(int32_t kind, int32_t key);

  const List& list(int32_t kind) const { return lists_[kind]; }
  bool HasImage() const { return hasImage_; }

 private:
  static bool Supported(int32_t kind) { return kind >= 0 && kind <= 2; }
  void Consolidate();

  List lists_[3];
  // Where a load builds its lists, so that a failed load changes nothing;
  // swapped with lists_ on success.
  List staged_[3];
  bool hasImage_ = false;
  Bytes image_;
  int32_t payloadLength_ = 0;
};

}  // namespace chanbase_model

#endif  // CHANBASE_TESTS_MODEL_MODEL_H_
