// The editor page's entry points beside the library's 14 exports. Each one
// runs the tool's own code (check's findings, export's output, the safe
// display of names, the sample) on the database the library holds or on a
// file in the module's memory file system, so the page shows what
// `chanbase` shows, from the same C++.
//
// Every function returns text that stays valid until the next call of any
// of them; the page copies it out at once.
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
#include "FileFacts.h"
#include "Text.h"
#include "chanbase/Chanbase.h"

namespace {

std::string g_text;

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

// Readable names for the full-size sample; the bytes behind each NUL come
// from the image builder's pattern, as a receiver leaves them.
const char* const kWords[] = {"Nord",  "Alpen",  "Meridian", "Stern",
                              "Kaleido", "Ostsee", "Zeit",   "Berg",
                              "Welle", "Kompass", "Lounge",  "Horizont",
                              "Delta", "Aurora", "Polar",    "Sonne"};
const char* const kKinds[] = {"TV", "HD", "24", "Kanal", "Info", "Sport"};

chanbase_image::DbImage FullSample() {
  constexpr int kSats = 200, kTPs = 3000, kProgs = 4000;
  chanbase_image::DbImage image;
  for (int s = 0; s < kSats; ++s)
    image.SetSat(s, chanbase_image::MakeSat(static_cast<uint8_t>(s)));
  for (int t = 0; t < kTPs; ++t)
    image.SetTP(t, chanbase_image::MakeTP(static_cast<uint8_t>(t % kSats),
                                         static_cast<uint8_t>(t)));
  // Service type 1 first, then 2, as a save writes them.
  const int kRadioFrom = kProgs - kProgs / 4;
  uint32_t mix = 12345;
  for (int p = 0; p < kProgs; ++p) {
    mix = mix * 1103515245u + 12345u;
    const int tp = static_cast<int>((mix >> 8) % kTPs);
    const bool radio = p >= kRadioFrom;
    char name[64];
    std::snprintf(name, sizeof name, "%s %s %d",
                  kWords[(mix >> 4) % 16],
                  radio ? "Radio" : kKinds[(mix >> 20) % 6], p % 97 + 1);
    ProgNodeParam r = chanbase_image::MakeProg(
        name, static_cast<uint8_t>(tp % kSats), static_cast<uint16_t>(tp),
        radio ? 2 : 1, static_cast<uint16_t>(p), static_cast<uint8_t>(p));
    r.ProgFlags = static_cast<uint8_t>((r.ProgFlags & ~0x40) |
                                       (((mix >> 28) & 1) << 6));
    image.SetProg(p, r);
  }
  image.SetTrailer({0x01, 0x00});
  return image;
}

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
  int tps = 0, progs = 0, leftOut = 0;
  for (const TPNodeParam& t : db.tps())
    tps += !chanbase_cli::WhyDropped(db, t).empty();
  for (const ProgNodeParam& p : db.progs()) {
    if (!chanbase_cli::WhyDropped(db, p).empty())
      ++progs;
    else if (p.ServiceType != 1 && p.ServiceType != 2)
      ++leftOut;
  }
  return Out(std::to_string(tps) + " " + std::to_string(progs) + " " +
             std::to_string(leftOut));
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

// The names of the used programs, by visible index, as the tool shows
// them: one a line (an escaped name holds no line break).
const char* ChanbaseWebNames() {
  chanbase_cli::Database db;
  db.Refresh();
  std::string out;
  out.reserve(db.progs().size() * 16);
  for (const ProgNodeParam& p : db.progs()) {
    out += chanbase_cli::ProgName(p);
    out += '\n';
  }
  return Out(std::move(out));
}

// For each used program, by visible index, '1' when the library's lookups
// by its node ID reach it alone, '0' when they reach another record: the
// edits the tool refuses on such a program, the page refuses too.
const char* ChanbaseWebAddressable() {
  chanbase_cli::Database db;
  db.Refresh();
  std::string out(db.progs().size(), '1');
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!db.Addressable(static_cast<int>(i))) out[i] = '0';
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
  return chanbase_image::WriteFile(path, FullSample().Bytes()) ? 0 : 1;
}

}  // extern "C"
