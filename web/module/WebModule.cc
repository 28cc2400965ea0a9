// The editor page's entry points beside the library's 14 exports. Each one
// runs the tool's own code (check's findings, export's output, names, the
// sample) on the database the library holds or on a file in the module's
// memory file system, so the page shows what `chanbase` shows, from the same
// C++.
//
// One wire format: every structured answer is a JSON document, text that
// stays valid until the next call of any of them (the page parses it at
// once). Only the records themselves go as bytes, where they lie.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Check.h"
#include "Database.h"
#include "DbImage.h"
#include "Export.h"
#include "FileFacts.h"
#include "FullSample.h"
#include "Names.h"
#include "OpsTimer.h"
#include "Reading.h"
#include "Sample.h"
#include "SaveEffects.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/Chanbase.h"
#include "chanbase/ChanbaseFormat.h"

namespace {

using Json = nlohmann::ordered_json;

std::string g_text;

// The used records as the page last read them, through the exports.
chanbase_cli::Database g_db;
int32_t g_layout[6];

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
}

const char* Out(const Json& doc) {
  Scrub(g_text);
  // Names may hold any byte; the page gets them replaced, never a throw.
  g_text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
  return g_text.c_str();
}

Json Strings(const std::vector<std::string>& lines) {
  Json out = Json::array();
  for (const std::string& l : lines) out.push_back(l);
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

 private:
  std::ostringstream outText_, errText_;
  std::streambuf* out_;
  std::streambuf* err_;
};

// Every field of a record as the public header declares it, in order:
// name, offset, size. The page decodes records and labels their bytes by
// these alone.
#define CHANBASE_FIELD(Record, field) \
  Json::array({#field, offsetof(Record, field), sizeof(Record::field)})

Json SatFields() {
  return Json::array({CHANBASE_FIELD(SatNodeParam, Opaque0),
                      CHANBASE_FIELD(SatNodeParam, Used),
                      CHANBASE_FIELD(SatNodeParam, NodeID),
                      CHANBASE_FIELD(SatNodeParam, Spare86)});
}
Json TPFields() {
  return Json::array({CHANBASE_FIELD(TPNodeParam, Opaque0),
                      CHANBASE_FIELD(TPNodeParam, SatNodeID),
                      CHANBASE_FIELD(TPNodeParam, Opaque24),
                      CHANBASE_FIELD(TPNodeParam, Used),
                      CHANBASE_FIELD(TPNodeParam, Spare37),
                      CHANBASE_FIELD(TPNodeParam, NodeID)});
}
Json ProgFields() {
  return Json::array({CHANBASE_FIELD(ProgNodeParam, Name),
                      CHANBASE_FIELD(ProgNodeParam, ProgNumber),
                      CHANBASE_FIELD(ProgNodeParam, Opaque66),
                      CHANBASE_FIELD(ProgNodeParam, SatNodeID),
                      CHANBASE_FIELD(ProgNodeParam, Opaque71),
                      CHANBASE_FIELD(ProgNodeParam, TPNodeID),
                      CHANBASE_FIELD(ProgNodeParam, Opaque74),
                      CHANBASE_FIELD(ProgNodeParam, ServiceType),
                      CHANBASE_FIELD(ProgNodeParam, ProgFlags),
                      CHANBASE_FIELD(ProgNodeParam, Opaque82),
                      CHANBASE_FIELD(ProgNodeParam, Used),
                      CHANBASE_FIELD(ProgNodeParam, Spare165),
                      CHANBASE_FIELD(ProgNodeParam, NodeID)});
}
#undef CHANBASE_FIELD

// 1,234,567: the page's sentences give file lengths as people read them,
// in their language's digit groups.
std::string Grouped(int64_t n) {
  // TRANSLATORS: what separates groups of three digits in 1,234,567 (a
  // point in German, a no-break space in French).
  const std::string separator = chanbase_i18n::TrC("digit groups", ",");
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), separator);
  return (n < 0 ? "-" : "") + digits;
}

