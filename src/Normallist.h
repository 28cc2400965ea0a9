// CNormallist: the doubly linked node list under the three record lists.
//
// A node holds the list's own copy of one record and a selection flag. The
// list knows nothing of what a record contains: callers pass the record size
// with every copy. Positions count every node from the head, from 0.
//
// A pointer index maps positions to nodes in constant time while it is
// current (m_bIndexValid). Invariant: while it is current, entry p is the
// node at position p for every p below the node count, and null from there
// to the end. AddTail and RemoveAll make it stale; BuildIndex and
// MoveSelectedTo make it current again.
//
// Nodes are never freed one by one: they come from blocks that the list
// chains together and frees only in RemoveAll and the destructor, so a load
// can take all its nodes from one allocation (NewNodes).
//
// Two counters let the keyed lists skip work that would change nothing:
// Changes() grows with every operation that adds, removes, relinks or
// overwrites nodes, and AnySelected() is false only while no node is
// selected.
//
// Each node also keeps its own position (nPos), which the keyed lists need
// to turn a table's node back into a position. Invariant: while
// m_bPositionsValid is 1, every node's nPos is its position. Appending keeps
// them; a walk that fills the index writes them as it goes; relinking a
// node (MoveNode) makes them stale until the next such walk or
// MakePositionsCurrent.
#ifndef CHANBASE_NORMALLIST_H_
#define CHANBASE_NORMALLIST_H_

#include <cstddef>
#include <cstdint>
#include <new>

namespace chanbase {

struct NodeBlock;

// A node's record copy follows the node in memory (pData is always the
// address just behind it), so that reading a record does not wait for
// pData to be read first.
struct ListNode {
  ListNode* pPrev;
  ListNode* pNext;
  uint8_t* pData;     // the node's record copy
  uint8_t bSelected;  // nonzero: selected
  int32_t nPos;       // position, while the list's positions are current
};

class CNormallist {
 public:
  // An empty list whose index has room for capacity + 1 nodes, the most the
  // list may ever hold, followed by extra null entries that the list keeps
  // for its user (behind IndexMemory()'s first capacity + 1), so that
  // whatever goes with the index goes with it in a Swap. If the index cannot
  // be allocated, HasIndex() is false and the list must not be used for
  // anything but destruction.
  explicit CNormallist(int32_t capacity, int32_t extra = 0);
  ~CNormallist();

  CNormallist(const CNormallist&) = delete;
  CNormallist& operator=(const CNormallist&) = delete;

  bool HasIndex() const { return m_pIndex != nullptr; }
  int32_t Count() const { return m_nCount; }

  // Frees every node and record copy; the index becomes stale.
  void RemoveAll();

  // Refills the index from the head unless it is current.
  void BuildIndex();

  // Each node is followed by its record, so that reading a record by its
  // node touches one place in memory; the next node is aligned again.
  static constexpr std::size_t NodeStride(int32_t size) {
    return sizeof(ListNode) +
           (static_cast<std::size_t>(size) + alignof(ListNode) - 1) /
               alignof(ListNode) * alignof(ListNode);
  }

  // Appends a node holding a copy of size bytes of record. False, with the
  // list unchanged, when no memory is left or the list already holds
  // capacity + 1 nodes. The index becomes stale.
  bool AddTail(const void* record, int32_t size, uint8_t selected);

  // Positional access; a position that no node has (negative, or at or
  // beyond the node count) is not found and changes nothing.
  bool SelectAt(int32_t pos);
  uint8_t IsSelectedAt(int32_t pos) const;
  bool UnSelectAll();
  // Whole-record copies by position; the library itself reads and writes
  // records in place.
  bool GetAtForTesting(void* dst, int32_t pos, int32_t size) const;
  bool SetAtForTesting(const void* src, int32_t pos, int32_t size);

  // Overwrites the record of the node that the index holds for pos, without
  // any fallback; does nothing where the entry is null. The sort writes
  // through the index itself.
  void SetAtDirectForTesting(int32_t pos, const void* src, int32_t size);

