#include "Diff.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

namespace {

constexpr int kNone = -1;

std::string Bytes(const void* p, std::size_t n) {
  return std::string(static_cast<const char*>(p), n);
}

std::string SatKey(const SatNodeParam& s) {
  return Bytes(s.Opaque0, CHANBASE_SAT_SLOT_SIZE);
}

// Which record of A an owner is, as a token for keys: for A itself its
// visible index there, for B the index in A of the record it was matched
// with. Owners alike in every byte are told apart by their matching, and a
// record without its owner gets a token of its own.
struct Owners {
  std::vector<int> satToken, tpToken;  // by visible index of this side
};

// Appended to a key in a fixed width: a tag (the kind of owner, and
// whether it is there at all) and the token or the missing owner's ID.
void AppendToken(const Database& db, const Owners& o, bool sat, int32_t id,
                 std::string* key) {
  const int i = sat ? db.SatIndex(id) : db.TPIndex(id);
  const int32_t value =
      i < 0 ? id : (sat ? o.satToken : o.tpToken)[static_cast<std::size_t>(i)];
  *key += static_cast<char>((sat ? 's' : 't') + (i < 0 ? 1 : 0));
  key->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A transponder's bytes without its satellite reference, then which
// satellite it belongs to: what stays the same when a save renumbers.
std::string TPKey(const Database& db, const Owners& o, const TPNodeParam& t) {
  TPNodeParam copy = t;
  copy.SatNodeID = 0;
  std::string key = Bytes(&copy, CHANBASE_TP_SLOT_SIZE);
  AppendToken(db, o, true, t.SatNodeID, &key);
  return key;
}

// The program's bytes behind its name that no save rewrites.
std::string ProgCore(const ProgNodeParam& p) {
  ProgNodeParam copy = p;
  copy.ProgNumber = 0;
  copy.SatNodeID = 0;
  copy.TPNodeID = 0;
  const std::size_t from = CHANBASE_PROG_NAME_SIZE;
  return Bytes(reinterpret_cast<const char*>(&copy) + from,
               CHANBASE_PROG_SLOT_SIZE - from);
}

void AppendProgOwners(const Database& db, const Owners& o,
                      const ProgNodeParam& p, std::string* key) {
  AppendToken(db, o, true, p.SatNodeID, key);
  AppendToken(db, o, false, p.TPNodeID, key);
}

// Tokens for one side from its matching: A's own indexes, or for B the
// matched index in A; B's unmatched records count on from past A's.
std::vector<int> Tokens(const std::vector<int>& toA, std::size_t aSize,
                        bool isA) {
  std::vector<int> t(toA.size());
  for (std::size_t i = 0; i < toA.size(); ++i)
    t[i] = isA ? static_cast<int>(i)
               : toA[i] >= 0 ? toA[i] : static_cast<int>(aSize + i);
  return t;
}

// Pairs the unmatched records of a and b whose keys are equal, in the
// order they come in.
void MatchBy(const std::vector<std::string>& ka,
             const std::vector<std::string>& kb, std::vector<int>* aToB,
             std::vector<int>* bToA) {
  struct Waiting {
    std::vector<int> js;
    std::size_t next = 0;
  };
  // The keys stay in kb for as long as the map lives.
  std::unordered_map<std::string_view, Waiting> waiting;
  waiting.reserve(kb.size());
  for (std::size_t j = 0; j < kb.size(); ++j)
    if ((*bToA)[j] == kNone) waiting[kb[j]].js.push_back(static_cast<int>(j));
  for (std::size_t i = 0; i < ka.size(); ++i) {
    if ((*aToB)[i] != kNone) continue;
    auto it = waiting.find(ka[i]);
    if (it == waiting.end() || it->second.next == it->second.js.size())
      continue;
    const int j = it->second.js[it->second.next++];
    (*aToB)[i] = j;
    (*bToA)[static_cast<std::size_t>(j)] = static_cast<int>(i);
  }
}

// Which matched records of b keep their order relative to each other: the
// longest run of them whose places in a increase; the others moved. Of the
// longest runs, the one holding most records that kept their very index,
// so that no record is said to move from index 5 to index 5.
std::vector<bool> Stayed(const std::vector<int>& bToA, std::size_t aSize) {
  std::vector<int> js;  // matched b indexes, in b order
  for (std::size_t j = 0; j < bToA.size(); ++j)
    if (bToA[j] != kNone) js.push_back(static_cast<int>(j));
  const std::size_t n = js.size();
  auto weight = [&](std::size_t k) {
    const int j = js[k];
    return int64_t{4096} + (bToA[static_cast<std::size_t>(j)] == j);
  };
  // The best run ending at each record, from the best one ending at a
  // record earlier in b and earlier in a: a tree over the places in a that
  // answers "the best so far below this place" in log time. Of equal runs
  // the one ending at the record first in b is taken, in both choices.
  struct Best {
    int64_t weight = 0;
    int k = kNone;
    bool Beats(const Best& o) const {
      return weight > o.weight || (weight == o.weight && k != kNone &&
                                   (o.k == kNone || k < o.k));
    }
  };
  std::vector<Best> tree(aSize + 1);
  std::vector<int64_t> best(n);
  std::vector<int> prev(n, kNone);
  int last = kNone;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t ak =
        static_cast<std::size_t>(bToA[static_cast<std::size_t>(js[k])]);
    Best below;
    for (std::size_t i = ak; i > 0; i -= i & (~i + 1))
      if (tree[i].Beats(below)) below = tree[i];
    best[k] = weight(k) + (below.k != kNone ? below.weight : 0);
    prev[k] = below.k;
    const Best here{best[k], static_cast<int>(k)};
    for (std::size_t i = ak + 1; i <= aSize; i += i & (~i + 1))
      if (here.Beats(tree[i])) tree[i] = here;
    if (last == kNone || best[k] > best[static_cast<std::size_t>(last)])
      last = static_cast<int>(k);
  }
  std::vector<bool> stayed(bToA.size(), false);
  for (int k = last; k != kNone; k = prev[static_cast<std::size_t>(k)])
    stayed[static_cast<std::size_t>(js[static_cast<std::size_t>(k)])] = true;
  return stayed;
}

std::string Offsets(const void* x, const void* y, std::size_t n,
                    const std::vector<std::size_t>& skip) {
  const auto* a = static_cast<const uint8_t*>(x);
  const auto* b = static_cast<const uint8_t*>(y);
  std::string out;
  std::size_t i = 0;
  auto differs = [&](std::size_t k) {
    return a[k] != b[k] &&
           std::find(skip.begin(), skip.end(), k) == skip.end();
  };
  while (i < n) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < n && differs(j + 1)) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(i);
    if (j > i) out += "-" + std::to_string(j);
    i = j + 1;
  }
  return out;
}

