// What tests share on top of the image builder: a temporary directory, a
// small database in it to load, edit and save, and the builder's names.
#ifndef CHANBASE_TESTS_SUPPORT_FIXTURE_H_
#define CHANBASE_TESTS_SUPPORT_FIXTURE_H_

#include <string>
#include <vector>

#include "DbImage.h"

namespace chanbase_test {

using chanbase_image::DbImage;
using chanbase_image::KindOf;
using chanbase_image::MakeProg;
using chanbase_image::MakeSat;
using chanbase_image::MakeTP;
using chanbase_image::ReadFile;
using chanbase_image::ReadFileInto;
using chanbase_image::SlotIn;
using chanbase_image::SlotUsedIn;
using chanbase_image::UsedSlotsIn;
using chanbase_image::WriteFile;

// A directory of its own under the system's temporary directory, removed
// with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const {
    return path_ + "/" + name;
  }
  // Names of the entries in the directory, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

// Three satellites in slots 0-2; transponders 0, 1 (satellite 0), 2
// (satellite 1), 3 (satellite 2); programs in slots 0-5 numbered 0-5:
//   0 "One"   sat 0 tp 0 kind 1     3 "Four"  sat 1 tp 2 kind 1
//   1 "Two"   sat 0 tp 1 kind 2     4 "Five"  sat 2 tp 3 kind 2
//   2 "Three" sat 0 tp 1 kind 1     5 "Six"   sat 2 tp 3 kind 1
DbImage SmallDatabase();

// SmallDatabase and six more programs "P6".."P11" in slots 6-11 numbered
// 6-11, TV and Radio mixed the way a save numbers them:
// TV at visible indexes 0 2 3 5 6 8 10, Radio at 1 4 7 9 11.
DbImage TwelveDatabase();

// Writes image to a file in dir and returns its path.
std::string WriteImage(const TempDir& dir, const std::string& name,
                       const DbImage& image);

}  // namespace chanbase_test

#endif  // CHANBASE_TESTS_SUPPORT_FIXTURE_H_
