// Text as people search it: accents dropped by Unicode's canonical
// decomposition, so that "cafe" finds "Café" and "zurich" "Zürich", and
// letters folded to one case. The page's search and the tool's C face use
// it; a wildcard of delete --name still matches the bytes as shown.
#ifndef CHANBASE_CLI_FOLD_H_
#define CHANBASE_CLI_FOLD_H_

#include <string>

namespace chanbase_cli {

// UTF-8 text with every character that decomposes canonically into a base
// character and combining marks replaced by its base, and the combining
// marks of the diacritical blocks dropped; bytes that are no UTF-8 stay.
std::string DropAccents(const std::string& text);

// DropAccents, then FoldForSearch (Names.h): what a search compares.
std::string SearchKey(const std::string& text);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_FOLD_H_