std::string Bytes(int64_t n) {
  return chanbase_i18n::TrN("{count} byte", "{count} bytes",
                            static_cast<unsigned long>(n < 0 ? -n : n),
                            {{"count", Grouped(n)}});
}

// Whether every byte of the file at path is zero: a blank image (a dump of
// an erased flash, a file made with dd) is empty, not damaged.
bool AllZero(const char* path) {
  std::ifstream in(path, std::ios::binary);
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i)
      if (buffer[i] != 0) return false;
  }
  return true;
}

// What a refused file is, in one sentence a person reads: "not a channel
// database: ..." or "damaged: ...". Only a file of the right shape whose
// checksum fails is called damaged.
std::string Verdict(const char* path, const chanbase_cli::FileFacts& f) {
  // Saved files are the regions, their header and at most two trailer
  // bytes; a few more may follow in files other programs wrote. Ten times
  // that is no channel database at all.
  const int64_t saved = CHANBASE_MIN_FILE_LENGTH + 2;
  if (f.fileLength < CHANBASE_MIN_FILE_LENGTH)
    return chanbase_i18n::Tr(
        "not a channel database: it is {length} long; a channel database is "
        "at least {min}",
        {{"length", Bytes(f.fileLength)},
         {"min", Bytes(CHANBASE_MIN_FILE_LENGTH)}});
  if (AllZero(path))
    return chanbase_i18n::Tr(
        "not a channel database: all its {length} are zero, as in a blank or "
        "erased file",
        {{"length", Bytes(f.fileLength)}});
  if (f.fileLength > 10 * saved)
    return chanbase_i18n::Tr(
        "not a channel database: it is {length} long, far more than the "
        "{saved} of a channel database",
        {{"length", Bytes(f.fileLength)}, {"saved", Bytes(saved)}});
  if (!f.payloadInside)
    return chanbase_i18n::Tr(
        "not a channel database: its header gives a length beyond the file's "
        "end");
  if (!f.ChecksumMatches())
    return chanbase_i18n::Tr(
        "damaged: its checksum does not match its contents");
  return chanbase_i18n::Tr("it cannot be read");
}

// The page's setting, in the C face's one numbering (ChanbaseTool.h); the
// page offers Auto, UTF-8 and Latin-1, and takes Auto for anything else.
chanbase_cli::NameEncoding EncodingOf(int32_t setting) {
  chanbase_cli::NameEncoding e = chanbase_cli::NameEncoding::kAuto;
  chanbase_cli::NameEncodingOfCode(setting, &e);
  return e;
}

}  // namespace

extern "C" {

// The records' sizes and every field's offset and size, from the public
// header itself.
const char* ChanbaseWebLayout() {
  return Out(
      Json{{"nameSize", CHANBASE_PROG_NAME_SIZE},
           {"serviceTypes",
            {{"tv", CHANBASE_SERVICE_TV}, {"radio", CHANBASE_SERVICE_RADIO}}},
           {"sat",
            {{"size", sizeof(SatNodeParam)},
             {"slot", CHANBASE_SAT_SLOT_SIZE},
             {"fields", SatFields()}}},
           {"tp",
            {{"size", sizeof(TPNodeParam)},
             {"slot", CHANBASE_TP_SLOT_SIZE},
             {"fields", TPFields()}}},
           {"prog",
            {{"size", sizeof(ProgNodeParam)},
             {"slot", CHANBASE_PROG_SLOT_SIZE},
             {"fields", ProgFields()}}}});
}

// What the tool reads from the file at path beside the library (`chanbase
// info`'s header lines).
const char* ChanbaseWebFacts(const char* path) {
  chanbase_cli::FileFacts f;
  std::string error;
  if (!chanbase_cli::ReadFileFacts(path, &f, &error)) return Out(Json::object());
  return Out(Json{
      {"length", f.fileLength},
      {"payloadLength", f.payloadLength},
      {"storedChecksum", f.storedChecksum},
      {"computedChecksum", f.computedChecksum},
      {"checksumMatches", f.ChecksumMatches()},
      {"trailer", chanbase_cli::Hex(f.trailer.data(), f.trailer.size())},
      {"bytesBehindTrailer", f.bytesBehindTrailer},
      {"longLayout", f.longLayout}});
}

// What the next save does to the records ChanbaseWebRecords read last: the
// counts, where each program (by visible index) stands in the file written
// (-1: not written), and each program it does not write with the reason.
const char* ChanbaseWebSaveEffects() {
  const chanbase_cli::Database& db = g_db;
  const chanbase_cli::SaveEffects e = chanbase_cli::EffectsOfSave(db);
  Json notSaved = Json::array();
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const ProgNodeParam& p = db.progs()[i];
    const std::string why = chanbase_cli::WhyDropped(db, p);
    if (!why.empty())
      notSaved.push_back({{"index", i}, {"dropped", why}});
    else if (!chanbase_cli::SaveWritesType(p.ServiceType))
      notSaved.push_back({{"index", i}, {"type", p.ServiceType}});
  }
  return Out(Json{{"tpsDropped", e.tpsDropped},
                  {"progsDropped", e.progsDropped},
                  {"progsLeftOut", e.progsLeftOut},
                  {"saved", chanbase_cli::SavedIndexes(db)},
                  {"notSaved", notSaved}});
}

