// The edits of a session: the steps of the editing verbs, and the
// selections and changes every edit makes through the exports.
#ifndef CHANBASE_CLI_EDITSTEPS_H_
#define CHANBASE_CLI_EDITSTEPS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Database.h"
#include "session/EditSession.h"

namespace chanbase_cli {

// Selects the programs at these visible indexes; kExitFailed after the
// reason was printed.
int SelectProgs(const Database& db, const std::vector<int>& indexes);
// Prints why the library refused an edit; kExitFailed.
int Refused(const std::string& what, int32_t result);

// Writes name, checked already, and its NUL into rec's name field; the
// bytes behind the NUL stay as they were, the receiver's.
void PutName(ProgNodeParam* rec, const std::string& name);
// PutName, then hands the record to the library; kExitFailed after the
// refusal was printed.
int SetName(ProgNodeParam* rec, const std::string& name);

// Deletes the programs at these visible indexes.
int DeletePrograms(Database& db, const std::vector<int>& indexes);

// Puts the programs at these visible indexes, in this order, at the front
// of the list; the others keep their order behind them.
int PutInFront(Database& db, const std::vector<int>& order);

// Warns, on stderr, of each of these programs (by visible index) that the
// save puts at another index than the list gives it now, or leaves out of
// the file: what a move or a copy asked for is then not what FILE holds.
// Names show by the edit's setting, as its other lines show them.
void NoteSavedPlaces(const Database& db, const std::vector<int>& indexes,
                     NameEncoding encoding = NameEncoding::kBytes);
// The same of programs by node ID.
void NoteSavedPlacesByID(const Database& db, const std::vector<int32_t>& ids,
                         NameEncoding encoding = NameEncoding::kBytes);

// Between these two, as in an edit script whose later lines move what an
// earlier one placed, NoteSavedPlaces only remembers the programs; the end
// warns of them as the last step leaves db, which is what the save writes
// (and forgets them, after a failed step too, when db is null).
void HoldSavedPlaces();
void NoteHeldSavedPlaces(const Database* db,
                         NameEncoding encoding = NameEncoding::kBytes);

// The arguments of the editing verbs, as the command line or a line of an
// edit script gives them.
struct EditArgs {
  std::string key, sat, tp, toId, toIndex, name, prog, type, glob;
  // move --to-number N|top|bottom within --list tv|radio (ReceiverLists.h).
  std::string toNumber, list;
  std::vector<std::string> progs;
  bool duplicates = false;
  // rename --replace FROM TO (Replace.h), over the programs --prog, --sat,
  // --tp, --type and --name pick.
  std::vector<std::string> replace;
  bool regex = false, ignoreCase = false, skipRefused = false;
  // How NAME and the --name glob read names (Names.h); the edit's setting.
  NameEncoding encoding = NameEncoding::kBytes;
};

EditStep SortStep(const EditArgs& a);
EditStep DeleteStep(const EditArgs& a);
EditStep MoveStep(const EditArgs& a);
EditStep RenameStep(const EditArgs& a);

// The groups of programs with the same name on the same transponder, each
// by visible index in list order, the groups in the order of their first.
std::vector<std::vector<int>> DuplicateGroups(const Database& db);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_EDITSTEPS_H_
