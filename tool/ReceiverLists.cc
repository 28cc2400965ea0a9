#include "ReceiverLists.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Console.h"
#include "EditSteps.h"
#include "SaveEffects.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

// The gap of the mixed list (a visible index, 0 to count) that stands for
// the gap before place gap of the list (0 to its length): the gap before
// that member, or behind the last.
int MixedGap(const std::vector<int>& members, std::size_t gap, int count) {
  if (gap < members.size()) return members[gap];
  return members.empty() ? count : members.back() + 1;
}

// The visible index that makes the library's move put the selected
// programs (visible indexes, ascending) in the gap before visible index
// gap: it puts them before the target when the first selected one lies
// behind it, after it otherwise, and in the target's own place when the
// target is selected itself.
int32_t LibraryTarget(const std::vector<int>& selected, int gap, int count) {
  const std::set<int> chosen(selected.begin(), selected.end());
  const int first = selected.front();
  int below = gap;
  while (below < count && chosen.count(below)) ++below;
  if (below < count && first > below) return below;
  int above = gap - 1;
  while (above >= 0 && chosen.count(above)) --above;
  if (above >= 0 && first < above) return above;
  return first;
}

// The gap of the list in front of which the selection (places, ascending)
// starts at number n of the list that results.
std::size_t GapForNumber(const std::vector<int>& places, int64_t n,
                         std::size_t length) {
  const std::set<int> chosen(places.begin(), places.end());
  int64_t before = std::max<int64_t>(
      0,
      std::min<int64_t>(n - 1, static_cast<int64_t>(length - chosen.size())));
  for (std::size_t v = 0; v < length; ++v) {
    if (chosen.count(static_cast<int>(v))) continue;
    if (before == 0) return v;
    --before;
  }
  return length;
}

int PlaceOfId(const Database& db, const std::vector<int>& members,
              ReceiverList list, int64_t id, std::size_t* place) {
  const int index = db.ProgIndex(id);
  const auto it = std::find(members.begin(), members.end(), index);
  if (index < 0 || it == members.end()) {
    PrintError(Tr("no program of the {list} list has ID {id}",
                  {{"list", ListTitle(list)}, {"id", id}}));
    return kExitFailed;
  }
  *place = static_cast<std::size_t>(it - members.begin());
  return kExitOk;
}

// The gap of the list (0 to its length) that place names for the
// selection (places in the list, ascending; none for programs that come
// from elsewhere); *pastLast when the number asked for is past the last.
int GapOf(const Database& db, const std::vector<int>& members,
          ReceiverList list, const std::vector<int>& places, const Place& place,
          std::size_t* gap, bool* pastLast) {
  const std::size_t length = members.size();
  const int64_t last = static_cast<int64_t>(length - places.size()) + 1;
  *pastLast = false;
  switch (place.kind) {
    case PlaceKind::kNumber:
      if (place.at < 1) {
        PrintError(Tr("number {number}: the numbers of a list start at 1",
                      {{"number", place.at}}));
        return kExitUnreadable;
      }
      *pastLast = place.at > last;
      *gap = GapForNumber(places, std::min(place.at, last), length);
      return kExitOk;
    case PlaceKind::kTop:
      *gap = 0;
      return kExitOk;
    case PlaceKind::kBottom:
      *gap = length;
      return kExitOk;
    case PlaceKind::kBefore:
    case PlaceKind::kAfter: {
      const int rc = PlaceOfId(db, members, list, place.at, gap);
      if (rc == kExitOk && place.kind == PlaceKind::kAfter) ++*gap;
      return rc;
    }
    case PlaceKind::kBy:
      if (places.empty()) break;
      // Gathered, they start where the first of them stands now.
      *gap = GapForNumber(
          places, std::max<int64_t>(1, places.front() + 1 + place.at), length);
      return kExitOk;
  }
  PrintError(Tr("a place by how far it moves names no gap"));
  return kExitUnreadable;
}

}  // namespace

bool ParseReceiverList(const std::string& word, ReceiverList* list) {
  static const std::pair<const char*, ReceiverList> kWords[] = {
      {"tv", ReceiverList::kTv},
      {"radio", ReceiverList::kRadio},
      {"other", ReceiverList::kOther},
      {"all", ReceiverList::kAll}};
  for (const auto& w : kWords)
    if (word == w.first) {
      *list = w.second;
      return true;
    }
  return false;
}

const char* ListTitle(ReceiverList list) {
  switch (list) {
    // TRANSLATORS: a list's name in "the {list} list".
    case ReceiverList::kTv:
      return Tr("TV");
    case ReceiverList::kRadio:
      return Tr("Radio");
    case ReceiverList::kOther:
      return Tr("not saved");
    case ReceiverList::kAll:
      return Tr("mixed");
  }
  return "";
}

std::vector<ListPlace> ListPlaces(const Database& db) {
  const std::vector<int> saved = SavedIndexes(db);
  std::vector<ListPlace> places(saved.size());
  int tv = 0, radio = 0, other = 0;
  // The save writes every TV program before the first Radio one, each in
  // the mixed list's order: places count on in that order.
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const uint8_t type = db.progs()[i].ServiceType;
    if (saved[i] < 0)
      places[i] = {ReceiverList::kOther, other++};
    else if (type == CHANBASE_SERVICE_TV)
      places[i] = {ReceiverList::kTv, tv++};
    else
      places[i] = {ReceiverList::kRadio, radio++};
  }
  return places;
}