std::string At(std::size_t index, int64_t id) {
  return Tr("index {index} (id {id})", {{"index", index}, {"id", id}});
}

std::string Moved(std::size_t ia, int64_t ida, std::size_t ib, int64_t idb) {
  return Tr("index {from} -> {to} (id {fromId} -> {toId})",
            {{"from", ia}, {"to", ib}, {"fromId", ida}, {"toId", idb}});
}

// A kind of record's diff lines; {what} is the record, {name} first for a
// program, then where it is.
struct DiffWords {
  const char* removed;
  const char* added;
  const char* changed;  // also {bytes}, the offsets that differ
  const char* moved;
};
using chanbase_i18n::TrNoop;
constexpr DiffWords kSatWords = {
    TrNoop("satellite removed: {what}"), TrNoop("satellite added: {what}"),
    TrNoop("satellite changed: {what}, bytes {bytes}"),
    TrNoop("satellite moved: {what}")};
constexpr DiffWords kTpWords = {
    TrNoop("transponder removed: {what}"), TrNoop("transponder added: {what}"),
    TrNoop("transponder changed: {what}, bytes {bytes}"),
    TrNoop("transponder moved: {what}")};
constexpr DiffWords kProgWords = {
    TrNoop("program removed: {what}"), TrNoop("program added: {what}"),
    TrNoop("program changed: {what}, bytes {bytes}"),
    TrNoop("program moved: {what}")};

