// The editor page's entry points beside the library's 14 exports. Each one
// runs the tool's own code (check's findings, export's output, the safe
// display of names, the sample) on the database the library holds or on a
// file in the module's memory file system, so the page shows what
// `chanbase` shows, from the same C++.
//
// Every function returns text that stays valid until the next call of any
// of them; the page copies it out at once.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <nlohmann/json.hpp>
#include <vector>

#include "Check.h"
#include "Commands.h"
#include "Database.h"
#include "DbImage.h"
#include "Export.h"
#include "FullSample.h"
#include "OpsTimer.h"
#include "SaveEffects.h"
#include "FileFacts.h"
#include "Text.h"
#include "chanbase/Chanbase.h"

namespace {

std::string g_text;

// The used records as the page last read them, through the exports.
chanbase_cli::Database g_db;
int32_t g_layout[6];

const char* Out(std::string text) {
  g_text = std::move(text);
  return g_text.c_str();
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + '\n';
  return out;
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
  std::string out() const { return outText_.str(); }
  std::string err() const { return errText_.str(); }

 private:
  std::ostringstream outText_, errText_;
  std::streambuf* out_;
  std::streambuf* err_;
};

}  // namespace

extern "C" {

// What `chanbase check` finds in the records the library holds now: one
// finding per line, none for a clean database.
const char* ChanbaseWebFindings() {
  chanbase_cli::Database db;
  db.Refresh();
  return Out(Lines(chanbase_cli::RecordProblems(db)));
}

// What the tool reads from the file at path beside the library (`chanbase
// info`'s header lines), as JSON.
const char* ChanbaseWebFacts(const char* path) {
  chanbase_cli::FileFacts f;
  std::string error;
  if (!chanbase_cli::ReadFileFacts(path, &f, &error)) return Out("{}");
  nlohmann::ordered_json doc = {
      {"length", f.fileLength},
      {"payloadLength", f.payloadLength},
      {"storedChecksum", f.storedChecksum},
      {"computedChecksum", f.computedChecksum},
      {"checksumMatches", f.ChecksumMatches()},
      {"trailer", chanbase_cli::Hex(f.trailer.data(), f.trailer.size())},
      {"bytesBehindTrailer", f.bytesBehindTrailer},
      {"longLayout", f.longLayout}};
  return Out(doc.dump());
}

// What the next save does to the records the library holds now, as
// "transponders-dropped programs-dropped programs-left-out".
const char* ChanbaseWebSaveEffects() {
  chanbase_cli::Database db;
  db.Refresh();
  const chanbase_cli::SaveEffects e = chanbase_cli::EffectsOfSave(db);
  return Out(std::to_string(e.tpsDropped) + " " +
             std::to_string(e.progsDropped) + " " +
             std::to_string(e.progsLeftOut));
}

// A failed save's result code in words.
const char* ChanbaseWebExplainSave(int32_t result) {
  return Out(chanbase_cli::ExplainSave(result));
}

// Why a load refused the file at path: the library's reason in words, then
// what the file breaks, one line each.
const char* ChanbaseWebRefusal(const char* path, int32_t result) {
  chanbase_cli::FileFacts facts;
  std::string error;
  std::vector<std::string> lines = {chanbase_cli::ExplainLoad(result)};
  if (chanbase_cli::ReadFileFacts(path, &facts, &error)) {
    for (std::string& p : chanbase_cli::FileProblems(facts))
      lines.push_back(std::move(p));
  } else {
    lines.push_back(error);
  }
  return Out(Lines(lines));
}

// Reads the used records of the three lists by visible index, as the tool
// does, and tells where they lie: six numbers, the counts of satellites,
// transponders and programs, then the addresses of their arrays of whole
// records. They stay until the next call.
const int32_t* ChanbaseWebRecords() {
  g_db.Refresh();
  const auto address = [](const void* p) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p));
  };
  g_layout[0] = static_cast<int32_t>(g_db.sats().size());
  g_layout[1] = static_cast<int32_t>(g_db.tps().size());
  g_layout[2] = static_cast<int32_t>(g_db.progs().size());
  g_layout[3] = address(g_db.sats().data());
  g_layout[4] = address(g_db.tps().data());
  g_layout[5] = address(g_db.progs().data());
  return g_layout;
}

// The names of the programs ChanbaseWebRecords read, by visible index, as
// the tool shows them: one a line (an escaped name holds no line break).
const char* ChanbaseWebNames() {
  const chanbase_cli::Database& db = g_db;
  std::string out;
  out.reserve(db.progs().size() * 16);
  for (const ProgNodeParam& p : db.progs()) {
    out += chanbase_cli::ProgName(p);
    out += '\n';
  }
  return Out(std::move(out));
}

// What `chanbase export FILE --format FORMAT` writes for the file at path.
// It loads that file, replacing the database the library held. Empty when
// the file does not load.
const char* ChanbaseWebExport(const char* path, const char* format) {
  chanbase_cli::FileFacts facts;
  std::string error;
  chanbase_cli::Database db;
  if (!chanbase_cli::ReadFileFacts(path, &facts, &error) ||
      db.Load(path) != RESULT_OK)
    return Out("");
  return Out(std::string(format) == "csv" ? chanbase_cli::ExportCsv(db)
                                          : chanbase_cli::ExportJson(facts, db));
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
// `name seconds` lines (the native build prints the same).
const char* ChanbaseWebTimeOps(const char* dir) {
  const std::string file = std::string(dir) + "/ops.db";
  if (!chanbase_image::WriteFile(file, chanbase_web::FullSample().Bytes()))
    return Out("");
  std::string out;
  for (const chanbase_web::OpTime& t :
       chanbase_web::TimeOps(file, std::string(dir) + "/ops-saved.db"))
    out += t.name + '\t' + std::to_string(t.seconds) + '\n';
  return Out(out);
}

}  // extern "C"