std::string KnownAs(const std::string& quotedName, const ListPlace& place) {
  const std::string name = quotedName == "\"\""
                               ? std::string(Tr("a program without a name"))
                               : quotedName;
  switch (place.list) {
    case ReceiverList::kTv:
      return Tr("{name} (TV {number})",
                {{"name", name}, {"number", place.place + 1}});
    case ReceiverList::kRadio:
      return Tr("{name} (Radio {number})",
                {{"name", name}, {"number", place.place + 1}});
    default:
      return Tr("{name} (not saved)", {{"name", name}});
  }
}

std::string KnownAs(const ProgNodeParam& prog, const ListPlace& place,
                    NameEncoding encoding) {
  return KnownAs(Quoted(prog, encoding), place);
}

std::vector<int> ListMembers(const Database& db, ReceiverList list) {
  std::vector<int> members;
  if (list == ReceiverList::kAll) {
    for (std::size_t i = 0; i < db.progs().size(); ++i)
      members.push_back(static_cast<int>(i));
    return members;
  }
  const std::vector<ListPlace> places = ListPlaces(db);
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i].list == list) members.push_back(static_cast<int>(i));
  return members;
}

int ListOfPrograms(const Database& db, const std::vector<int>& indexes,
                   ReceiverList* list) {
  const std::vector<ListPlace> places = ListPlaces(db);
  bool one = !indexes.empty();
  for (int i : indexes) {
    const ReceiverList l = places[static_cast<std::size_t>(i)].list;
    one = one && l != ReceiverList::kOther &&
          l == places[static_cast<std::size_t>(indexes.front())].list;
  }
  if (!one) {
    PrintError(
        Tr("the programs are not all in the TV list or all in the "
           "Radio list: give the list"));
    return kExitUnreadable;
  }
  *list = places[static_cast<std::size_t>(indexes.front())].list;
  return kExitOk;
}

int ProgramIndexes(const Database& db, const std::vector<int32_t>& ids,
                   std::vector<int>* indexes) {
  indexes->clear();
  for (int32_t id : ids) {
    const int index = db.ProgIndex(id);
    if (index < 0) {
      PrintError(
          Tr("no program has ID {id} (see: chanbase list FILE)", {{"id", id}}));
      return kExitFailed;
    }
    indexes->push_back(index);
  }
  std::sort(indexes->begin(), indexes->end());
  indexes->erase(std::unique(indexes->begin(), indexes->end()), indexes->end());
  return kExitOk;
}

int PlanMove(const Database& db, ReceiverList list,
             const std::vector<int>& selected, const Place& place,
             MovePlan* plan) {
  if (selected.empty()) {
    PrintError(Tr("no programs to move"));
    return kExitFailed;
  }
  const std::vector<int> members = ListMembers(db, list);
  // Places in the list of the selected programs, ascending as they are.
  std::vector<int> places;
  for (int index : selected) {
    const auto it = std::find(members.begin(), members.end(), index);
    if (it == members.end()) {
      PrintError(Tr("program {id} is not in the {list} list",
                    {{"id", db.progs()[static_cast<std::size_t>(index)].NodeID},
                     {"list", ListTitle(list)}}));
      return kExitFailed;
    }
    places.push_back(static_cast<int>(it - members.begin()));
  }
  std::size_t gap = 0;
  const int rc = GapOf(db, members, list, places, place, &gap, &plan->last);
  if (rc != kExitOk) return rc;
  const int count = static_cast<int>(db.progs().size());
  plan->target = LibraryTarget(selected, MixedGap(members, gap, count), count);
  const std::set<int> chosen(places.begin(), places.end());
  int before = 0;
  for (std::size_t v = 0; v < gap; ++v)
    before += !chosen.count(static_cast<int>(v));
  plan->number = before + 1;
  return kExitOk;
}

int MixedGapOf(const Database& db, ReceiverList list, const Place& place,
               int* gap) {
  const std::vector<int> members = ListMembers(db, list);
  std::size_t at = 0;
  bool pastLast;
  const int rc = GapOf(db, members, list, {}, place, &at, &pastLast);
  if (rc != kExitOk) return rc;
  *gap = MixedGap(members, at, static_cast<int>(db.progs().size()));
  return kExitOk;
}

EditStep MoveInListStep(ReceiverList list, std::vector<int32_t> ids,
                        Place place) {
  return [list, ids = std::move(ids), place](Database& db,
                                             std::string* done) -> int {
    std::vector<int> selected;
    MovePlan plan;
    int rc;
    if ((rc = ProgramIndexes(db, ids, &selected)) != kExitOk) return rc;
    if ((rc = PlanMove(db, list, selected, place, &plan)) != kExitOk) return rc;
    const int32_t result = UnSelectAllNodes(LIST_PROG);
    if (result != RESULT_OK)
      return Refused(Tr("cannot move the programs"), result);
    if ((rc = SelectProgs(db, selected)) != kExitOk) return rc;
    const int32_t moved =
        MoveSelectedNodesToPositionByVisibleIndex(LIST_PROG, plan.target);
    if (moved != RESULT_OK)
      return Refused(Tr("cannot move the programs"), moved);
    db.Refresh();
    const chanbase_i18n::Args where = {{"number", plan.number},
                                       {"list", ListTitle(list)}};
    *done =
        plan.last
            ? TrN("moved {n} program to number {number}, the last, of the "
                  "{list} list",
                  "moved {n} programs to number {number}, the last, of the "
                  "{list} list",
                  selected.size(), where)
            : TrN("moved {n} program to number {number} of the {list} list",
                  "moved {n} programs to number {number} of the {list} list",
                  selected.size(), where);
    return kExitOk;
  };
}

}  // namespace chanbase_cli
