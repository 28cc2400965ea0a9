/*
 * Builds database images in memory and writes them to disk for tests to load. The larger image
 * starts as a copy of the smaller, so a change to the first six programs reaches both. A path from
 * WriteImage is good only while its TempDir lives. Failed setup aborts the process, so callers get
 * no error to check.
 */
#include "Fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace chanbase_test {

DbImage SmallDatabase() {
  DbImage db;
  for (int s = 0; s < 3; ++s) db.SetSat(s, MakeSat(static_cast<uint8_t>(10 + s)));
  // Indexed by transponder; each program below must name the same satellite as its transponder, as
  // "Four" does with tp 2 and tpSat[2] = 1.
  const uint8_t tpSat[] = {0, 0, 1, 2};
  for (int t = 0; t < 4; ++t)
    db.SetTP(t, MakeTP(tpSat[t], static_cast<uint8_t>(20 + t)));
  struct P {
    const char* name;
    uint8_t sat;
    uint16_t tp;
    uint8_t kind;
  };
  const P progs[] = {{"One", 0, 0, 1},  {"Two", 0, 1, 2},  {"Three", 0, 1, 1},
                     {"Four", 1, 2, 1}, {"Five", 2, 3, 2}, {"Six", 2, 3, 1}};
  for (int i = 0; i < 6; ++i) {
    const P& p = progs[i];
    db.SetProg(i, MakeProg(p.name, p.sat, p.tp, p.kind,
                           static_cast<uint16_t>(i),
                           static_cast<uint8_t>(30 + i)));
  }
  return db;
}

DbImage TwelveDatabase() {
  DbImage image = SmallDatabase();
  // Indexed by slot less 6: slot 6 takes kind 1, slot 11 kind 2.
  const uint8_t kinds[] = {1, 2, 1, 2, 1, 2};
  for (int i = 6; i < 12; ++i)
    image.SetProg(i, MakeProg(("P" + std::to_string(i)).c_str(), 0, 0,
                              kinds[i - 6], static_cast<uint16_t>(i),
                              static_cast<uint8_t>(30 + i)));
  return image;
}

TempDir::TempDir() {
  std::error_code ec;
  const auto base = std::filesystem::temp_directory_path(ec);
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    const auto candidate =
        base / ("chanbase-test-" + std::to_string(rd()) + std::to_string(i));
    // False for a name that already exists, so the loop tries another and never adopts a directory
    // the destructor would then wipe.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
  }
  std::fprintf(stderr, "cannot create a temporary directory\n");
  std::abort();
}

TempDir::~TempDir() {
  std::error_code ec;
  // With ec a failed removal is ignored; throwing from a destructor would end the process.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A directory that cannot be opened yields an empty list.
  for (const auto& e : std::filesystem::directory_iterator(path_, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string WriteImage(const TempDir& dir, const std::string& name,
                       const DbImage& image) {
  const std::string path = dir.File(name);
  if (!WriteFile(path, image.Bytes())) std::abort();
  return path;
}

}  // namespace chanbase_test
