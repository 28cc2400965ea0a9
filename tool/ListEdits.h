// What differs between two databases said as a person who edits the
// receiver's lists says it: programs by name and by their number in the TV
// or Radio list ("Sky News: TV 12 -> TV 1"), satellites and transponders by
// their place, as the receiver's menus count them. The matching is Diff's,
// so each edit is one of its lines, which stays beside it as the detail in
// the library's terms (visible index, node ID).
#ifndef CHANBASE_TOOL_LISTEDITS_H_
#define CHANBASE_TOOL_LISTEDITS_H_

#include <string>
#include <vector>

#include "Database.h"
#include "Diff.h"
#include "Names.h"
#include "ReceiverLists.h"

namespace chanbase_cli {

// One difference. For a program: its name as the page reads it under the
// encoding (Reading.h: a backslash is itself; the
// name in a for one removed, in b otherwise; old_name is a's for a rename),
// its list (in b, or in a for one removed) and its number there (1-based)
// in a and in b, 0 on the side that does not hold it or where it is in no
// saved list. For a satellite, from and to are its places; for a
// transponder, its places among its satellite's, and satellite the
// satellite's place (in b, or in a for one removed; 0 for none held).
struct ListEdit {
  DiffRecord record = DiffRecord::kProgram;
  DiffChange change = DiffChange::kChanged;
  std::string name;
  std::string old_name;
  ReceiverList list = ReceiverList::kOther;
  int from = 0;
  int to = 0;
  int satellite = 0;
  int before = -1;     // the record's visible index in a, -1 for none
  int after = -1;      // in b
  int program = -1;    // after, for a program
  std::string line;    // the sentence
  std::string detail;  // Diff's line
};

// In Diff's order: satellites, transponders, then programs removed, added,
// renamed, moved or with other bytes changed.
std::vector<ListEdit> ListEdits(const Database& a, const Database& b,
                                NameEncoding encoding);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_LISTEDITS_H_