  // Unlinks node and relinks it right before (before != 0) or after other.
  // A step of MoveSelectedTo; leaves the index as it is.
  void MoveNode(ListNode* node, ListNode* other, uint8_t before);

  // Gathers the selected nodes, in list order, into one run next to the node
  // at position target (the tail when no node has that position): before it
  // when the first selected node lies behind target and after is 0, after it
  // otherwise. When the anchor is selected itself the run takes its place
  // among the unselected nodes. Selection flags stay; the index is current
  // afterwards (rebuilt, using itself as scratch space, or, with one node
  // selected, shifted in place). Returns true, or false (nothing done) when
  // the list has no index.
  bool MoveSelectedTo(int32_t target, uint8_t after) {
    int32_t from, to;
    return MoveSelectedNextTo(nullptr, target, after, &from, &to);
  }

  // Unsigned byte compare up to the first difference or common NUL, looking
  // at no more than limit bytes (equal when limit runs out): the difference
  // of the first differing bytes, else 0.
  // Inline, for the sort's inner loops.
  static int32_t CompareStrings(const uint8_t* a, const uint8_t* b,
                                std::size_t limit) {
    for (std::size_t i = 0; i < limit; ++i) {
      if (a[i] != b[i]) return static_cast<int32_t>(a[i]) - b[i];
      if (a[i] == 0) return 0;
    }
    return 0;
  }
  // 1, 0 or -1 as a is greater than, equal to or less than b.
  static int32_t CompareInts(int32_t a, int32_t b) {
    return a > b ? 1 : (a == b ? 0 : -1);
  }

  // Exchanges the whole content with another list of the same capacity.
  void Swap(CNormallist& other);

  uint32_t Changes() const { return m_nChanges; }
  bool AnySelected() const { return m_bAnySelected != 0; }

 protected:
  ListNode* Head() const { return m_pHead; }
  ListNode* Tail() const { return m_pTail; }
  // The index's allocation, whose extra entries follow its capacity + 1
  // entries; null without an index.
  ListNode** IndexMemory() const { return m_pIndex; }

  // MoveSelectedTo with the anchor named as a node of this list, whose
  // position then stands for target; null takes target as MoveSelectedTo
  // does. When exactly one node was selected and the index was current,
  // the index is shifted in place and *from and *to tell that node's
  // position before and after (equal when it did not move); otherwise both
  // are -1.
  bool MoveSelectedNextTo(ListNode* anchor, int32_t target, uint8_t after,
                          int32_t* from, int32_t* to);

  // SelectAt for a node of this list.
  void Select(ListNode* n) {
    if (n->bSelected) return;
    n->bSelected = 1;
    m_pSoleSelected = m_bAnySelected ? nullptr : n;
    m_bAnySelected = 1;
  }

  // The position of a node of this list: its nPos while positions are
  // current, else the index's entry for it, found by a search.
  int32_t PositionOf(const ListNode* n) const {
    return m_bPositionsValid ? n->nPos : SearchPosition(n);
  }
  bool PositionsCurrent() const { return m_bPositionsValid != 0; }
  // Writes every node's position into it unless they are current.
  void MakePositionsCurrent();

