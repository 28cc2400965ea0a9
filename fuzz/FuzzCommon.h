// What both fuzz targets need: a database manager of their own with the
// exports over it and its in-memory entries, decisions taken from the
// fuzzer's input, a verdict that the fuzzer records as a crash, and seeds
// written on request.
#ifndef CHANBASE_FUZZ_FUZZCOMMON_H_
#define CHANBASE_FUZZ_FUZZCOMMON_H_

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Dbmanagement.h"
#include "Harness.h"

namespace chanbase_fuzz {

// The manager the calls below reach; a target sets it.
inline chanbase::CDBManagement*& Db() {
  static chanbase::CDBManagement* db = nullptr;
  return db;
}

// The 14 exports over Db(), as the library's entry points forward them.
inline chanbase_model::Api ManagerApi() {
  chanbase_model::Api api;
  api.LoadDBFromFile = [](const char* p) { return Db()->LoadDBFromFile(p); };
  api.SaveDBToFile = [](const char* p) { return Db()->SaveDBToFile(p); };
  api.GetNodeParamByNodeID = [](int32_t k, void* r, int32_t id) {
    return Db()->GetNodeParamByNodeID(k, r, id);
  };
  api.GetNodeParamByVisibleIndex = [](int32_t k, void* r, int32_t i) {
    return Db()->GetNodeParamByVisibleIndex(k, r, i);
  };
  api.SelectNode = [](int32_t k, int32_t id) { return Db()->SelectNode(k, id); };
  api.UnSelectAllNodes = [](int32_t k) { return Db()->UnSelectAllNodes(k); };
  api.DeleteSelectedNodes = [](int32_t k) {
    return Db()->DeleteSelectedNodes(k);
  };
  // The export passes only the satellite ID's low byte on.
  api.DeleteNodesOfSat = [](int32_t k, int32_t id) {
    return Db()->DeleteNodesOfSat(k, static_cast<uint8_t>(id & 0xFF));
  };
  api.DeleteNodesOfTP = [](int32_t k, int32_t id) {
    return Db()->DeleteNodesOfTP(k, id);
  };
  api.UpdateNodeParam = [](int32_t k, void* r) {
    return Db()->UpdateNodeParam(k, r);
  };
  api.AddNode = [](int32_t k, void* r) { return Db()->AddNode(k, r); };
  api.MoveSelectedNodesToPositionByID = [](int32_t k, int32_t id) {
    return Db()->MoveSelectedNodesToPositionByID(k, id);
  };
  api.MoveSelectedNodesToPositionByVisibleIndex = [](int32_t k, int32_t i) {
    return Db()->MoveSelectedNodesToPositionByVisibleIndex(k, i);
  };
  api.SortSelected = [](int32_t k, int32_t key) {
    return Db()->SortSelected(k, key);
  };
  return api;
}

// The load and the save without the file system: no file per input.
inline chanbase_model::MemoryApi ManagerMemoryApi() {
  chanbase_model::MemoryApi api;
  api.LoadBytes = [](const uint8_t* data, int32_t length) {
    return Db()->LoadDBFromMemoryForTesting(data, length);
  };
  api.SaveImage = [](const uint8_t** image, int32_t* length) {
    const int32_t result = Db()->PrepareSaveImage();
    *image = Db()->ImageForTesting();
    *length = Db()->FileLengthForTesting();
    return result;
  };
  return api;
}

class FuzzChoices : public chanbase_model::Choices {
 public:
  FuzzChoices(const uint8_t* data, size_t size) : fdp_(data, size) {}
  uint32_t Below(uint32_t n) override {
    return n <= 1 ? 0 : fdp_.ConsumeIntegralInRange<uint32_t>(0, n - 1);
  }
  uint32_t Raw32() override { return fdp_.ConsumeIntegral<uint32_t>(); }
  bool Exhausted() const override { return fdp_.remaining_bytes() == 0; }
  FuzzedDataProvider& provider() { return fdp_; }

 private:
  mutable FuzzedDataProvider fdp_;
};

// The files of a target's whole run, removed when it ends, also when it
// ends with a finding.
inline std::unique_ptr<chanbase_model::FileSet>& Files() {
  static std::unique_ptr<chanbase_model::FileSet> files;
  return files;
}

// A disagreement is a finding: report it and abort, so that the fuzzer
// keeps the input.
[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "\n==== chanbase finding ====\n%s\n", what.c_str());
  Files().reset();
  std::abort();
}

// Makes the target's files, in memory when the system has a place for that:
// every input writes and reads whole database files.
inline chanbase_model::FileSet& MakeFiles() {
  struct stat st;
  if (std::getenv("TMPDIR") == nullptr && stat("/dev/shm", &st) == 0 &&
      S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
    setenv("TMPDIR", "/dev/shm", 0);
  Files().reset(new chanbase_model::FileSet(1));
  __sanitizer_set_death_callback([] { Files().reset(); });
  return *Files();
}

// With CHANBASE_FUZZ_WRITE_SEEDS=dir set, a target writes its seed inputs
// there and exits instead of fuzzing.
template <class MakeSeeds>
void WriteSeedsIfAsked(MakeSeeds make) {
  const char* dir = std::getenv("CHANBASE_FUZZ_WRITE_SEEDS");
  if (dir == nullptr) return;
  mkdir(dir, 0777);
  const std::vector<std::vector<uint8_t>> seeds = make();
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = std::string(dir) + "/seed-" + std::to_string(i);
    if (!chanbase_image::WriteFile(path, seeds[i])) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  std::printf("%zu seeds in %s\n", seeds.size(), dir);
  std::exit(0);
}

}  // namespace chanbase_fuzz

#endif  // CHANBASE_FUZZ_FUZZCOMMON_H_
