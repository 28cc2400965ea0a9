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
// can take all its nodes from one allocation (ReserveNodes).
#ifndef CHANBASE_NORMALLIST_H_
#define CHANBASE_NORMALLIST_H_

#include <cstddef>
#include <cstdint>

namespace chanbase {

struct NodeBlock;

struct ListNode {
  ListNode* pPrev;
  ListNode* pNext;
  uint8_t* pData;     // the node's record copy
  uint8_t bSelected;  // nonzero: selected
};

class CNormallist {
 public:
  // An empty list whose index has room for capacity + 1 nodes, the most the
  // list may ever hold. If the index cannot be allocated, HasIndex() is
  // false and the list must not be used for anything but destruction.
  explicit CNormallist(int32_t capacity);
  ~CNormallist();

  CNormallist(const CNormallist&) = delete;
  CNormallist& operator=(const CNormallist&) = delete;

  bool HasIndex() const { return m_pIndex != nullptr; }
  int32_t Count() const { return m_nCount; }

  // Frees every node and record copy; the index becomes stale.
  void RemoveAll();

  // Refills the index from the head unless it is current.
  void BuildIndex();

  // Makes the next count calls of AddTail with this record size take their
  // node and record from one allocation. False when it cannot be had; the
  // list is unchanged and AddTail still allocates node by node.
  bool ReserveNodes(int32_t count, int32_t size);

  // Appends a node holding a copy of size bytes of record. False, with the
  // list unchanged, when no memory is left or the list already holds
  // capacity + 1 nodes. The index becomes stale.
  bool AddTail(const void* record, int32_t size, uint8_t selected);

  // Positional access; a position that no node has (negative, or at or
  // beyond the node count) is not found and changes nothing.
  bool SelectAt(int32_t pos);
  uint8_t IsSelectedAt(int32_t pos) const;
  bool UnSelectAll();
  bool GetAt(void* dst, int32_t pos, int32_t size) const;
  bool SetAt(const void* src, int32_t pos, int32_t size);

  // Overwrites the record of the node that the index holds for pos, without
  // any fallback; does nothing where the entry is null. For the sort, which
  // runs on a current index and relinks nothing.
  void SetAtDirect(int32_t pos, const void* src, int32_t size);

  // Unlinks node and relinks it right before (before != 0) or after other.
  // A step of MoveSelectedTo; leaves the index as it is.
  void MoveNode(ListNode* node, ListNode* other, uint8_t before);

  // Gathers the selected nodes, in list order, into one run next to the node
  // at position target (the tail when no node has that position): before it
  // when the first selected node lies behind target and after is 0, after it
  // otherwise. When the anchor is selected itself the run takes its place
  // among the unselected nodes. Selection flags stay; the index is rebuilt.
  // Uses the index as scratch space. Returns true, or false (nothing done)
  // when the list has no index.
  bool MoveSelectedTo(int32_t target, uint8_t after);

  // Unsigned byte compare up to the first difference or common NUL, looking
  // at no more than limit bytes (equal when limit runs out): the difference
  // of the first differing bytes, else 0.
  static int32_t CompareStrings(const uint8_t* a, const uint8_t* b,
                                std::size_t limit);
  // 1, 0 or -1 as a is greater than, equal to or less than b.
  static int32_t CompareInts(int32_t a, int32_t b);

  // Exchanges the whole content with another list of the same capacity.
  void Swap(CNormallist& other);

 protected:
  // The record copy of the node at pos, or null: lets the keyed lists look
  // at a field without copying the record out. Never leaves the library.
  const uint8_t* RecordAt(int32_t pos) const;
  uint8_t* MutableRecordAt(int32_t pos);
  // The node at pos by the access path above, or null.
  ListNode* NodeAt(int32_t pos) const;

 private:
  void LinkTail(ListNode* node);

  ListNode* m_pHead;
  ListNode* m_pTail;
  int32_t m_nIndexSize;  // capacity + 1
  ListNode** m_pIndex;
  uint8_t m_bIndexValid;
  int32_t m_nCount;       // nodes in the list
  NodeBlock* m_pBlocks;   // every allocation that holds nodes, newest first
  ListNode* m_pSpareNode;  // next unused node of the reserved block
  uint8_t* m_pSpareData;   // and its record space
  int32_t m_nSpareLeft;    // nodes left there
  int32_t m_nSpareSize;    // record size they were reserved for
};

}  // namespace chanbase

#endif  // CHANBASE_NORMALLIST_H_