// Pairs what is left unmatched at the same visible index in both: the same
// record with other bytes, as far as anything can tell.
void PairByIndex(std::vector<int>* aToB, std::vector<int>* bToA,
                 std::vector<bool>* changed) {
  for (std::size_t i = 0; i < aToB->size() && i < bToA->size(); ++i) {
    if ((*aToB)[i] != kNone || (*bToA)[i] != kNone) continue;
    (*aToB)[i] = static_cast<int>(i);
    (*bToA)[i] = static_cast<int>(i);
    (*changed)[i] = true;
  }
}

// Returns how many lines of removals and additions come first.
template <class Rec, class Label>
std::size_t Report(const DiffWords& words, const std::vector<Rec>& ra,
                   const std::vector<Rec>& rb, const std::vector<int>& aToB,
                   const std::vector<int>& bToA,
                   const std::vector<bool>& changedA, std::size_t slot,
                   const std::vector<std::size_t>& skip, Label label,
                   DiffRecord record, std::vector<DiffLine>* out) {
  // Lines of records of b name them, when they are programs.
  const auto line = [record](std::string text, DiffChange change, int i,
                             int j) {
    return DiffLine{std::move(text),
                    record == DiffRecord::kProgram ? j : -1,
                    record,
                    change,
                    i,
                    j};
  };
  const int none = kNone;
  const std::size_t first = out->size();
  for (std::size_t i = 0; i < ra.size(); ++i)
    if (aToB[i] == kNone)
      out->push_back(line(
          Tr(words.removed, {{"what", label(ra[i]) + At(i, ra[i].NodeID)}}),
          DiffChange::kRemoved, static_cast<int>(i), none));
  for (std::size_t j = 0; j < rb.size(); ++j)
    if (bToA[j] == kNone)
      out->push_back(line(
          Tr(words.added, {{"what", label(rb[j]) + At(j, rb[j].NodeID)}}),
          DiffChange::kAdded, none, static_cast<int>(j)));
  const std::size_t firstLines = out->size() - first;
  const std::vector<bool> stayed = Stayed(bToA, ra.size());
  for (std::size_t j = 0; j < rb.size(); ++j) {
    if (bToA[j] == kNone) continue;
    const std::size_t i = static_cast<std::size_t>(bToA[j]);
    const Rec& a = ra[i];
    const Rec& b = rb[j];
    if (changedA[i]) {
      const std::string where = Offsets(&a, &b, slot, skip);
      if (!where.empty())
        out->push_back(line(Tr(words.changed,
                               {{"what", label(b) + At(j, b.NodeID)},
                                {"bytes", where}}),
                            DiffChange::kChanged, static_cast<int>(i),
                            static_cast<int>(j)));
    }
    // A record outside the run that kept its index moved nowhere.
    if (!stayed[j] && i != j)
      out->push_back(line(
          Tr(words.moved,
             {{"what", label(b) + Moved(i, a.NodeID, j, b.NodeID)}}),
          DiffChange::kMoved, static_cast<int>(i), static_cast<int>(j)));
  }
  return firstLines;
}

}  // namespace

std::vector<std::string> DiffRecords(const Database& a, const Database& b) {
  std::vector<std::string> lines;
  for (DiffLine& l : DiffLines(a, b)) lines.push_back(std::move(l.text));
  return lines;
}