  // The record copy of the node at pos, or null: lets the keyed lists look
  // at a field without copying the record out. Never leaves the library.
  // Writes through MutableRecordAt do not count as Changes(): the keyed
  // lists account for them themselves.
  const uint8_t* RecordAt(int32_t pos) const {
    ListNode* n = NodeAt(pos);
    return n == nullptr ? nullptr : RecordOf(n);
  }
  uint8_t* MutableRecordAt(int32_t pos) {
    ListNode* n = NodeAt(pos);
    return n == nullptr ? nullptr : RecordOf(n);
  }
  // The record that follows a node, which pData names.
  static uint8_t* RecordOf(ListNode* n) {
    return reinterpret_cast<uint8_t*>(n + 1);
  }
  static const uint8_t* RecordOf(const ListNode* n) {
    return reinterpret_cast<const uint8_t*>(n + 1);
  }
  // The node a record copy follows.
  static ListNode* NodeOfRecord(uint8_t* r) {
    return reinterpret_cast<ListNode*>(r) - 1;
  }
  // The node at pos by the access path above, or null.
  ListNode* NodeAt(int32_t pos) const {
    // With at most m_nCount nodes, every position past the count is unknown
    // to both the index and a walk from the head.
    if (pos < 0 || pos >= m_nCount) return nullptr;
    if (m_bIndexValid && pos < m_nIndexSize && m_pIndex[pos] != nullptr)
      return m_pIndex[pos];
    return WalkTo(pos);
  }

  // A load's nodes, all from one allocation, placed in the caller's own
  // pass: NewNodes takes memory for count nodes with records of size bytes
  // (null, with the list unchanged, when there is none or the index has no
  // room for them); the caller places node i at NodeStride(size) * i bytes
  // from there with PlaceNode, behind node i - 1 (the first behind null),
  // giving it the position Count() + i, and writes every byte of its
  // record; AdoptNodes then appends them, unselected. An empty list's index,
  // and a current one, are current afterwards.
  unsigned char* NewNodes(int32_t count, int32_t size);
  static ListNode* PlaceNode(unsigned char* at, ListNode* prev, int32_t pos) {
    ListNode* node =
        new (at) ListNode{prev, nullptr, at + sizeof(ListNode), 0, pos};
    if (prev != nullptr) prev->pNext = node;
    return node;
  }
  void AdoptNodes(unsigned char* nodes, int32_t count, int32_t size);

  // AddTail of an unselected node that keeps a current index current.
  bool AddTailIndexed(const void* record, int32_t size);

  // Moves the nodes whose record satisfies front(record) to the head of the
  // list and the others behind them, each group in its former order.
  // Selection flags stay with their nodes; the index is current afterwards.
  // Does nothing on a list without an index.
  template <class Pred>
  void StablePartition(Pred front);

 private:
  void LinkTail(ListNode* node);
  ListNode* WalkTo(int32_t pos) const;
  int32_t SearchPosition(const ListNode* n) const;
  // MoveSelectedNextTo's in-place case, for the one selected node.
  void MoveSole(ListNode* anchor, int32_t target, uint8_t after,
                int32_t* from, int32_t* to);
  // Relinks the nodes in the order of index entries 0 .. count - 1, which
  // hold each node once, and makes the index current.
  void RelinkFromIndex();

  ListNode* m_pHead;
  ListNode* m_pTail;
  int32_t m_nIndexSize;  // capacity + 1
  ListNode** m_pIndex;
  uint8_t m_bIndexValid;
  int32_t m_nCount;       // nodes in the list
  NodeBlock* m_pBlocks;   // every allocation that holds nodes, newest first
  uint32_t m_nChanges;    // see Changes()
  uint8_t m_bAnySelected;  // 0: no node is selected
  uint8_t m_bPositionsValid;  // every node's nPos is its position
  ListNode* m_pSoleSelected;  // the selected node when it is the only one,
                              // else null
};

template <class Pred>
void CNormallist::StablePartition(Pred front) {
  if (m_pIndex == nullptr) return;
  // The walks follow the links, so filling the index as they go is safe.
  int32_t n = 0;
  for (ListNode* x = m_pHead; x != nullptr; x = x->pNext)
    if (front(static_cast<const uint8_t*>(RecordOf(x)))) ++n;
  int32_t f = 0;
  int32_t b = n;
  for (ListNode* x = m_pHead; x != nullptr; x = x->pNext)
    m_pIndex[front(static_cast<const uint8_t*>(RecordOf(x))) ? f++ : b++] = x;
  RelinkFromIndex();
}

}  // namespace chanbase

#endif  // CHANBASE_NORMALLIST_H_
