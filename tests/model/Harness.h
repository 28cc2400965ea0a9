// Drives the library and the reference model with the same calls and
// compares every result code, every record buffer, every saved file and, on
// request, every list walked by visible index and by node ID. Shared by the
// randomized test (decisions from a seeded generator) and the call-sequence
// fuzz target (decisions from the fuzzer's input).
#ifndef CHANBASE_TESTS_MODEL_HARNESS_H_
#define CHANBASE_TESTS_MODEL_HARNESS_H_

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Model.h"
#include "chanbase/Chanbase.h"

namespace chanbase_model {

// The 14 exports, however the caller reached them.
struct Api {
  int32_t(CHANBASE_CALL* LoadDBFromFile)(const char*);
  int32_t(CHANBASE_CALL* SaveDBToFile)(const char*);
  int32_t(CHANBASE_CALL* GetNodeParamByNodeID)(int32_t, void*, int32_t);
  int32_t(CHANBASE_CALL* GetNodeParamByVisibleIndex)(int32_t, void*, int32_t);
  int32_t(CHANBASE_CALL* SelectNode)(int32_t, int32_t);
  int32_t(CHANBASE_CALL* UnSelectAllNodes)(int32_t);
  int32_t(CHANBASE_CALL* DeleteSelectedNodes)(int32_t);
  int32_t(CHANBASE_CALL* DeleteNodesOfSat)(int32_t, int32_t);
  int32_t(CHANBASE_CALL* DeleteNodesOfTP)(int32_t, int32_t);
  int32_t(CHANBASE_CALL* UpdateNodeParam)(int32_t, void*);
  int32_t(CHANBASE_CALL* AddNode)(int32_t, void*);
  int32_t(CHANBASE_CALL* MoveSelectedNodesToPositionByID)(int32_t, int32_t);
  int32_t(CHANBASE_CALL* MoveSelectedNodesToPositionByVisibleIndex)(int32_t,
                                                                   int32_t);
  int32_t(CHANBASE_CALL* SortSelected)(int32_t, int32_t);
};

// The test build's entries that the file system does not stand between:
// the load of a file's bytes, and the save's image as it would be written.
struct MemoryApi {
  int32_t (*LoadBytes)(const uint8_t* data, int32_t length);
  // Prepares the save's image: 0, and *image, *length show it; or 5.
  int32_t (*SaveImage)(const uint8_t** image, int32_t* length);
};

// Where a sequence of calls takes its decisions from.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number in 0 .. n - 1; 0 when n is 0.
  virtual uint32_t Below(uint32_t n) = 0;
  virtual uint32_t Raw32() = 0;
  // True once a fuzzer's input is used up; a generator never is.
  virtual bool Exhausted() const { return false; }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
};

class RandomChoices : public Choices {
 public:
  explicit RandomChoices(uint64_t seed) : rng_(seed) {}
  uint32_t Below(uint32_t n) override {
    return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n);
  }
  uint32_t Raw32() override { return static_cast<uint32_t>(rng_()); }

 private:
  std::mt19937_64 rng_;
};

// The files that loads and saves use, in a directory of their own: valid
// databases of every shape, files that a load must refuse, and the targets
// of saves. It knows the bytes of each one, so that a harness can hand them
// to the model and check what a save left behind. Kept for as long as
// harnesses use it; a fuzz target builds it once.
class FileSet {
 public:
  explicit FileSet(uint32_t seed);

  const std::string& dir() const { return dir_.path(); }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  // Null when the set has no such file.
  const Bytes* Contents(const std::string& name) const;
  // Writes the file and remembers its bytes.
  void Store(const std::string& name, const Bytes& bytes);
  // Remembers what the library wrote there, and that it loads.
  void Record(const std::string& name, const Bytes& bytes);
  // Removes every save target, so that what one fuzz input saved cannot
  // reach the next.
  void ForgetSaves();
  // The names the directory must hold, and those it holds; both sorted.
  std::vector<std::string> Names() const;
  std::vector<std::string> Entries() const { return dir_.Entries(); }

