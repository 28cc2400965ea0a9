/*
 * Runs the same randomly chosen calls against the library and against a model, and stops at the
 * first difference in a result code, a host buffer or a saved file. Step draws one kind of action
 * from Choices; the action draws its arguments, notes the call, makes it on both sides and
 * compares through Expect and SameBuffers. A disagreement goes through Fail, which stores the
 * message and returns false up the chain. FileSet keeps the files on disk and their bytes in
 * memory in step, because the model loads from those bytes and a save checks the directory against
 * their names.
 */
#include "Harness.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "Databases.h"
#include "RawBytes.h"

namespace chanbase_model {

// ---- FileSet ---------------------------------------------------------------

const char* const FileSet::kSaveTargets[] = {"out-a", "out-b"};
// Must match the length of the array above: StepSave draws an index below it and ForgetSaves walks
// up to it.
const int FileSet::kSaveTargetCount = 2;

// Writes the four valid databases first, because the broken ones are derived from the stored bytes
// of "small".
FileSet::FileSet(uint32_t seed) {
  const struct {
    const char* name;
    DbShape shape;
  } databases[] = {{"small", DbShape::kSmall},
                   {"mixed", DbShape::kMixed},
                   {"full", DbShape::kFull},
                   {"empty", DbShape::kEmpty}};
  for (const auto& d : databases) {
    Store(d.name, MakeDatabase(d.shape, seed).Bytes());
    valid.push_back(d.name);
  }
  for (const BrokenFile& b : BrokenFilesFrom(*Contents("small"))) {
    Store(b.name, b.bytes);
    broken.push_back(b.name);
  }
}

// The pointer leads into the map: a later Store or Record under the same name changes the bytes
// behind it, and ForgetSaves ends its life for a save target.
const Bytes* FileSet::Contents(const std::string& name) const {
  auto it = contents_.find(name);
  return it == contents_.end() ? nullptr : &it->second;
}

// Aborts when the write fails, since a file absent from disk would later look like a disagreement
// between library and model. It does not add the name to the valid list; that is left to the
// constructor and Record.
void FileSet::Store(const std::string& name, const Bytes& bytes) {
  if (!chanbase_image::WriteFile(Path(name), bytes)) {
    std::fprintf(stderr, "cannot write %s\n", Path(name).c_str());
    std::abort();
  }
  contents_[name] = bytes;
}

// For bytes that are already on disk. The name joins the valid list once, however often it is
// saved, so repeated saves do not make StepLoad favour it.
void FileSet::Record(const std::string& name, const Bytes& bytes) {
  contents_[name] = bytes;
  if (std::find(valid.begin(), valid.end(), name) == valid.end())
    valid.push_back(name);
}

// Disk, contents and valid list have to change together: a file left on disk would fail the
// directory check of the next SavePath. The result of std::remove is ignored because a target may
// not have been written yet.
void FileSet::ForgetSaves() {
  for (int i = 0; i < kSaveTargetCount; ++i) {
    const std::string name = kSaveTargets[i];
    std::remove(Path(name).c_str());
    contents_.erase(name);
    valid.erase(std::remove(valid.begin(), valid.end(), name), valid.end());
  }
}

std::vector<std::string> FileSet::Names() const {
  std::vector<std::string> names;
  for (const auto& e : contents_) names.push_back(e.first);
  return names;  // a map keeps them sorted
}

// ---- Harness -----------------------------------------------------------------

namespace {

// 256 and 258 have the low bytes 0 and 2, so a kind cut to a byte would pass for a valid one.
const int32_t kOddKinds[] = {3, 256, 258, -1, INT_MIN, INT_MAX};
// Values at the edges of the slot counts 200, 3000 and 4000, of one and two bytes, and of int32_t.
const int32_t kOddKeys[] = {-1, 0, 199, 200, 255, 256, 257, 261,
                            2999, 3000, 3999, 4000, 65535, 65536,
                            INT_MAX, INT_MIN};

// The codes an export may return. Expect checks them apart from the model's answer, so a code
// outside the set fails even when both sides agree on it.
const std::set<int32_t> kZeroOrFive = {RESULT_OK, RESULT_FAILED};
const std::set<int32_t> kLoadCodes = {RESULT_OK, RESULT_OPEN_FAILED,
                                      RESULT_READ_FAILED, RESULT_BAD_CHECKSUM};
const std::set<int32_t> kSaveCodes = {RESULT_OK, RESULT_OPEN_FAILED,
                                      RESULT_FAILED};

std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t x : b) {
    std::snprintf(buf, sizeof buf, "%02x", x);
    s += buf;
  }
  return s;
}

