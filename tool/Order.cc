// PutInFront: the whole new order is known before the first move, so it is
// reached by a stable partition per bit of each program's rank, lowest bit
// first, as a radix sort does: each pass selects the programs whose bit is
// 0 and gathers them, in list order, at the front. Twelve passes order a
// full list, each one move of the library; one move per program would cost
// as many rebuilds of its tables as there are programs.
#include <algorithm>
#include <unordered_set>

#include "Console.h"
#include "EditSteps.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

namespace {

// One program at a time, for programs that no node ID tells apart: each
// goes to its place, those already there stay.
int PutInFrontOneByOne(Database& db, const std::vector<int>& order) {
  std::vector<int32_t> now;
  for (const ProgNodeParam& p : db.progs()) now.push_back(p.NodeID);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int32_t id = db.progs()[static_cast<std::size_t>(order[k])].NodeID;
    if (now[k] == id) continue;
    int32_t result = SelectNode(LIST_PROG, id);
    if (result == RESULT_OK)
      result = MoveSelectedNodesToPositionByVisibleIndex(
          LIST_PROG, static_cast<int32_t>(k));
    if (result != RESULT_OK) {
      UnSelectAllNodes(LIST_PROG);
      return Refused(Tr("cannot move program {id}", {{"id", id}}), result);
    }
    now.erase(std::find(now.begin() + static_cast<std::ptrdiff_t>(k),
                        now.end(), id));
    now.insert(now.begin() + static_cast<std::ptrdiff_t>(k), id);
  }
  db.Refresh();
  return kExitOk;
}

}  // namespace

int PutInFront(Database& db, const std::vector<int>& order) {
  const std::vector<ProgNodeParam>& progs = db.progs();
  const std::size_t n = progs.size();
  // A node ID selects one node only when no other bears it, and through
  // the library's table only below the list's capacity.
  std::unordered_set<int32_t> ids;
  for (const ProgNodeParam& p : progs)
    if (p.NodeID < 0 || p.NodeID >= CHANBASE_PROG_SLOT_COUNT ||
        !ids.insert(p.NodeID).second)
      return PutInFrontOneByOne(db, order);

  // Where each program goes: the listed ones first, the others behind them
  // in their own order.
  constexpr std::size_t kUnplaced = static_cast<std::size_t>(-1);
  std::vector<std::size_t> rank(n, kUnplaced);
  std::size_t next = 0;
  for (int i : order) rank[static_cast<std::size_t>(i)] = next++;
  for (std::size_t i = 0; i < n; ++i)
    if (rank[i] == kUnplaced) rank[i] = next++;
  bool inOrder = true;
  for (std::size_t i = 0; i < n && inOrder; ++i) inOrder = rank[i] == i;
  if (inOrder) return kExitOk;

  std::vector<int32_t> target(n);
  for (std::size_t i = 0; i < n; ++i) target[rank[i]] = progs[i].NodeID;
  for (std::size_t bit = 1; bit < n; bit <<= 1) {
    int32_t result = RESULT_OK;
    for (std::size_t r = 0; r < n && result == RESULT_OK; ++r)
      if ((r & bit) == 0) result = SelectNode(LIST_PROG, target[r]);
    if (result == RESULT_OK)
      result = MoveSelectedNodesToPositionByVisibleIndex(LIST_PROG, 0);
    if (result != RESULT_OK) {
      UnSelectAllNodes(LIST_PROG);
      db.Refresh();
      return Refused(Tr("cannot move the programs"), result);
    }
  }
  db.Refresh();
  for (std::size_t r = 0; r < n; ++r)
    if (db.progs()[r].NodeID != target[r]) {
      PrintError(
          Tr("the moves did not give program {id} index {index}; "
             "nothing was written",
             {{"id", target[r]}, {"index", r}}));
      return kExitFailed;
    }
  return kExitOk;
}

}  // namespace chanbase_cli
