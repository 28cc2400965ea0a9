// Records and list readers for tests that drive the exports as a host does.
//
// The library keeps one database per process; every api test runs in a
// process of its own (gtest_discover_tests), so each starts with three empty
// lists and fills them with AddNode.
#ifndef CHANBASE_TESTS_SUPPORT_RECORDS_H_
#define CHANBASE_TESTS_SUPPORT_RECORDS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "Walk.h"
#include "chanbase/Chanbase.h"

namespace chanbase_test {

constexpr int32_t kKinds[] = {LIST_SAT, LIST_TP, LIST_PROG};

inline const char* KindName(int32_t kind) {
  switch (kind) {
    case LIST_SAT: return "Sat";
    case LIST_TP: return "TP";
    case LIST_PROG: return "Prog";
    default: return "Unsupported";
  }
}

inline std::size_t RecordSize(int32_t kind) {
  switch (kind) {
    case LIST_SAT: return sizeof(SatNodeParam);
    case LIST_TP: return sizeof(TPNodeParam);
    default: return sizeof(ProgNodeParam);
  }
}

inline int32_t Capacity(int32_t kind) {
  switch (kind) {
    case LIST_SAT: return 200;
    case LIST_TP: return 3000;
    default: return 4000;
  }
}

// Names the instances of tests parametrized by list kind.
inline std::string KindParamName(const ::testing::TestParamInfo<int32_t>& p) {
  return KindName(p.param);
}

// A host buffer for one record of a kind. It is always as large as the
// largest record, so handing it to a call of the wrong kind stays inside it.
class Record {
 public:
  explicit Record(int32_t kind = LIST_TP) : m_kind(kind), m_bytes{} {}
  explicit Record(const SatNodeParam& r) : Record(LIST_SAT) { Load(r); }
  explicit Record(const TPNodeParam& r) : Record(LIST_TP) { Load(r); }
  explicit Record(const ProgNodeParam& r) : Record(LIST_PROG) { Load(r); }

  int32_t kind() const { return m_kind; }
  std::size_t size() const { return RecordSize(m_kind); }
  void* data() { return m_bytes; }
  const uint8_t* bytes() const { return m_bytes; }

  SatNodeParam& sat() { return *reinterpret_cast<SatNodeParam*>(m_bytes); }
  TPNodeParam& tp() { return *reinterpret_cast<TPNodeParam*>(m_bytes); }
  ProgNodeParam& prog() {
    return *reinterpret_cast<ProgNodeParam*>(m_bytes);
  }

  uint8_t Used() const { return m_bytes[UsedOffset()]; }
  void SetUsed(uint8_t used) { m_bytes[UsedOffset()] = used; }
  int32_t NodeID() const {
    if (m_kind == LIST_SAT) return m_bytes[offsetof(SatNodeParam, NodeID)];
    int32_t id;
    std::memcpy(&id, m_bytes + IDOffset(), sizeof id);
    return id;
  }
  void SetNodeID(int32_t id) {
    if (m_kind == LIST_SAT) {
      m_bytes[offsetof(SatNodeParam, NodeID)] = static_cast<uint8_t>(id);
    } else {
      std::memcpy(m_bytes + IDOffset(), &id, sizeof id);
    }
  }

  // The kind and the bytes of its size; what lies behind is not compared.
  bool operator==(const Record& o) const {
    return m_kind == o.m_kind && std::memcmp(m_bytes, o.m_bytes, size()) == 0;
  }
  bool operator!=(const Record& o) const { return !(*this == o); }

  friend void PrintTo(const Record& r, std::ostream* os) {
    *os << KindName(r.m_kind) << "{NodeID " << r.NodeID() << ", Used "
        << int{r.Used()} << ", bytes";
    for (std::size_t i = 0; i < r.size(); ++i)
      *os << (i % 4 ? "" : " ") << "0123456789abcdef"[r.m_bytes[i] >> 4]
          << "0123456789abcdef"[r.m_bytes[i] & 15];
    *os << "}";
  }

 private:
  template <class T>
  void Load(const T& r) {
    std::memcpy(m_bytes, &r, sizeof r);
  }
  std::size_t UsedOffset() const {
    switch (m_kind) {
      case LIST_SAT: return offsetof(SatNodeParam, Used);
      case LIST_TP: return offsetof(TPNodeParam, Used);
      default: return offsetof(ProgNodeParam, Used);
    }
  }
  std::size_t IDOffset() const {
    return m_kind == LIST_TP ? offsetof(TPNodeParam, NodeID)
                             : offsetof(ProgNodeParam, NodeID);
  }