// Where a save's bytes first differ from the model's, behind the header,
// which differs with them.
std::string SavedDiffers(const char* what, const Bytes& got,
                         const Bytes& model) {
  // When one file is a prefix of the other, the scan stops at the shorter size: with 781734 and
  // 781736 bytes it reports offset 781734.
  size_t at = 6;
  while (at < got.size() && at < model.size() && got[at] == model[at]) ++at;
  std::ostringstream s;
  s << "the saved " << what << " differs from the model's from offset " << at
    << " (sizes " << got.size() << " and " << model.size() << ")";
  return s.str();
}

}  // namespace

Harness::Harness(const Api& api, FileSet& files)
    : api_(api), files_(files) {}

// Resets the model and the call log but does not call the library, so the caller has to bring the
// library to the same starting state.
void Harness::Reset() {
  model_.Reset();
  calls_ = 0;
  lastCode_ = 0;
  for (std::string& c : recent_) c.clear();
  next_ = 0;
  failure_.clear();
}

// recent_ is a ring in which next_ is the slot to be overwritten next, hence the oldest call.
// Walking from there prints the calls oldest first, and slots not yet filled are skipped. The
// result is false so that a check can end with "return Fail(...)".
bool Harness::Fail(const std::string& what) {
  std::ostringstream s;
  s << what << "\n  after " << calls_ << " calls; the last ones:";
  for (size_t i = 0; i < kRecent; ++i) {
    const std::string& c = recent_[(next_ + i) % kRecent];
    if (!c.empty()) s << "\n    " << c;
  }
  failure_ = s.str();
  return false;
}

// Steps note a call before comparing its results, so the last line of a failure message is the
// call that disagreed.
void Harness::Note(const std::string& call) {
  ++calls_;
  recent_[next_] = call;
  next_ = (next_ + 1) % kRecent;
}

// Stores the library's code before any check, because StepSave reads lastCode_ afterwards to tell
// a refused save from a successful one. A code outside the allowed set is reported before a
// mismatch.
bool Harness::Expect(const char* exportName, int32_t lib, int32_t model,
                     const std::set<int32_t>& allowed) {
  lastCode_ = lib;
  if (allowed.count(lib) == 0) {
    std::ostringstream s;
    s << exportName << " returned " << lib << ", a code it never returns";
    return Fail(s.str());
  }
  if (lib != model) {
    std::ostringstream s;
    s << exportName << " returned " << lib << ", the model " << model;
    return Fail(s.str());
  }
  return true;
}

bool Harness::SameBuffers(const char* exportName, const Bytes& lib,
                          const Bytes& model) {
  if (lib == model) return true;
  return Fail(std::string(exportName) + " left the host's buffer as\n    " +
              Hex(lib) + "\n  the model as\n    " + Hex(model));
}

// The 0xCD fill makes a byte that one side wrote and the other left alone show up in the
// comparison. An unknown kind has no record size and gets a single byte.
Bytes Harness::BufferFor(int32_t kind) {
  const int32_t size = kind >= 0 && kind <= 2 ? ShapeOf(kind).recordSize : 1;
  return Bytes(static_cast<size_t>(size), 0xCD);
}

