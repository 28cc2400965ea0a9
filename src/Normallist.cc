/*
 * Keeps records in a doubly linked chain of nodes, with a flat array of node pointers over it as a
 * shortcut by position. The links always carry the true order; the array and the position stored
 * in each node are derived from them, and each has its own flag saying whether it can be believed.
 * Appending and moving change the links first and then patch the derived data, rebuild it from a
 * walk, or mark it stale. Selection is tracked by a flag per node plus a summary in the list,
 * which lets moves and clearing skip the walk when one node or none is selected.
 */
#include "Normallist.h"

#include <cstring>
#include <new>
#include <utility>

#include "Memory.h"

namespace chanbase {

// One allocation: this header, then the nodes, then their record copies.
struct NodeBlock {
  NodeBlock* pNext;
  // Declared with one element, but the array runs on to the end of the allocation. The alignment
  // makes its offset a valid place for a ListNode, so kBlockHeader is measured to here and not
  // taken from sizeof.
  alignas(ListNode) unsigned char nodes[1];
};

namespace {

constexpr std::size_t kBlockHeader = offsetof(NodeBlock, nodes);

}  // namespace

CNormallist::CNormallist(int32_t capacity, int32_t extra)
    : m_pHead(nullptr),
      m_pTail(nullptr),
      m_nIndexSize(capacity + 1),
      m_pIndex(nullptr),
      m_bIndexValid(0),
      m_nCount(0),
      m_pBlocks(nullptr),
      m_nChanges(0),
      m_bAnySelected(0),
      m_bPositionsValid(1),
      m_pSoleSelected(nullptr) {
  // Only the first m_nIndexSize entries ever describe nodes. The loops that refill or clear the
  // index stop there, so they leave the extra entries behind them alone.
  const int32_t entries = m_nIndexSize + extra;
  void* index = AllocBytes(sizeof(ListNode*) * entries);
  if (index != nullptr) {
    m_pIndex = static_cast<ListNode**>(index);
    for (int32_t i = 0; i < entries; ++i) m_pIndex[i] = nullptr;
  }
}

CNormallist::~CNormallist() {
  RemoveAll();
  FreeBytes(m_pIndex);
}

void CNormallist::RemoveAll() {
  while (m_pBlocks != nullptr) {
    // The link lies inside the block, so it has to be read before the block is freed.
    NodeBlock* next = m_pBlocks->pNext;
    FreeBytes(m_pBlocks);
    m_pBlocks = next;
  }
  m_pHead = m_pTail = nullptr;
  m_nCount = 0;
  m_bIndexValid = 0;
  m_bAnySelected = 0;
  m_pSoleSelected = nullptr;
  m_bPositionsValid = 1;  // of no node
  ++m_nChanges;
}

// A current index returns early even if positions are stale, the state MoveSole leaves behind;
// MakePositionsCurrent covers that case.
void CNormallist::BuildIndex() {
  if (m_pIndex == nullptr || m_bIndexValid) return;
  int32_t p = 0;
  for (ListNode* n = m_pHead; n != nullptr; n = n->pNext) {
    n->nPos = p;
    m_pIndex[p++] = n;
  }
  for (; p < m_nIndexSize; ++p) m_pIndex[p] = nullptr;
  m_bIndexValid = 1;
  m_bPositionsValid = 1;
}

void CNormallist::MakePositionsCurrent() {
  if (m_bPositionsValid) return;
  int32_t p = 0;
  for (ListNode* n = m_pHead; n != nullptr; n = n->pNext) n->nPos = p++;
  m_bPositionsValid = 1;
}

// Linear fallback for PositionOf when nPos is stale. Scanning a current index avoids touching the
// nodes; -1 means that the node is not in this list.
int32_t CNormallist::SearchPosition(const ListNode* n) const {
  if (m_bIndexValid) {
    for (int32_t p = 0; p < m_nCount; ++p)
      if (m_pIndex[p] == n) return p;
    return -1;
  }
  int32_t p = 0;
  for (const ListNode* x = m_pHead; x != nullptr; x = x->pNext, ++p)
    if (x == n) return p;
  return -1;
}

unsigned char* CNormallist::NewNodes(int32_t count, int32_t size) {
  // Subtracting keeps the room check from overflowing, as m_nCount + count could. With 9 entries
  // and 3 nodes, a count of 6 passes and 7 is refused.
  if (count <= 0 || size <= 0 || count > m_nIndexSize - m_nCount)
    return nullptr;
  NodeBlock* block = static_cast<NodeBlock*>(
      AllocBytes(kBlockHeader + NodeStride(size) * count));
  if (block == nullptr) return nullptr;
  // The block joins the chain before its nodes join the list, so RemoveAll frees it even if
  // AdoptNodes is never called.
  block->pNext = m_pBlocks;
  m_pBlocks = block;
  return block->nodes;
}

// Needs count of at least 1, the size given to NewNodes, and nodes already chained by PlaceNode:
// only the seam to the old tail is linked here. The nodes arrive unselected and with their
// positions set, so neither the selection summary nor m_bPositionsValid changes.
void CNormallist::AdoptNodes(unsigned char* nodes, int32_t count,
                             int32_t size) {
  const std::size_t stride = NodeStride(size);
  ListNode* first = reinterpret_cast<ListNode*>(nodes);
  ListNode* last = reinterpret_cast<ListNode*>(nodes + stride * (count - 1));
  first->pPrev = m_pTail;
  if (m_pTail != nullptr) m_pTail->pNext = first;
  else m_pHead = first;
  m_pTail = last;
  const bool wasEmpty = m_nCount == 0;
  // A stale index of a list with nodes stays stale, because filling in the new entries would not
  // repair the older ones.
  if (m_pIndex != nullptr && (wasEmpty || m_bIndexValid)) {
    for (int32_t i = 0; i < count; ++i)
      m_pIndex[m_nCount + i] = reinterpret_cast<ListNode*>(nodes + stride * i);
    // An empty list's index may have held stale entries behind the new
    // ones; clearing them costs no more than the BuildIndex it saves.
    if (wasEmpty)
      for (int32_t p = m_nCount + count; p < m_nIndexSize; ++p)
        m_pIndex[p] = nullptr;
    m_bIndexValid = 1;
  }
  m_nCount += count;
  ++m_nChanges;
}

bool CNormallist::AddTail(const void* record, int32_t size, uint8_t selected) {
  if (m_nCount >= m_nIndexSize || size <= 0) return false;
  NodeBlock* block = static_cast<NodeBlock*>(
      AllocBytes(kBlockHeader + sizeof(ListNode) + size));
  if (block == nullptr) return false;
  block->pNext = m_pBlocks;
  m_pBlocks = block;
  ListNode* node = reinterpret_cast<ListNode*>(block->nodes);
  uint8_t* data = reinterpret_cast<uint8_t*>(node + 1);
  std::memcpy(data, record, size);
  // The count before linking is the new node's position, so positions that were current remain so.
  node = new (node) ListNode{nullptr, nullptr, data, selected, m_nCount};
  LinkTail(node);
  if (selected) {
    // The first selected node becomes the sole one; a second resets the pointer to null, which
    // then means "several" while m_bAnySelected is 1.
    m_pSoleSelected = m_bAnySelected ? nullptr : node;
    m_bAnySelected = 1;
  }
  m_bIndexValid = 0;
  ++m_nChanges;
  return true;
}

bool CNormallist::AddTailIndexed(const void* record, int32_t size) {
  const bool indexed = m_bIndexValid != 0;
  if (!AddTail(record, size, 0)) return false;
  // The entry of the new position was null, as every one past the count.
  if (indexed) {
    m_pIndex[m_nCount - 1] = m_pTail;
    m_bIndexValid = 1;
  }
  return true;
}

void CNormallist::LinkTail(ListNode* node) {
  if (m_pTail == nullptr) {
    m_pHead = m_pTail = node;
  } else {
    node->pPrev = m_pTail;
    m_pTail->pNext = node;
    m_pTail = node;
  }
  ++m_nCount;
}

ListNode* CNormallist::WalkTo(int32_t pos) const {
  ListNode* n = m_pHead;
  for (int32_t p = 0; n != nullptr && p < pos; ++p) n = n->pNext;
  return n;
}

// Nodes keep their addresses and flags, so m_pSoleSelected stays right without being touched.
void CNormallist::RelinkFromIndex() {
  ListNode* prev = nullptr;
  for (int32_t p = 0; p < m_nCount; ++p) {
    ListNode* n = m_pIndex[p];
    n->nPos = p;
    n->pPrev = prev;
    if (prev != nullptr) prev->pNext = n;
    prev = n;
  }
  if (prev != nullptr) prev->pNext = nullptr;
  m_pHead = m_nCount > 0 ? m_pIndex[0] : nullptr;
  m_pTail = prev;
  for (int32_t p = m_nCount; p < m_nIndexSize; ++p) m_pIndex[p] = nullptr;
  m_bIndexValid = 1;
  m_bPositionsValid = 1;
  ++m_nChanges;
}

bool CNormallist::SelectAt(int32_t pos) {
  ListNode* n = NodeAt(pos);
  if (n == nullptr) return false;
  Select(n);
  return true;
}

uint8_t CNormallist::IsSelectedAt(int32_t pos) const {
  ListNode* n = NodeAt(pos);
  return n == nullptr ? 0 : n->bSelected;
}

bool CNormallist::UnSelectAll() {
  if (!m_bAnySelected) return true;  // every flag is 0 already
  if (m_pSoleSelected != nullptr) {
    m_pSoleSelected->bSelected = 0;
  } else {
    for (ListNode* n = m_pHead; n != nullptr; n = n->pNext) n->bSelected = 0;
  }
  m_bAnySelected = 0;
  m_pSoleSelected = nullptr;
  return true;
}

bool CNormallist::GetAtForTesting(void* dst, int32_t pos,
                                  int32_t size) const {
  ListNode* n = NodeAt(pos);
  if (n == nullptr) return false;
  std::memcpy(dst, n->pData, size);
  return true;
}

bool CNormallist::SetAtForTesting(const void* src, int32_t pos,
                                  int32_t size) {
  ListNode* n = NodeAt(pos);
  if (n == nullptr) return false;
  std::memmove(n->pData, src, size);
  ++m_nChanges;
  return true;
}

// Ignores m_bIndexValid and the node count: after an AddTail to an indexed list, the new node's
// entry is still null and its record is not reached.
void CNormallist::SetAtDirectForTesting(int32_t pos, const void* src,
                                        int32_t size) {
  if (m_pIndex == nullptr || pos < 0 || pos >= m_nIndexSize) return;
  ListNode* n = m_pIndex[pos];
  if (n != nullptr) std::memmove(n->pData, src, size);
  ++m_nChanges;
}

void CNormallist::MoveNode(ListNode* node, ListNode* other, uint8_t before) {
  if (node == other) return;
  ++m_nChanges;
  m_bPositionsValid = 0;
  // Unlinking comes first so that other's links no longer mention node. If node stood directly
  // before other, other->pPrev would otherwise still be node, which would then be linked to
  // itself.
  if (node->pPrev != nullptr) node->pPrev->pNext = node->pNext;
  else m_pHead = node->pNext;
  if (node->pNext != nullptr) node->pNext->pPrev = node->pPrev;
  else m_pTail = node->pPrev;

  if (before) {
    node->pPrev = other->pPrev;
    node->pNext = other;
    if (other->pPrev != nullptr) other->pPrev->pNext = node;
    else m_pHead = node;
    other->pPrev = node;
  } else {
    node->pNext = other->pNext;
    node->pPrev = other;
    if (other->pNext != nullptr) other->pNext->pPrev = node;
    else m_pTail = node;
    other->pNext = node;
  }
}

bool CNormallist::MoveSelectedNextTo(ListNode* anchorNode, int32_t target,
                                     uint8_t after, int32_t* from,
                                     int32_t* to) {
  *from = -1;
  *to = -1;
  if (m_pIndex == nullptr) return false;
  // With no node selected the walk below would find none.
  if (!m_bAnySelected) return true;
  // Shifting entries in place works only on a current index; with a stale one even a single node
  // takes the full walk.
  if (m_pSoleSelected != nullptr && m_bIndexValid) {
    MoveSole(anchorNode, target, after, from, to);
    return true;
  }
  // The index is the scratch sequence of the selected nodes; the walk
  // follows the links, so overwriting it as we go is safe.
  int32_t selected = 0;
  int32_t first = -1;
  ListNode* anchor = nullptr;
  int32_t anchorPos = -1;
  int32_t pos = 0;
  for (ListNode* n = m_pHead; n != nullptr; n = n->pNext, ++pos) {
    if (n->bSelected) {
      if (first < 0) first = pos;
      m_pIndex[selected++] = n;
    }
    if (anchorNode != nullptr ? n == anchorNode : pos == target) {
      anchor = n;
      anchorPos = pos;
    }
  }
  if (selected == 0) return true;
  // The gathered nodes have overwritten the front of the index, and BuildIndex below would return
  // at once if it still counted as current.
  m_bIndexValid = 0;
  if (anchorNode != nullptr) target = anchorPos;
  // Only the anchor falls back to the tail; target keeps its value for the test below. So target
  // -1 with after 0 puts the run before the tail, while a target past the end puts it behind.
  if (anchor == nullptr) anchor = m_pTail;

  uint8_t before = (first > target && after == 0) ? 1 : 0;
  // Only the first node may go before the anchor; each later one follows its predecessor, which
  // keeps list order. A selected anchor works too: with nodes 0 to 4, 1 and 3 selected and target
  // 3, node 1 goes behind 3, then 3 behind 1, giving 0 2 1 3 4.
  for (int32_t i = 0; i < selected; ++i) {
    ListNode* n = m_pIndex[i];
    MoveNode(n, anchor, before);
    before = 0;
    anchor = n;
  }
  BuildIndex();
  return true;
}

void CNormallist::MoveSole(ListNode* anchor, int32_t target, uint8_t after,
                           int32_t* from, int32_t* to) {
  ListNode* const s = m_pSoleSelected;
  // Both positions are taken before MoveNode, which makes every nPos stale.
  const int32_t a = PositionOf(s);
  int32_t t;  // the anchor's position
  if (anchor != nullptr) {
    t = PositionOf(anchor);
    target = t;
  } else if (target >= 0 && target < m_nCount) {
    anchor = m_pIndex[target];
    t = target;
  } else {
    anchor = m_pTail;
    t = m_nCount - 1;
  }
  *from = a;
  *to = a;
  // A selected anchor is the run's place already.
  if (anchor == s) return;
  const uint8_t before = (a > target && after == 0) ? 1 : 0;
  MoveNode(s, anchor, before);
  // The anchor's position once s is out of the way, then s's new one; the
  // nodes between the two places shift by one towards the old one.
  const int32_t rest = t > a ? t - 1 : t;
  // Moving position 1 behind position 3 gives rest 2 and b 3: entries 2 and 3 slide down to 1 and
  // 2, and s lands in 3. If b equals a, nothing slides.
  const int32_t b = before ? rest : rest + 1;
  if (b > a)
    std::memmove(&m_pIndex[a], &m_pIndex[a + 1], sizeof(ListNode*) * (b - a));
  else if (b < a)
    std::memmove(&m_pIndex[b + 1], &m_pIndex[b], sizeof(ListNode*) * (a - b));
  // The index is current again, but nPos is not: m_bPositionsValid stays 0 after the move.
  m_pIndex[b] = s;
  *to = b;
}

// The change counters are not exchanged but each grows, so a count remembered from before the swap
// no longer matches its list.
void CNormallist::Swap(CNormallist& other) {
  using std::swap;
  swap(m_pHead, other.m_pHead);
  swap(m_pTail, other.m_pTail);
  swap(m_nIndexSize, other.m_nIndexSize);
  swap(m_pIndex, other.m_pIndex);
  swap(m_bIndexValid, other.m_bIndexValid);
  swap(m_nCount, other.m_nCount);
  swap(m_pBlocks, other.m_pBlocks);
  swap(m_bAnySelected, other.m_bAnySelected);
  swap(m_bPositionsValid, other.m_bPositionsValid);
  swap(m_pSoleSelected, other.m_pSoleSelected);
  // Either list's content is new to it: whatever was known of it is not.
  ++m_nChanges;
  ++other.m_nChanges;
}

}  // namespace chanbase
