// A reference model of the database behind the 14 exports, written for
// clarity and not for speed: each list is a vector of nodes, each node a
// record held as plain bytes and a selection flag, and every operation is
// the most literal reading of the rules the library has to follow. It shares
// no code with the library; only the public header's records and constants.
//
// The model keeps what the host cannot see but the rules depend on: the
// visible-index table stays as it was at the last rebuild (an update that
// clears Used shows only after the next rebuild), and the image of the last
// file loaded, into which a save writes.
#ifndef CHANBASE_TESTS_MODEL_MODEL_H_
#define CHANBASE_TESTS_MODEL_MODEL_H_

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

struct Node {
  Bytes record;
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

  // What the load and the save do to a list.
  void LoadRegion(const uint8_t* region);
  void Pack();
  int32_t FindPosByID(int32_t id) const;  // used nodes only
  void ResetNodeIDs();
  void WriteRegion(uint8_t* region) const;

 private:
  bool IsUsed(const Bytes& r) const { return r[shape_->usedOffset] != 0; }
  int32_t IDOf(const Bytes& r) const;
  void SetID(Bytes& r, int32_t id) const;
  void Rebuild();
  // Gathers the selected nodes next to the node at target (the tail when no
  // node is there), as the moves and the packing do.
  void MoveSelectedTo(int32_t target, bool after);

  // The sort over the selected positions.
  int32_t NextSelected(int32_t p) const;
  int32_t PrevSelected(int32_t p) const;
  void SortRange(int32_t lo, int32_t hi, int32_t key);
  int32_t Partition(int32_t lo, int32_t hi, int32_t key);
  static int32_t CompareByKey(const Bytes& a, const Bytes& b, int32_t key);

  const Shape* shape_;
  std::vector<Node> nodes_;
  // Where each ID below the capacity first and last occurs, worked out when
  // asked for and forgotten whenever a record may have changed: only a
  // shortcut for the scans of PositionOfID.
  mutable bool idsKnown_ = false;
  mutable std::vector<int32_t> firstWithID_, lastWithID_;
  bool tablesBuilt_ = false;
  std::vector<int32_t> visibleTable_;  // positions used at the last rebuild
};

// Where a save is asked to write.
enum class SaveTarget { kNullPath, kCannotCreate, kWritable };

class Model {
 public:
  Model();

  // file: the bytes at the path, or null when nothing can be opened there.
  int32_t LoadDBFromFile(const Bytes* file);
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
  bool hasImage_ = false;
  Bytes image_;
  int32_t payloadLength_ = 0;
};

}  // namespace chanbase_model

#endif  // CHANBASE_TESTS_MODEL_MODEL_H_
