#include "Normallist.h"

#include <cstring>
#include <new>
#include <utility>

#include "Memory.h"

namespace chanbase {

// One allocation: this header, then the nodes, then their record copies.
struct NodeBlock {
  NodeBlock* pNext;
  alignas(ListNode) unsigned char nodes[1];
};

namespace {

constexpr std::size_t kBlockHeader = offsetof(NodeBlock, nodes);

}  // namespace

CNormallist::CNormallist(int32_t capacity)
    : m_pHead(nullptr),
      m_pTail(nullptr),
      m_nIndexSize(capacity + 1),
      m_pIndex(nullptr),
      m_bIndexValid(0),
      m_nCount(0),
      m_pBlocks(nullptr),
      m_pSpareNode(nullptr),
      m_pSpareData(nullptr),
      m_nSpareLeft(0),
      m_nSpareSize(0) {
  void* index = AllocBytes(sizeof(ListNode*) * m_nIndexSize);
  if (index != nullptr) {
    m_pIndex = static_cast<ListNode**>(index);
    for (int32_t i = 0; i < m_nIndexSize; ++i) m_pIndex[i] = nullptr;
  }
}

CNormallist::~CNormallist() {
  RemoveAll();
  FreeBytes(m_pIndex);
}

void CNormallist::RemoveAll() {
  while (m_pBlocks != nullptr) {
    NodeBlock* next = m_pBlocks->pNext;
    FreeBytes(m_pBlocks);
    m_pBlocks = next;
  }
  m_pHead = m_pTail = nullptr;
  m_nCount = 0;
  m_pSpareNode = nullptr;
  m_pSpareData = nullptr;
  m_nSpareLeft = 0;
  m_nSpareSize = 0;
  m_bIndexValid = 0;
}

void CNormallist::BuildIndex() {
  if (m_pIndex == nullptr || m_bIndexValid) return;
  int32_t p = 0;
  for (ListNode* n = m_pHead; n != nullptr; n = n->pNext) m_pIndex[p++] = n;
  for (; p < m_nIndexSize; ++p) m_pIndex[p] = nullptr;
  m_bIndexValid = 1;
}

bool CNormallist::ReserveNodes(int32_t count, int32_t size) {
  if (count <= 0 || size <= 0) return false;
  const std::size_t bytes = kBlockHeader + sizeof(ListNode) * count +
                            static_cast<std::size_t>(size) * count;
  NodeBlock* block = static_cast<NodeBlock*>(AllocBytes(bytes));
  if (block == nullptr) return false;
  block->pNext = m_pBlocks;
  m_pBlocks = block;
  m_pSpareNode = reinterpret_cast<ListNode*>(block->nodes);
  m_pSpareData = reinterpret_cast<uint8_t*>(m_pSpareNode + count);
  m_nSpareLeft = count;
  m_nSpareSize = size;
  return true;
}

bool CNormallist::AddTail(const void* record, int32_t size, uint8_t selected) {
  if (m_nCount >= m_nIndexSize || size <= 0) return false;
  ListNode* node;
  uint8_t* data;
  if (m_nSpareLeft > 0 && m_nSpareSize == size) {
    node = m_pSpareNode++;
    data = m_pSpareData;
    m_pSpareData += size;
    --m_nSpareLeft;
  } else {
    NodeBlock* block = static_cast<NodeBlock*>(
        AllocBytes(kBlockHeader + sizeof(ListNode) + size));
    if (block == nullptr) return false;
    block->pNext = m_pBlocks;
    m_pBlocks = block;
    node = reinterpret_cast<ListNode*>(block->nodes);
    data = reinterpret_cast<uint8_t*>(node + 1);
  }
  std::memcpy(data, record, size);
  node = new (node) ListNode{nullptr, nullptr, data, selected};
  LinkTail(node);
  m_bIndexValid = 0;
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

ListNode* CNormallist::NodeAt(int32_t pos) const {
  // With at most m_nCount nodes, every position past the count is unknown
  // to both the index and a walk from the head.
  if (pos < 0 || pos >= m_nCount) return nullptr;
  if (m_bIndexValid && pos < m_nIndexSize && m_pIndex[pos] != nullptr)
    return m_pIndex[pos];
  ListNode* n = m_pHead;
  for (int32_t p = 0; n != nullptr && p < pos; ++p) n = n->pNext;
  return n;
}

const uint8_t* CNormallist::RecordAt(int32_t pos) const {
  ListNode* n = NodeAt(pos);
  return n == nullptr ? nullptr : n->pData;
}

uint8_t* CNormallist::MutableRecordAt(int32_t pos) {
  ListNode* n = NodeAt(pos);
  return n == nullptr ? nullptr : n->pData;
}

bool CNormallist::SelectAt(int32_t pos) {
  ListNode* n = NodeAt(pos);
  if (n == nullptr) return false;
  n->bSelected = 1;
  return true;
}

uint8_t CNormallist::IsSelectedAt(int32_t pos) const {
  ListNode* n = NodeAt(pos);
  return n == nullptr ? 0 : n->bSelected;
}

bool CNormallist::UnSelectAll() {
  for (ListNode* n = m_pHead; n != nullptr; n = n->pNext) n->bSelected = 0;
  return true;
}

bool CNormallist::GetAt(void* dst, int32_t pos, int32_t size) const {
  ListNode* n = NodeAt(pos);
  if (n == nullptr) return false;
  std::memcpy(dst, n->pData, size);
  return true;
}

bool CNormallist::SetAt(const void* src, int32_t pos, int32_t size) {
  ListNode* n = NodeAt(pos);
  if (n == nullptr) return false;
  std::memmove(n->pData, src, size);
  return true;
}

void CNormallist::SetAtDirect(int32_t pos, const void* src, int32_t size) {
  if (m_pIndex == nullptr || pos < 0 || pos >= m_nIndexSize) return;
  ListNode* n = m_pIndex[pos];
  if (n != nullptr) std::memmove(n->pData, src, size);
}

void CNormallist::MoveNode(ListNode* node, ListNode* other, uint8_t before) {
  if (node == other) return;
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

bool CNormallist::MoveSelectedTo(int32_t target, uint8_t after) {
  if (m_pIndex == nullptr) return false;
  // The index is the scratch sequence of the selected nodes; the walk
  // follows the links, so overwriting it as we go is safe.
  int32_t selected = 0;
  int32_t first = -1;
  ListNode* anchor = nullptr;
  int32_t pos = 0;
  for (ListNode* n = m_pHead; n != nullptr; n = n->pNext, ++pos) {
    if (n->bSelected) {
      if (first < 0) first = pos;
      m_pIndex[selected++] = n;
    }
    if (pos == target) anchor = n;
  }
  if (selected == 0) return true;
  m_bIndexValid = 0;
  if (anchor == nullptr) anchor = m_pTail;

  uint8_t before = (first > target && after == 0) ? 1 : 0;
  for (int32_t i = 0; i < selected; ++i) {
    ListNode* n = m_pIndex[i];
    MoveNode(n, anchor, before);
    before = 0;
    anchor = n;
  }
  BuildIndex();
  return true;
}

int32_t CNormallist::CompareStrings(const uint8_t* a, const uint8_t* b,
                                    std::size_t limit) {
  for (std::size_t i = 0; i < limit; ++i) {
    if (a[i] != b[i]) return static_cast<int32_t>(a[i]) - b[i];
    if (a[i] == 0) return 0;
  }
  return 0;
}

int32_t CNormallist::CompareInts(int32_t a, int32_t b) {
  return a > b ? 1 : (a == b ? 0 : -1);
}

void CNormallist::Swap(CNormallist& other) {
  using std::swap;
  swap(m_pHead, other.m_pHead);
  swap(m_pTail, other.m_pTail);
  swap(m_nIndexSize, other.m_nIndexSize);
  swap(m_pIndex, other.m_pIndex);
  swap(m_bIndexValid, other.m_bIndexValid);
  swap(m_nCount, other.m_nCount);
  swap(m_pBlocks, other.m_pBlocks);
  swap(m_pSpareNode, other.m_pSpareNode);
  swap(m_pSpareData, other.m_pSpareData);
  swap(m_nSpareLeft, other.m_nSpareLeft);
  swap(m_nSpareSize, other.m_nSpareSize);
}

}  // namespace chanbase
