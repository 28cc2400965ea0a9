// chanbase sample: a small synthetic database to try the tool on. Every
// record is made up here; bytes the library does not interpret are zero.
#include "Sample.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "DbImage.h"
#include "Text.h"
#include "Translate.h"
#include "session/PrivateDirectory.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

namespace {

struct SampleProg {
  const char* name;
  uint8_t sat;
  uint16_t tp;
  uint8_t type;
  bool bit6;
};

// Service type 1 first, then 2, as a save writes them; the names are out of
// order so that a sort by name shows.
const SampleProg kProgs[] = {
    {"Nordlicht TV", 0, 0, 1, false},  {"Alpenblick HD", 0, 1, 1, false},
    {"Meridian 24", 0, 1, 1, false},   {"Sternstunde", 1, 2, 1, true},
    {"Kaleidoskop", 1, 2, 1, false},   {"Ostsee Kanal", 2, 4, 1, false},
    {"Zeitreise TV", 2, 4, 1, true},   {"Bergblick", 1, 3, 1, false},
    {"Radio Kompass", 0, 0, 2, false}, {"Welle Nord", 0, 1, 2, false},
    {"Caf\xe9 Musik", 1, 3, 2, false}, {"Jazz Lounge Radio", 2, 4, 2, false},
};
const uint8_t kTPSat[] = {0, 0, 1, 1, 2};
constexpr int kSats = 3;

chanbase_image::DbImage BuildSample() {
  chanbase_image::DbImage image;
  for (int s = 0; s < kSats; ++s) image.SetSat(s, SatNodeParam{});
  for (int t = 0; t < static_cast<int>(sizeof kTPSat); ++t) {
    TPNodeParam tp{};
    tp.SatNodeID = kTPSat[t];
    image.SetTP(t, tp);
  }
  int slot = 0;
  for (const SampleProg& s : kProgs) {
    ProgNodeParam p{};
    std::strncpy(p.Name, s.name, sizeof p.Name - 1);
    p.ProgNumber = static_cast<uint16_t>(slot);
    p.SatNodeID = s.sat;
    p.TPNodeID = s.tp;
    p.ServiceType = s.type;
    p.ProgFlags = s.bit6 ? 0x40 : 0;
    image.SetProg(slot++, p);
  }
  image.SetTrailer({0x01, 0x00});  // the long program layout
  return image;
}

}  // namespace

int RunSample(const std::string& out, bool force) {
  std::error_code ec;
  // A link counts as a file even when it leads nowhere, as for -o.
  if (std::filesystem::exists(std::filesystem::symlink_status(out, ec)) &&
      !force) {
    PrintError(
        Tr("{file} exists; add --force to replace it", {{"file", Shown(out)}}));
    return kExitFailed;
  }
  // The sample reaches out through the library's own save, as every edit
  // does: created exclusively beside out, synced, then renamed over it. The
  // library saves only what it has loaded, so the sample's bytes go first
  // to a directory of this process's own, where nobody else can plant a
  // link, and are loaded from there.
  std::string reason;
  const std::filesystem::path scratch = PrivateDirectory(&reason);
  if (scratch.empty()) {
    PrintError(Tr("cannot write {file}: {reason}",
                  {{"file", Shown(out)}, {"reason", reason}}));
    return kExitFailed;
  }
  const std::string image = (scratch / "sample.db").string();
  const bool written = chanbase_image::WriteFile(image, BuildSample().Bytes());
  const int32_t loaded =
      written ? LoadDBFromFile(image.c_str()) : RESULT_OPEN_FAILED;
  std::filesystem::remove_all(scratch, ec);
  if (!written || loaded != RESULT_OK) {
    PrintError(
        Tr("cannot write {file}: the sample cannot be written to a "
           "temporary file in {dir}",
           {{"file", Shown(out)},
            {"dir", Shown(scratch.parent_path().string())}}));
    return kExitFailed;
  }
  const int32_t result = SaveDBToFile(out.c_str());
  if (result != RESULT_OK) {
    PrintError(Tr("cannot write {file}: {reason}",
                  {{"file", Shown(out)}, {"reason", ExplainSave(result)}}));
    return kExitFailed;
  }
  std::cout << Tr("wrote {file}: a synthetic database of {sats} satellites, "
                  "{tps} transponders and {progs} programs",
                  {{"file", Shown(out)},
                   {"sats", kSats},
                   {"tps", sizeof kTPSat},
                   {"progs", sizeof kProgs / sizeof kProgs[0]}})
            << '\n';
  return kExitOk;
}

}  // namespace chanbase_cli