// 38 draws in 40 give a valid kind, since most calls with another one would not get far. The rest
// split between the listed odd values and any 32-bit value.
int32_t Harness::PickKind(Choices& c) {
  const uint32_t r = c.Below(40);
  if (r < 38) return static_cast<int32_t>(r % 3);
  if (r == 38) return kOddKinds[c.Below(6)];
  return static_cast<int32_t>(c.Raw32());
}

// Six draws in ten take the ID of a node in the list. The next two take any ID up to three past
// the last slot (0 to 202 for 200 slots), and the last two an edge value or any 32-bit value. With
// an empty list the first six fall through to the slot range.
int32_t Harness::PickID(Choices& c, int32_t kind) {
  const List* list = kind >= 0 && kind <= 2 ? &model_.list(kind) : nullptr;
  const uint32_t r = c.Below(10);
  if (list != nullptr && !list->nodes().empty() && r < 6) {
    const int32_t id = list->NodeIDAt(
        static_cast<int32_t>(c.Below(static_cast<uint32_t>(list->nodes().size()))));
    // Now and then with a high byte, which only a satellite key ignores.
    return r == 5 ? static_cast<int32_t>(static_cast<uint32_t>(id) + 256u) : id;
  }
  if (r < 8) return static_cast<int32_t>(c.Below(list ? list->shape().capacity + 3 : 8));
  if (r == 8) return kOddKeys[c.Below(sizeof kOddKeys / sizeof kOddKeys[0])];
  return static_cast<int32_t>(c.Raw32());
}

// Goes up to two past the used count, so both hits and near misses occur. Adding 256 finds an
// index cut to a byte: 259 would then act as 3.
int32_t Harness::PickIndex(Choices& c, int32_t kind) {
  const List* list = kind >= 0 && kind <= 2 ? &model_.list(kind) : nullptr;
  const uint32_t used = list ? static_cast<uint32_t>(list->UsedCount()) : 0;
  const uint32_t r = c.Below(8);
  if (r < 5) return static_cast<int32_t>(c.Below(used + 3));
  if (r == 5) return 256 + static_cast<int32_t>(c.Below(used + 1));
  if (r == 6) return kOddKeys[c.Below(sizeof kOddKeys / sizeof kOddKeys[0])];
  return static_cast<int32_t>(c.Raw32());
}