  int32_t m_kind;
  alignas(int32_t) uint8_t m_bytes[sizeof(ProgNodeParam)];
};

// A record of the kind whose every byte depends on seed and kind, so that
// records of different seeds or kinds never compare equal; its references
// are 0, its name a short string, Used 0 and NodeID a value that AddNode must
// overwrite.
inline Record Sample(int32_t kind, int32_t seed) {
  Record r(kind);
  uint8_t* b = static_cast<uint8_t*>(r.data());
  for (std::size_t i = 0; i < r.size(); ++i)
    b[i] = static_cast<uint8_t>(seed * 37 + kind * 101 + i * 7 + 1);
  if (kind == LIST_TP) r.tp().SatNodeID = 0;
  if (kind == LIST_PROG) {
    std::memcpy(r.prog().Name, "prog", 5);
    r.prog().SatNodeID = 0;
    r.prog().TPNodeID = 0;
  }
  r.SetUsed(0);
  r.SetNodeID(kind == LIST_SAT ? 0xEE : 0x5A5A5A5A);
  return r;
}

// Adds the record and returns the node ID that AddNode wrote into it, or -1
// (with a test failure) when AddNode refused.
inline int32_t Add(Record r) {
  const int32_t rc = AddNode(r.kind(), r.data());
  EXPECT_EQ(RESULT_OK, rc) << "AddNode " << KindName(r.kind());
  return rc == RESULT_OK ? r.NodeID() : -1;
}

// Adds count samples; in a new list the sample of seed i gets node ID i.
inline void Fill(int32_t kind, int32_t count) {
  for (int32_t i = 0; i < count; ++i) Add(Sample(kind, i));
}

// The record as AddNode stores the sample of seed id under node ID id.
inline Record Stored(int32_t kind, int32_t id) {
  Record r = Sample(kind, id);
  r.SetUsed(1);
  r.SetNodeID(id);
  return r;
}

// The records the host sees, by visible index 0, 1, ... until code 5.
inline std::vector<Record> VisibleRecords(int32_t kind) {
  std::vector<Record> out;
  for (int32_t v = 0; v < Capacity(kind); ++v) {
    Record r(kind);
    if (GetNodeParamByVisibleIndex(kind, r.data(), v) != RESULT_OK) break;
    out.push_back(r);
  }
  return out;
}

inline Record ByID(int32_t kind, int32_t id) {
  Record r(kind);
  EXPECT_EQ(RESULT_OK, GetNodeParamByNodeID(kind, r.data(), id))
      << KindName(kind) << " node ID " << id;
  return r;
}

inline void SelectIDs(int32_t kind, std::initializer_list<int32_t> ids) {
  for (int32_t id : ids)
    EXPECT_EQ(RESULT_OK, SelectNode(kind, id)) << KindName(kind) << " " << id;
}

// The node IDs of the selected used records, in visible order. Destructive:
// it deletes them, which is how a host sees a selection.
inline std::vector<int32_t> TakeSelection(int32_t kind) {
  const std::vector<int32_t> before = VisibleIDs(kind);
  EXPECT_EQ(RESULT_OK, DeleteSelectedNodes(kind));
  const std::vector<int32_t> after = VisibleIDs(kind);
  std::vector<int32_t> taken;
  for (int32_t id : before)
    if (std::find(after.begin(), after.end(), id) == after.end())
      taken.push_back(id);
  return taken;
}

// Everything a host can read of the three lists without changing them: the
// records in visible order and every record reachable by node ID.
struct Snapshot {
  std::vector<Record> visible[3];
  std::vector<Record> byID[3];

  static Snapshot Take() {
    Snapshot s;
    for (int32_t kind : kKinds) {
      s.visible[kind] = VisibleRecords(kind);
      for (int32_t id = 0; id < Capacity(kind); ++id) {
        Record r(kind);
        if (GetNodeParamByNodeID(kind, r.data(), id) == RESULT_OK)
          s.byID[kind].push_back(r);
      }
    }
    return s;
  }

  // The lists other than kind are as in o.
  bool OthersEqual(const Snapshot& o, int32_t kind) const {
    for (int32_t k : kKinds)
      if (k != kind && !ListEqual(o, k)) return false;
    return true;
  }
  bool ListEqual(const Snapshot& o, int32_t kind) const {
    return visible[kind] == o.visible[kind] && byID[kind] == o.byID[kind];
  }
  bool operator==(const Snapshot& o) const { return OthersEqual(o, -1); }

  friend void PrintTo(const Snapshot& s, std::ostream* os) {
    for (int32_t k : kKinds)
      *os << KindName(k) << ": " << s.visible[k].size() << " visible, "
          << s.byID[k].size() << " by ID; ";
  }
};

}  // namespace chanbase_test

#endif  // CHANBASE_TESTS_SUPPORT_RECORDS_H_