  // Files that load (the databases and every save target written so far)
  // and files that a load refuses.
  std::vector<std::string> valid;
  std::vector<std::string> broken;
  // Where saves may write.
  static const char* const kSaveTargets[];
  static const int kSaveTargetCount;

 private:
  chanbase_test::TempDir dir_;
  std::map<std::string, Bytes> contents_;
};

class Harness {
 public:
  Harness(const Api& api, FileSet& files);

  // One call, or a small group of them, chosen by c. False on the first
  // disagreement; failure() then tells what and the calls that led there.
  bool Step(Choices& c);
  // Every list, walked by visible index until the first 5 and by every node
  // ID of its range.
  bool CompareAll();
  // A load of the named file of the set ("" for none) on both sides.
  bool Load(const std::string& name);
  bool LoadPath(const char* path, const Bytes* bytes);
  // A save to the named target on both sides; the file written must hold
  // the model's bytes.
  bool SavePath(const char* path, SaveTarget target, const std::string& name);
  // The same load and save through the in-memory entries; a save's bytes
  // land in *saved.
  bool LoadBytes(const MemoryApi& memory, const Bytes& file);
  bool SaveImage(const MemoryApi& memory, Bytes* saved);

  // With memory set, three in four loads of the set's files and of saves
  // to writable targets go through its in-memory entries instead of the
  // file system: a fuzz target makes many of them per input, and the file
  // system's part took a third of its time. The rest, and every load and
  // save of a path that cannot be read or written, still go through the
  // files.
  void UseMemory(const MemoryApi* memory) { memory_ = memory; }

  // Back to the state of a new harness over a new manager: a new model,
  // no calls made; the buffers stay.
  void Reset();

  const std::string& failure() const { return failure_; }
  // The library's result of the last call.
  int32_t lastCode() const { return lastCode_; }
  // Exported calls made on both sides and compared, walks included.
  long calls() const { return calls_; }
  const Model& model() const { return model_; }

 private:
  bool Fail(const std::string& what);
  void Note(const std::string& call);
  bool Expect(const char* exportName, int32_t lib, int32_t model,
              const std::set<int32_t>& allowed);
  bool SameBuffers(const char* exportName, const Bytes& lib,
                   const Bytes& model);

  int32_t PickKind(Choices& c);
  int32_t PickID(Choices& c, int32_t kind);
  int32_t PickIndex(Choices& c, int32_t kind);
  Bytes PickRecord(Choices& c, int32_t kind);
  // A host buffer for kind: the record's exact size (one byte for a kind
  // that has none), so that an access outside it is caught.
  static Bytes BufferFor(int32_t kind);

  bool StepLoad(Choices& c);
  bool StepSave(Choices& c);
  bool StepGet(Choices& c, bool byID);
  bool StepSelect(Choices& c);
  bool StepKindOnly(Choices& c, int which);
  bool StepOwner(Choices& c, bool ofSat);
  bool StepUpdate(Choices& c);
  bool StepAdd(Choices& c, int times);
  bool StepMove(Choices& c, bool byID);
  bool StepSort(Choices& c);

  Api api_;
  FileSet& files_;
  const MemoryApi* memory_ = nullptr;
  Model model_;
  long calls_ = 0;
  int32_t lastCode_ = 0;
  // The last calls, oldest at next_: a ring, so that a harness that lives
  // long allocates no more than it frees.
  static constexpr size_t kRecent = 24;
  std::string recent_[kRecent];
  size_t next_ = 0;
  std::string failure_;
  // Whole files of every save, kept across saves so that each one does not
  // take fresh pages for them.
  Bytes written_;
  Bytes readBack_;
};

}  // namespace chanbase_model

#endif  // CHANBASE_TESTS_MODEL_HARNESS_H_
