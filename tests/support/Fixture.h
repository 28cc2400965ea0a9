// A small database in a temporary directory, to load, edit and save.
#ifndef CHANBASE_TESTS_SUPPORT_FIXTURE_H_
#define CHANBASE_TESTS_SUPPORT_FIXTURE_H_

#include <string>
#include <vector>

#include "DbImage.h"

namespace chanbase_test {

// Three satellites in slots 0-2; transponders 0, 1 (satellite 0), 2
// (satellite 1), 3 (satellite 2); programs in slots 0-5 numbered 0-5:
//   0 "One"   sat 0 tp 0 kind 1     3 "Four"  sat 1 tp 2 kind 1
//   1 "Two"   sat 0 tp 1 kind 2     4 "Five"  sat 2 tp 3 kind 2
//   2 "Three" sat 0 tp 1 kind 1     5 "Six"   sat 2 tp 3 kind 1
DbImage SmallDatabase();

// Writes image to a file in dir and returns its path.
std::string WriteImage(const TempDir& dir, const std::string& name,
                       const DbImage& image);

}  // namespace chanbase_test

#endif  // CHANBASE_TESTS_SUPPORT_FIXTURE_H_