// Starts from a copy of a listed record, random bytes or zeros, then makes up to four edits.
// Copies matter because purely random records would seldom carry IDs and references that resolve.
// For an unknown kind the one filler byte is returned and nothing more is drawn.
Bytes Harness::PickRecord(Choices& c, int32_t kind) {
  Bytes r = BufferFor(kind);
  if (kind < 0 || kind > 2) return r;
  const Shape& s = ShapeOf(kind);
  const List& list = model_.list(kind);
  const uint32_t how = c.Below(4);
  if (how < 2 && !list.nodes().empty()) {
    r = list.nodes()[c.Below(static_cast<uint32_t>(list.nodes().size()))].record.ToBytes();
  } else {
    for (uint8_t& b : r) b = static_cast<uint8_t>(how == 3 ? 0 : c.Raw32());
  }
  // Stores the low bytes of the value little-endian, so a wide ID is cut to the width of the
  // field.
  auto put = [&](int32_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
      r[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  // One time in four, or when the list is empty, the reference is an arbitrary value that may name
  // no node.
  auto someID = [&](int32_t k) -> uint32_t {
    const List& l = model_.list(k);
    if (l.nodes().empty() || c.OneIn(4)) return c.Raw32();
    return static_cast<uint32_t>(
        l.NodeIDAt(static_cast<int32_t>(c.Below(static_cast<uint32_t>(l.nodes().size())))));
  };
  for (uint32_t n = c.Below(5); n > 0; --n) {
    switch (c.Below(8)) {
      // Or-ing in the lowest bit keeps the flag nonzero after the cast to a byte: 0x100 alone
      // would become 0, but with the bit it becomes 1.
      case 0: r[s.usedOffset] = static_cast<uint8_t>(c.Below(3) == 0 ? 0 : c.Raw32() | 1); break;
      case 1: put(s.idOffset, static_cast<uint32_t>(PickID(c, kind)), s.oneByteID ? 1 : 4); break;
      case 2:
        if (kind == LIST_TP) r[offsetof(TPNodeParam, SatNodeID)] = static_cast<uint8_t>(someID(LIST_SAT));
        if (kind == LIST_PROG) r[offsetof(ProgNodeParam, SatNodeID)] = static_cast<uint8_t>(someID(LIST_SAT));
        break;
      case 3:
        if (kind == LIST_PROG) put(offsetof(ProgNodeParam, TPNodeID), someID(LIST_TP), 2);
        break;
      case 4:
        if (kind == LIST_PROG) r[offsetof(ProgNodeParam, ServiceType)] = static_cast<uint8_t>(c.Below(4));
        break;
      case 5:
        if (kind == LIST_PROG) {
          // Lengths 64 and 65 fill the whole field and leave no NUL.
          const uint32_t len = c.Below(66);
          for (uint32_t i = 0; i < 64; ++i)
            r[i] = static_cast<uint8_t>(i < len ? 'A' + c.Below(60) : 0);
        }
        break;
      case 6:
        if (kind == LIST_PROG) r[offsetof(ProgNodeParam, ProgFlags)] ^= 0x40;
        break;
      default: r[c.Below(static_cast<uint32_t>(r.size()))] = static_cast<uint8_t>(c.Raw32()); break;
    }
  }
  return r;
}

// The model does not open the path, so the bytes passed must be what the file there holds, or null
// when there is nothing to read. A null path gives the model null as well.
bool Harness::LoadPath(const char* path, const Bytes* bytes) {
  Note(std::string("LoadDBFromFile(") + (path ? path : "null") + ")");
  const int32_t lib = api_.LoadDBFromFile(path);
  const int32_t mod = model_.LoadDBFromFile(path ? bytes : nullptr);
  return Expect("LoadDBFromFile", lib, mod, kLoadCodes);
}

bool Harness::Load(const std::string& name) {
  const std::string path = files_.Path(name);
  return LoadPath(path.c_str(), files_.Contents(name));
}

// An empty name marks a target outside the set, for which there are no old contents to compare. On
// success the bytes on disk must equal the model's; on failure a file that was there must be
// unchanged.
bool Harness::SavePath(const char* path, SaveTarget target,
                       const std::string& name) {
  Note(std::string("SaveDBToFile(") + (path ? path : "null") + ")");
  const Bytes* before = name.empty() ? nullptr : files_.Contents(name);
  const Bytes old = before ? *before : Bytes();
  const bool existed = before != nullptr;
  const int32_t lib = api_.SaveDBToFile(path);
  Bytes& written = written_;
  const int32_t mod = model_.SaveDBToFile(target, &written);
  if (!Expect("SaveDBToFile", lib, mod, kSaveCodes)) return false;
  if (lib == RESULT_OK) {
    // Reads the file back from disk, so a save that reports success without writing everything is
    // caught.
    Bytes& got = readBack_;
    chanbase_image::ReadFileInto(path, got);
    if (got != written) return Fail(SavedDiffers("file", got, written));
    // Has to come before the directory check, which would otherwise count a first save to this
    // target as an unexpected file.
    files_.Record(name, written);
  } else if (existed && chanbase_image::ReadFile(path) != old) {
    return Fail("a failed save changed the file it was to replace");
  }
  // Nothing but the files of the set may be there: no temporary file stays
  // behind, and a failed save creates nothing.
  const std::vector<std::string> expected = files_.Names();
  // The two vectors are compared element by element, so Entries must list the names in the same
  // sorted order as Names.
  const std::vector<std::string> actual = files_.Entries();
  if (actual != expected) {
    std::string s = "after the save the directory holds";
    for (const std::string& n : actual) s += " " + n;
    s += "; expected";
    for (const std::string& n : expected) s += " " + n;
    return Fail(s);
  }
  return true;
}

// Noted under the export's own name, so the log reads the same for loads from memory and from
// disk.
bool Harness::LoadBytes(const MemoryApi& memory, const Bytes& file) {
  Note("LoadDBFromFile(a file of " + std::to_string(file.size()) +
       " bytes, in memory)");
  const int32_t lib =
      memory.LoadBytes(file.data(), static_cast<int32_t>(file.size()));
  const int32_t mod = model_.LoadDBFromFile(&file);
  return Expect("LoadDBFromFile", lib, mod, kLoadCodes);
}

// Returns true for a failed save that the model also fails, and then leaves *saved as it was. The
// caller must check lastCode_ before using the bytes.
bool Harness::SaveImage(const MemoryApi& memory, Bytes* saved) {
  Note("SaveDBToFile(in memory)");
  const uint8_t* image = nullptr;
  int32_t length = 0;
  const int32_t lib = memory.SaveImage(&image, &length);
  const int32_t mod = model_.SaveDBToFile(SaveTarget::kWritable, &written_);
  if (!Expect("SaveDBToFile", lib, mod, kSaveCodes)) return false;
  if (lib != RESULT_OK) return true;
  saved->resize(static_cast<size_t>(length));
  // The image is copied at once and not freed here. With a length of 0 the pointer is not read.
  if (length > 0) RawCopy(saved->data(), image, static_cast<size_t>(length));
  return SameContents(*saved, written_) ||
         Fail(SavedDiffers("image", *saved, written_));
}

// Of 16 draws, ten load a valid file and three a broken one; the others try a missing file, a
// directory and a null path. With a memory API set, three in four of the named loads skip the
// disk.
bool Harness::StepLoad(Choices& c) {
  const uint32_t r = c.Below(16);
  if (r < 13) {
    const std::vector<std::string>& names = r < 10 ? files_.valid : files_.broken;
    const std::string& name = names[c.Below(static_cast<uint32_t>(names.size()))];
    if (memory_ != nullptr && !c.OneIn(4)) return LoadBytes(*memory_, *files_.Contents(name));
    return Load(name);
  }
  if (r == 13) return LoadPath(files_.Path("no-such-file").c_str(), nullptr);
  if (r == 14) return LoadPath(files_.dir().c_str(), nullptr);
  return LoadPath(nullptr, nullptr);
}

bool Harness::StepSave(Choices& c) {
  const uint32_t r = c.Below(12);
  if (r < 9) {
    const std::string name = FileSet::kSaveTargets[c.Below(FileSet::kSaveTargetCount)];
    if (memory_ != nullptr && !c.OneIn(4)) {
      // The image lands at the target as the save through the file would
      // leave it, for the loads that follow.
      if (!SaveImage(*memory_, &readBack_)) return false;
      // SaveImage also returns true when both sides refuse the save, and the target must then keep
      // its old contents.
      if (lastCode_ == RESULT_OK) {
        // Store writes the disk and the contents, Record makes the name a candidate for later
        // valid loads.
        files_.Store(name, readBack_);
        files_.Record(name, readBack_);
      }
      return true;
    }
    return SavePath(files_.Path(name).c_str(), SaveTarget::kWritable, name);
  }
  // The directory "no-dir" is not part of the set, so the file cannot be created there; the next
  // case names the directory itself as the target.
  if (r == 9)
    return SavePath(files_.Path("no-dir/out").c_str(), SaveTarget::kCannotCreate, "");
  if (r == 10) return SavePath(files_.dir().c_str(), SaveTarget::kCannotCreate, "");
  return SavePath(nullptr, SaveTarget::kNullPath, "");
}

bool Harness::StepGet(Choices& c, bool byID) {
  const int32_t kind = PickKind(c);
  const int32_t key = byID ? PickID(c, kind) : PickIndex(c, kind);
  const bool null = c.OneIn(24);
  // Separate buffers with the same fill are compared after failing calls too, so a write into the
  // buffer by a call that returns an error is caught.
  Bytes lib = BufferFor(kind), mod = BufferFor(kind);
  const char* name = byID ? "GetNodeParamByNodeID" : "GetNodeParamByVisibleIndex";
  Note(std::string(name) + "(" + std::to_string(kind) + ", " +
       (null ? "null" : "buf") + ", " + std::to_string(key) + ")");
  int32_t rl, rm;
  if (byID) {
    rl = api_.GetNodeParamByNodeID(kind, null ? nullptr : lib.data(), key);
    rm = model_.GetNodeParamByNodeID(kind, null ? nullptr : mod.data(), key);
  } else {
    rl = api_.GetNodeParamByVisibleIndex(kind, null ? nullptr : lib.data(), key);
    rm = model_.GetNodeParamByVisibleIndex(kind, null ? nullptr : mod.data(), key);
  }
  return Expect(name, rl, rm, kZeroOrFive) && SameBuffers(name, lib, mod);
}

// Selects up to eight IDs in one list, possibly the same one twice, so that later moves, sorts and
// deletions have more than one node to act on.
bool Harness::StepSelect(Choices& c) {
  const int32_t kind = PickKind(c);
  for (uint32_t n = 1 + c.Below(8); n > 0; --n) {
    const int32_t id = PickID(c, kind);
    Note("SelectNode(" + std::to_string(kind) + ", " + std::to_string(id) + ")");
    if (!Expect("SelectNode", api_.SelectNode(kind, id), model_.SelectNode(kind, id),
                kZeroOrFive))
      return false;
  }
  return true;
}

// 0 clears the selection, any other value deletes the selected nodes.
bool Harness::StepKindOnly(Choices& c, int which) {
  const int32_t kind = PickKind(c);
  if (which == 0) {
    Note("UnSelectAllNodes(" + std::to_string(kind) + ")");
    return Expect("UnSelectAllNodes", api_.UnSelectAllNodes(kind),
                  model_.UnSelectAllNodes(kind), kZeroOrFive);
  }
  Note("DeleteSelectedNodes(" + std::to_string(kind) + ")");
  return Expect("DeleteSelectedNodes", api_.DeleteSelectedNodes(kind),
                model_.DeleteSelectedNodes(kind), kZeroOrFive);
}

// The kind is the list to delete from, the ID is that of the owner. By satellite it is mostly 1 or
// 2, by transponder mostly 2.
bool Harness::StepOwner(Choices& c, bool ofSat) {
  const int32_t kind = c.OneIn(4) ? PickKind(c) : (ofSat ? 1 + c.Below(2) : 2);
  // Mostly an owner that some record names, so that something goes.
  int32_t id = PickID(c, ofSat ? LIST_SAT : LIST_TP);
  // The list whose records supply the owner's ID. An odd kind falls back to programs, so an ID can
  // still be drawn.
  const int32_t named = ofSat ? (kind == LIST_TP ? LIST_TP : LIST_PROG) : LIST_PROG;
  const List& list = model_.list(named);
  if (!list.nodes().empty() && c.Below(3) != 0) {
    const Record& r = list.nodes()[c.Below(static_cast<uint32_t>(list.nodes().size()))].record;
    // The transponder reference is two bytes, low byte first: 0x34 0x12 gives 0x1234. The
    // satellite reference is a single byte.
    id = !ofSat ? static_cast<int32_t>(r[offsetof(ProgNodeParam, TPNodeID)] |
                                      (r[offsetof(ProgNodeParam, TPNodeID) + 1] << 8))
                : r[named == LIST_TP ? offsetof(TPNodeParam, SatNodeID)
                                     : offsetof(ProgNodeParam, SatNodeID)];
  }
  // Leaves the low 16 bits alone, so 7 becomes 65543 and a side that cuts the ID differently from
  // the other shows up.
  if (c.OneIn(8)) id = static_cast<int32_t>(static_cast<uint32_t>(id) + 65536u);
  const char* name = ofSat ? "DeleteNodesOfSat" : "DeleteNodesOfTP";
  Note(std::string(name) + "(" + std::to_string(kind) + ", " + std::to_string(id) + ")");
  const int32_t lib = ofSat ? api_.DeleteNodesOfSat(kind, id) : api_.DeleteNodesOfTP(kind, id);
  const int32_t mod = ofSat ? model_.DeleteNodesOfSat(kind, id)
                            : model_.DeleteNodesOfTP(kind, id);
  return Expect(name, lib, mod, kZeroOrFive);
}

bool Harness::StepUpdate(Choices& c) {
  const int32_t kind = PickKind(c);
  const bool null = c.OneIn(24);
  Bytes rec = PickRecord(c, kind);
  // The model reads this copy and the library the original. Comparing the two afterwards shows
  // whether the library changed the host's record.
  const Bytes sent = rec;
  Note("UpdateNodeParam(" + std::to_string(kind) + ", " + (null ? "null" : Hex(rec)) + ")");
  const int32_t lib = api_.UpdateNodeParam(kind, null ? nullptr : rec.data());
  const int32_t mod = model_.UpdateNodeParam(kind, null ? nullptr : sent.data());
  return Expect("UpdateNodeParam", lib, mod, kZeroOrFive) &&
         SameBuffers("UpdateNodeParam", rec, sent);
}

// The kind is drawn once for the whole run, so a long run can fill one list. Both sides start from
// equal records, and whatever a call writes into them is compared as well.
bool Harness::StepAdd(Choices& c, int times) {
  const int32_t kind = PickKind(c);
  for (int i = 0; i < times; ++i) {
    const bool null = c.OneIn(24);
    Bytes lib = PickRecord(c, kind);
    Bytes mod = lib;
    Note("AddNode(" + std::to_string(kind) + ", " + (null ? "null" : Hex(lib)) + ")");
    const int32_t rl = api_.AddNode(kind, null ? nullptr : lib.data());
    const int32_t rm = model_.AddNode(kind, null ? nullptr : mod.data());
    if (!Expect("AddNode", rl, rm, kZeroOrFive) || !SameBuffers("AddNode", lib, mod))
      return false;
  }
  return true;
}

bool Harness::StepMove(Choices& c, bool byID) {
  const int32_t kind = PickKind(c);
  // The key is drawn without regard to the selection, so the target may itself be one of the
  // selected nodes.
  const int32_t key = byID ? PickID(c, kind) : PickIndex(c, kind);
  const char* name = byID ? "MoveSelectedNodesToPositionByID"
                          : "MoveSelectedNodesToPositionByVisibleIndex";
  Note(std::string(name) + "(" + std::to_string(kind) + ", " + std::to_string(key) + ")");
  const int32_t lib = byID ? api_.MoveSelectedNodesToPositionByID(kind, key)
                           : api_.MoveSelectedNodesToPositionByVisibleIndex(kind, key);
  const int32_t mod = byID ? model_.MoveSelectedNodesToPositionByID(kind, key)
                           : model_.MoveSelectedNodesToPositionByVisibleIndex(kind, key);
  return Expect(name, lib, mod, kZeroOrFive);
}

// Seven draws in ten give a key from 0 to 4; the others try 5 and -1, just outside that range, and
// any 32-bit value.
bool Harness::StepSort(Choices& c) {
  const int32_t kind = c.OneIn(6) ? PickKind(c) : LIST_PROG;
  const uint32_t r = c.Below(10);
  const int32_t key = r < 7 ? static_cast<int32_t>(r % 5)
                            : (r == 7 ? 5 : (r == 8 ? -1 : static_cast<int32_t>(c.Raw32())));
  Note("SortSelected(" + std::to_string(kind) + ", " + std::to_string(key) + ")");
  return Expect("SortSelected", api_.SortSelected(kind, key),
                model_.SortSelected(kind, key), kZeroOrFive);
}

// The thresholds are percentages, and the gap to the one before is an action's share: 16 in 100
// for selections, 4 for saves. Most actions check just their own code and buffer, so a wrong order
// or selection may surface only in a later get, save or CompareAll.
bool Harness::Step(Choices& c) {
  const uint32_t r = c.Below(100);
  if (r < 5) return StepLoad(c);
  if (r < 9) return StepSave(c);
  if (r < 20) return StepGet(c, true);
  if (r < 31) return StepGet(c, false);
  if (r < 47) return StepSelect(c);
  if (r < 50) return StepKindOnly(c, 0);
  if (r < 55) return StepKindOnly(c, 1);
  if (r < 58) return StepOwner(c, true);
  if (r < 61) return StepOwner(c, false);
  if (r < 70) return StepUpdate(c);
  if (r < 77) return StepAdd(c, 1);
  // Up to 260 additions in a row, more than the 200 satellite slots, so the full list is reached
  // too.
  if (r < 78) return StepAdd(c, 1 + static_cast<int>(c.Below(260)));
  if (r < 84) return StepMove(c, true);
  if (r < 90) return StepMove(c, false);
  if (r < 96) return StepSort(c);
  return CompareAll();
}

// Compares each list by visible index and then by ID. This finds damage that the changing calls do
// not show in their own results.
bool Harness::CompareAll() {
  Note("(every list walked)");
  for (int32_t kind = 0; kind < 3; ++kind) {
    const Shape& s = ShapeOf(kind);
    // One pair of buffers for the whole walk: the walk makes thousands of
    // calls, and a message is composed only for a disagreement.
    Bytes lib = BufferFor(kind), mod = BufferFor(kind);
    auto same = [&](bool byID, int32_t key, int32_t* code) {
      // Without the refill, the record from the previous call would hide bytes that this call
      // failed to write.
      RawFill(lib.data(), 0xCD, lib.size());
      RawFill(mod.data(), 0xCD, mod.size());
      const int32_t rl = byID ? api_.GetNodeParamByNodeID(kind, lib.data(), key)
                              : api_.GetNodeParamByVisibleIndex(kind, lib.data(), key);
      const int32_t rm = byID ? model_.GetNodeParamByNodeID(kind, mod.data(), key)
                              : model_.GetNodeParamByVisibleIndex(kind, mod.data(), key);
      *code = rl;
      // Counted but not noted, since thousands of gets would push the calls that led here out of
      // the log.
      ++calls_;
      if (rl == rm && (rl == RESULT_OK || rl == RESULT_FAILED) &&
          SameContents(lib, mod))
        return true;
      // Reached only when the quick test failed. Expect and SameBuffers repeat the checks to find
      // which one it was and compose the message.
      const std::string what = std::string(byID ? "GetNodeParamByNodeID("
                                                : "GetNodeParamByVisibleIndex(") +
                               std::to_string(kind) + ", buf, " + std::to_string(key) + ")";
      return Expect(what.c_str(), rl, rm, kZeroOrFive) &&
             SameBuffers(what.c_str(), lib, mod);
    };
    int32_t walked = 0, code = RESULT_OK;
    // Goes one past the last possible index, so a full list still has to answer with a failure:
    // 200 satellites are asked for index 200. The walk stops at the first failure.
    for (int32_t v = 0; v <= s.capacity && code == RESULT_OK; ++v) {
      if (!same(false, v, &code)) return false;
      walked += code == RESULT_OK;
    }
    // The calls agreeing is not enough: both sides could end the walk early. The count is
    // therefore held against the model's own list of visible nodes.
    const size_t visible = model_.list(kind).VisibleWalk().size();
    if (static_cast<size_t>(walked) != visible)
      return Fail("the walk by visible index of list " + std::to_string(kind) +
                  " gave " + std::to_string(walked) + " records, not " +
                  std::to_string(visible));
    // Asks for free slots as well, where both sides must give the same code and leave equal
    // buffers.
    for (int32_t id = 0; id < s.capacity; ++id)
      if (!same(true, id, &code)) return false;
  }
  return true;
}

}  // namespace chanbase_model
