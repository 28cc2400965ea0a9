#include "FullSample.h"

#include <cstdio>

namespace chanbase_web {

namespace {

// Readable names for the full-size sample; the bytes behind each NUL come
// from the image builder's pattern, as a receiver leaves them.
const char* const kWords[] = {"Nord",  "Alpen",  "Meridian", "Stern",
                              "Kaleido", "Ostsee", "Zeit",   "Berg",
                              "Welle", "Kompass", "Lounge",  "Horizont",
                              "Delta", "Aurora", "Polar",    "Sonne"};
const char* const kKinds[] = {"TV", "HD", "24", "Kanal", "Info", "Sport"};

}  // namespace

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


}  // namespace chanbase_web
