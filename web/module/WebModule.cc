// The editor page's entry points beside the library's 14 exports. Each one
// runs the tool's own code (check's findings, export's output, names, the
// sample) on the database the library holds or on a file in the module's
// memory file system, so the page shows what `chanbase` shows, from the same
// C++.
//
// One wire format: every structured answer is a JSON document, text that
// stays valid until the next call of any of them (the page parses it at
// once). Only the records themselves go as bytes, where they lie.
#include <emscripten.h>
#include <emscripten/stack.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Database.h"
#include "DbImage.h"
#include "FullSample.h"
#include "OpsTimer.h"
#include "Sample.h"
#include "chanbase/Chanbase.h"
#include "chanbase/ChanbaseFormat.h"
#include "chanbase/ChanbaseTool.h"

// The library's save consolidates the lists in memory (node IDs become
// positions, records whose owner is gone are dropped), as it does for every
// host; the page asks what the saved file holds and keeps its edits and
// their node IDs. So the module's memory below the heap's end is kept
// outside it, in the page's JavaScript, and put back after the save, but for
// the stack, on which the caller runs. What the save grew the heap by is
// zeroed: the page's undo images compare memory.
EM_JS(void, KeepMemory, (uintptr_t end), {
  Module['chanbaseKept'] = HEAPU8.slice(0, end);
});
EM_JS(void, PutMemoryBack, (uintptr_t stackLow, uintptr_t stackHigh,
                            uintptr_t grownTo), {
  const kept = Module['chanbaseKept'];
  delete Module['chanbaseKept'];
  HEAPU8.set(kept.subarray(0, stackLow), 0);
  HEAPU8.set(kept.subarray(stackHigh), stackHigh);
  if (grownTo > kept.length) HEAPU8.fill(0, kept.length, grownTo);
});

namespace {

using Json = nlohmann::ordered_json;

std::string g_text;

// The used records as the page last read them, through the exports.
chanbase_cli::Database g_db;
ChanbaseToolRecords g_records;

// Zeroes memory before it is freed or overwritten: what the page keeps of
// the module's memory (an image for undo) is compared with an earlier one,
// and stale copies of records and answers would differ for nothing.
void Scrub(std::string& text) {
  std::fill(text.begin(), text.end(), '\0');
}
void ScrubRecords() {
  const auto zero = [](const auto& records) {
    std::memset(const_cast<void*>(static_cast<const void*>(records.data())), 0,
                records.size() * sizeof records[0]);
  };
  zero(g_db.sats());
  zero(g_db.tps());
  zero(g_db.progs());
  g_db.Assign({}, {}, {});
  g_records = {};
}

const char* Out(const Json& doc) {
  Scrub(g_text);
  // Names may hold any byte; the page gets them replaced, never a throw.
  g_text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
  return g_text.c_str();
}

// The tool's commands print to the standard streams; the page wants their
// output as text.
class Captured {
 public:
  Captured()
      : out_(std::cout.rdbuf(outText_.rdbuf())),
        err_(std::cerr.rdbuf(errText_.rdbuf())) {}
  ~Captured() {
    std::cout.rdbuf(out_);
    std::cerr.rdbuf(err_);
  }

 private:
  std::ostringstream outText_, errText_;
  std::streambuf* out_;
  std::streambuf* err_;
};

template <class Step>
int32_t KeepingTheLibrary(Step step) {
  KeepMemory(reinterpret_cast<uintptr_t>(sbrk(0)));
  const int32_t result = step();
  PutMemoryBack(emscripten_stack_get_end(), emscripten_stack_get_base(),
                reinterpret_cast<uintptr_t>(sbrk(0)));
  return result;
}

}  // namespace

extern "C" {

// The C face's layout, which Python reads too, as an answer of the
// module's: the page takes it before its first undo image, and the C face's
// memory is handed back zeroed, as the module's own answers are.
const char* ChanbaseWebLayout() {
  char* text = nullptr;
  ChanbaseToolLayout(&text);
  Scrub(g_text);
  g_text = text != nullptr ? text : "";
  if (text != nullptr) std::memset(text, 0, g_text.size());
  ChanbaseToolFree(text);
  return g_text.c_str();
}

// Reads the used records of the three lists by visible index, as the tool
// does, and tells where they lie, as the C face takes records: the page
// reads them from there and hands the same to the C face's questions about
// them (names, search, what a save does), so nothing is read twice. They
// stay until the next call.
const ChanbaseToolRecords* ChanbaseWebRecords() {
  ScrubRecords();
  g_db.Refresh();
  g_records = {g_db.sats().data(), static_cast<int32_t>(g_db.sats().size()),
               g_db.tps().data(),  static_cast<int32_t>(g_db.tps().size()),
               g_db.progs().data(), static_cast<int32_t>(g_db.progs().size())};
  return &g_records;
}

// Writes to path the file a save of the held database writes, and leaves
// the held database exactly as it was: the library's result.
int32_t ChanbaseWebSavedFile(const char* path) {
  return KeepingTheLibrary([&] { return SaveDBToFile(path); });
}

// The same, then what `chanbase export` writes for that file (the C face's
// format) to exportPath; the held database stays as it was. The library's
// result of the save, or of loading what it wrote.
int32_t ChanbaseWebExportOfSaved(const char* path, int32_t format,
                                 const char* exportPath) {
  return KeepingTheLibrary([&] {
    int32_t result = SaveDBToFile(path);
    if (result == RESULT_OK) result = LoadDBFromFile(path);
    if (result != RESULT_OK) return result;
    char* text = nullptr;
    if (ChanbaseToolExport(format, path, &text) == CHANBASE_TOOL_OK) {
      std::ofstream out(exportPath, std::ios::binary);
      out << text;
    }
    ChanbaseToolFree(text);
    return result;
  });
}

// Drops the records ChanbaseWebRecords read and the last answer, their
// bytes zeroed first. The page calls it before it keeps an image of the
// module's memory: what is left is the library's state, and an image that
// differs from another only where that state does. ChanbaseWebRecords
// reads them again.
void ChanbaseWebForget() {
  ScrubRecords();
  Scrub(g_text);
  std::string().swap(g_text);
}

// Writes a synthetic database to path: the tool's small sample, or a full
// one (every slot of the three regions used). 0 on success.
int32_t ChanbaseWebSample(const char* path, int32_t full) {
  if (!full) {
    Captured io;
    return chanbase_cli::RunSample(path, true);
  }
  return chanbase_image::WriteFile(path, chanbase_web::FullSample().Bytes()) ? 0 : 1;
}

// The library's operations timed on a full database written to dir, as
// [name, seconds] pairs (the native build prints the same as lines).
const char* ChanbaseWebTimeOps(const char* dir) {
  const std::string file = std::string(dir) + "/ops.db";
  if (!chanbase_image::WriteFile(file, chanbase_web::FullSample().Bytes()))
    return Out(Json::array());
  Json out = Json::array();
  for (const chanbase_web::OpTime& t :
       chanbase_web::TimeOps(file, std::string(dir) + "/ops-saved.db"))
    out.push_back(Json::array({t.name, t.seconds}));
  return Out(out);
}

}  // extern "C"
