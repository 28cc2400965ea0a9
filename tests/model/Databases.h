// Database files for the randomized tests and the fuzz targets: a few
// shapes that reach the library's corners, built with the image helper.
#ifndef CHANBASE_TESTS_MODEL_DATABASES_H_
#define CHANBASE_TESTS_MODEL_DATABASES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "DbImage.h"

namespace chanbase_model {

enum class DbShape {
  kSmall,   // the six programs of the small fixture
  kMixed,   // used and free slots scattered, references that resolve and
            // ones that do not, repeated and large program numbers, every
            // service type, names without a NUL, a trailer, extra payload
  kFull,    // every slot of every region used
  kEmpty,   // no slot used, bytes in the gaps and the trailer
};

// The same seed gives the same file.
chanbase_image::DbImage MakeDatabase(DbShape shape, uint32_t seed);

// Files that a load must refuse, derived from a valid one, with the result
// the load owes for each.
struct BrokenFile {
  std::string name;
  std::vector<uint8_t> bytes;
  int32_t result;
};
std::vector<BrokenFile> BrokenFilesFrom(const std::vector<uint8_t>& valid);

}  // namespace chanbase_model

#endif  // CHANBASE_TESTS_MODEL_DATABASES_H_