// Why a load refused the file at path: what the file is, in a sentence,
// then the library's reason and what the file breaks, for the details.
const char* ChanbaseWebRefusal(const char* path, int32_t result) {
  chanbase_cli::FileFacts facts;
  std::string error;
  std::vector<std::string> details = {chanbase_cli::ExplainLoad(result)};
  std::string sentence = chanbase_i18n::Tr("it cannot be read");
  if (chanbase_cli::ReadFileFacts(path, &facts, &error)) {
    sentence = Verdict(path, facts);
    for (std::string& p : chanbase_cli::FileProblems(facts))
      details.push_back(std::move(p));
  } else {
    details.push_back(error);
  }
  return Out(Json{{"sentence", sentence}, {"details", Strings(details)}});
}

// Reads the used records of the three lists by visible index, as the tool
// does, and tells where they lie: six numbers, the counts of satellites,
// transponders and programs, then the addresses of their arrays of whole
// records. They stay until the next call.
const int32_t* ChanbaseWebRecords() {
  ScrubRecords();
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
// a person reads them under the encoding setting, in the page's form
// (Reading.h: under Auto without the table's selector, which a receiver
// hides), each as ChanbaseToolNameAsRead gives it: a string, or its text
// and its marks in turn.
const char* ChanbaseWebNames(int32_t encoding) {
  Json out = Json::array();
  for (const ProgNodeParam& p : g_db.progs()) {
    std::vector<std::string> parts = chanbase_cli::ReadingParts(
        chanbase_cli::NameBytes(p), EncodingOf(encoding));
    if (parts.size() == 1)
      out.push_back(std::move(parts[0]));
    else
      out.push_back(Json(parts));
  }
  return Out(out);
}

// The visible indexes (of the records read last) of the programs whose
// names hold the query as the tool's search folds them, or, with prefix,
// whose shown names start with it (the list's type-ahead).
const char* ChanbaseWebSearch(const char* query, int32_t encoding,
                              int32_t prefix) {
  const chanbase_cli::NameEncoding e = EncodingOf(encoding);
  const std::string folded = chanbase_cli::FoldForSearch(query);
  Json out = Json::array();
  for (std::size_t i = 0; i < g_db.progs().size(); ++i) {
    const std::string bytes = chanbase_cli::NameBytes(g_db.progs()[i]);
    // A name starts where the page shows it starting: behind a hidden
    // selector.
    const bool hit =
        prefix ? chanbase_cli::FoldForSearch(chanbase_cli::ReadingText(bytes, e))
                         .rfind(folded, 0) == 0
               : chanbase_cli::NameMatchesSearch(bytes, query, e);
    if (hit) out.push_back(i);
  }
  return Out(out);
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