std::vector<DiffLine> DiffLines(const Database& a, const Database& b) {
  std::vector<DiffLine> out;
  auto none = [](const auto&) { return std::string(); };

  Owners oa, ob;
  {
    std::vector<std::string> ka, kb;
    for (const SatNodeParam& s : a.sats()) ka.push_back(SatKey(s));
    for (const SatNodeParam& s : b.sats()) kb.push_back(SatKey(s));
    std::vector<int> aToB(ka.size(), kNone), bToA(kb.size(), kNone);
    std::vector<bool> changed(ka.size(), false);
    MatchBy(ka, kb, &aToB, &bToA);
    PairByIndex(&aToB, &bToA, &changed);
    Report(kSatWords, a.sats(), b.sats(), aToB, bToA, changed,
           CHANBASE_SAT_SLOT_SIZE, {}, none, DiffRecord::kSatellite, &out);
    oa.satToken = Tokens(aToB, ka.size(), true);
    ob.satToken = Tokens(bToA, ka.size(), false);
  }
  {
    std::vector<std::string> ka, kb;
    for (const TPNodeParam& t : a.tps()) ka.push_back(TPKey(a, oa, t));
    for (const TPNodeParam& t : b.tps()) kb.push_back(TPKey(b, ob, t));
    std::vector<int> aToB(ka.size(), kNone), bToA(kb.size(), kNone);
    std::vector<bool> changed(ka.size(), false);
    MatchBy(ka, kb, &aToB, &bToA);
    PairByIndex(&aToB, &bToA, &changed);
    Report(kTpWords, a.tps(), b.tps(), aToB, bToA, changed,
           CHANBASE_TP_SLOT_SIZE, {offsetof(TPNodeParam, SatNodeID)}, none,
           DiffRecord::kTransponder, &out);
    oa.tpToken = Tokens(aToB, ka.size(), true);
    ob.tpToken = Tokens(bToA, ka.size(), false);
  }

  const std::vector<ProgNodeParam>& pa = a.progs();
  const std::vector<ProgNodeParam>& pb = b.progs();
  std::vector<int> aToB(pa.size(), kNone), bToA(pb.size(), kNone);
  std::vector<bool> changed(pa.size(), false);
  auto keys = [](const Database& db, const Owners& o, int stage) {
    std::vector<std::string> k;
    k.reserve(db.progs().size());
    for (const ProgNodeParam& p : db.progs()) {
      std::string key;
      if (stage == 0)
        key = Bytes(p.Name, sizeof p.Name) + ProgCore(p);
      else if (stage == 1)
        key = ProgCore(p);
      else
        key = NameBytes(p) + '\0';
      AppendProgOwners(db, o, p, &key);
      k.push_back(std::move(key));
    }
    return k;
  };
  MatchBy(keys(a, oa, 0), keys(b, ob, 0), &aToB, &bToA);
  std::vector<int> before = aToB;
  MatchBy(keys(a, oa, 1), keys(b, ob, 1), &aToB, &bToA);
  std::vector<DiffLine> renames;
  for (std::size_t i = 0; i < pa.size(); ++i) {
    if (before[i] != kNone || aToB[i] == kNone) continue;
    const ProgNodeParam& pj = pb[static_cast<std::size_t>(aToB[i])];
    if (NameBytes(pa[i]) == NameBytes(pj))
      changed[i] = true;  // only bytes behind the name's NUL differ
    else
      renames.push_back(
          {Tr("program renamed: {old} -> {new} {where}",
              {{"old", Quoted(pa[i])},
               {"new", Quoted(pj)},
               {"where", At(static_cast<std::size_t>(aToB[i]), pj.NodeID)}}),
           aToB[i], DiffRecord::kProgram, DiffChange::kRenamed,
           static_cast<int>(i), aToB[i]});
  }
  before = aToB;
  MatchBy(keys(a, oa, 2), keys(b, ob, 2), &aToB, &bToA);
  for (std::size_t i = 0; i < pa.size(); ++i)
    if (before[i] == kNone && aToB[i] != kNone) changed[i] = true;
  const std::size_t first = out.size();
  const std::size_t firstLines = Report(
      kProgWords, pa, pb, aToB, bToA, changed, CHANBASE_PROG_SLOT_SIZE,
      {offsetof(ProgNodeParam, ProgNumber),
       offsetof(ProgNodeParam, ProgNumber) + 1,
       offsetof(ProgNodeParam, SatNodeID), offsetof(ProgNodeParam, TPNodeID),
       offsetof(ProgNodeParam, TPNodeID) + 1},
      [](const ProgNodeParam& p) { return Quoted(p) + " "; },
      DiffRecord::kProgram, &out);
  // Renames after additions and removals, before moves and other changes.
  const std::size_t at = first + firstLines;
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), renames.begin(),
             renames.end());
  return out;
}

}  // namespace chanbase_cli
