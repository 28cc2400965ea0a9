// The receiver's lists and the places in them. The library keeps one mixed
// list of programs; a save writes the TV programs first and the Radio ones
// behind them, each in the mixed list's order, and leaves out the rest
// (SaveEffects.h). So a person numbers programs within the TV or the Radio
// list, and every move they ask for ("to number 5 of the TV list", "to the
// top", "before this one") is turned here into the one visible index the
// library's move by visible index needs. The tool's move, the C API and so
// the editor and Python all place programs this way.
#ifndef CHANBASE_TOOL_RECEIVERLISTS_H_
#define CHANBASE_TOOL_RECEIVERLISTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Database.h"
#include "session/EditSession.h"

namespace chanbase_cli {

// kOther holds what the save leaves out; kAll is the library's own order,
// every program.
enum class ReceiverList { kTv, kRadio, kOther, kAll };

// "tv", "radio", "other", "all"; false for any other word.
bool ParseReceiverList(const std::string& word, ReceiverList* list);
// "TV", "Radio", "not saved", "mixed": the words of the tool's lines.
const char* ListTitle(ReceiverList list);

// The visible indexes of the list's programs, in the list's order.
std::vector<int> ListMembers(const Database& db, ReceiverList list);

// For each program by visible index, the list among kTv, kRadio and kOther
// it is in and its place there (0-based).
struct ListPlace {
  ReceiverList list;
  int place;
};
std::vector<ListPlace> ListPlaces(const Database& db);

// A program as a person knows it: by its name (quoted as shown, bytes
// unless encoding says otherwise; an empty one said so) and its number in
// the TV or the Radio list, or that the save leaves it out:
// "Name" (TV 5).
std::string KnownAs(const std::string& quotedName, const ListPlace& place);
std::string KnownAs(const ProgNodeParam& prog, const ListPlace& place,
                    NameEncoding encoding = NameEncoding::kBytes);

// The saved list that holds every one of the programs at these visible
// indexes: kExitOk, or kExitUnreadable after the reason was printed when
// they are not all in the TV list or all in the Radio list.
int ListOfPrograms(const Database& db, const std::vector<int>& indexes,
                   ReceiverList* list);

// Where the selected programs of a list go, gathered in their order.
enum class PlaceKind {
  kNumber,  // at: the 1-based number the first of them gets; past the last
            // number there is, the last one
  kTop,
  kBottom,
  kBefore,  // at: the node ID of a program of the list: into the gap before
            // it
  kAfter,   // at: the same, the gap behind it
  kBy       // at: places to go up (negative) or down from where they start
            // once gathered; never above the top
};
struct Place {
  PlaceKind kind = PlaceKind::kNumber;
  int64_t at = 0;
};

// A move planned: the visible index for the library and the number in the
// list the first selected program gets, and whether it is the last there is.
struct MovePlan {
  int32_t target = 0;
  int number = 0;
  bool last = false;
};

// Plans the move of the programs at these visible indexes, each of the
// list, to place. kExitOk, or the exit status after the reason was printed.
int PlanMove(const Database& db, ReceiverList list,
             const std::vector<int>& selected, const Place& place,
             MovePlan* plan);

// The gap of the mixed list (a visible index, 0 to the count of programs)
// that a place of the list stands for when nothing of the list is moved
// there but programs added behind the others (a copy): kExitOk, or the
// exit status after the reason was printed. kBy names no gap.
int MixedGapOf(const Database& db, ReceiverList list, const Place& place,
               int* gap);

// The edit that makes it: the programs by node ID, selected alone, moved.
// Its line says the number they start at.
EditStep MoveInListStep(ReceiverList list, std::vector<int32_t> ids,
                        Place place);

// The programs with these node IDs as visible indexes, ascending: kExitOk,
// or the exit status after the reason was printed.
int ProgramIndexes(const Database& db, const std::vector<int32_t>& ids,
                   std::vector<int>* indexes);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_RECEIVERLISTS_H_
