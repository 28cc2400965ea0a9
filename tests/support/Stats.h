// Counts that the reliability run reports at its end (faults injected and
// survived, calls checked against the model, library load cycles). A test
// adds its counts to a file in $CHANBASE_STATS_DIR when that is set, and
// does nothing otherwise.
#ifndef CHANBASE_TESTS_SUPPORT_STATS_H_
#define CHANBASE_TESTS_SUPPORT_STATS_H_

#include <cstdio>
#include <cstdlib>
#include <string>

namespace chanbase_test {

inline void RecordStat(const char* name, long value) {
  const char* dir = std::getenv("CHANBASE_STATS_DIR");
  if (dir == nullptr || *dir == '\0') return;
  const std::string path = std::string(dir) + "/stats.txt";
  if (std::FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s %ld\n", name, value);
    std::fclose(f);
  }
}

}  // namespace chanbase_test

#endif  // CHANBASE_TESTS_SUPPORT_STATS_H_
