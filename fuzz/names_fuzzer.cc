// The rules for names and tables on hostile bytes: a name shown by any
// setting types back to its bytes and reaches a terminal unchanged, typed
// text of any bytes is read or refused without harm, a quoted text stays
// short, the formula guard comes off exactly, and CSV of any bytes parses
// within its limits. Input: a byte choosing the setting, then the bytes.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Csv.h"
#include "DbImage.h"
#include "Names.h"

namespace {

using chanbase_cli::NameEncoding;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "names: %s\n", what.c_str());
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Finding(what);
}

bool HasRawControl(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
  return false;
}

std::vector<std::vector<uint8_t>> Seeds() {
  const char* const texts[] = {
      "\x00" "Das Erste",         "\x01\x05" "Ba\xfe",
      "\x01\x11\xd8\x3d\xde\x04\x04\x1f", "\x01M\xc8unchen \xcfSkoda",
      "\x02" "Caf\xc3\xa9 \xe2\x80\xae",  "\x03" "Caf\xe9 \xff",
      "\x01\\x05Ba\xc5\x9f",        "\x02'=x,\"a\"\"b\"\r\nc,d\n"};
  std::vector<std::vector<uint8_t>> out;
  for (const char* t : texts) {
    // The setting's byte may be zero: the length is the literal's.
    std::string s(t, t[0] == 0 ? 1 + std::string(t + 1).size()
                               : std::string(t).size());
    out.emplace_back(s.begin(), s.end());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("CHANBASE_FUZZ_WRITE_SEEDS");
  if (dir == nullptr) return 0;
  mkdir(dir, 0777);
  const std::vector<std::vector<uint8_t>> seeds = Seeds();
  for (std::size_t i = 0; i < seeds.size(); ++i)
    if (!chanbase_image::WriteFile(
            std::string(dir) + "/seed-" + std::to_string(i), seeds[i])) {
      std::fprintf(stderr, "cannot write the seeds to %s\n", dir);
      std::exit(1);
    }
  std::printf("%zu seeds in %s\n", seeds.size(), dir);
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const NameEncoding kSettings[] = {
      NameEncoding::kBytes, NameEncoding::kAuto, NameEncoding::kUtf8,
      NameEncoding::kLatin1};
  const NameEncoding e = kSettings[data[0] & 3];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The bytes as a name: shown, typed back, passed to a terminal as is.
  const std::string name = bytes.substr(0, 63);
  if (!name.empty() && name.find('\0') == std::string::npos) {
    const std::string shown = chanbase_cli::ShowName(name, e);
    Check(!HasRawControl(shown), "a shown name holds a raw control byte");
    Check(chanbase_cli::TerminalSafe(shown) == shown,
          "a shown name changes on its way to the terminal");
    const chanbase_cli::TypedName back =
        chanbase_cli::ParseTypedName(shown, e, name);
    Check(back.ok() && back.bytes == name,
          "a shown name does not type back to its bytes");
  }

  // The bytes as typed text: read or refused, never longer than a bound.
  const chanbase_cli::TypedName typed =
      chanbase_cli::ParseTypedName(bytes, e, name);
  Check(!typed.ok() || !typed.bytes.empty(),
        "an accepted name is empty");
  Check(typed.problem.size() < chanbase_cli::kMaxQuoted * 4 + 512,
        "a refusal quotes too much");
  Check(!HasRawControl(chanbase_cli::TerminalSafe(typed.problem)),
        "a refusal reaches the terminal with a control byte");

  // The formula guard comes off exactly.
  Check(chanbase_cli::UnguardFormula(chanbase_cli::GuardFormula(bytes)) == bytes,
        "the formula guard does not come off as it went on");

  // CSV of any bytes, within small limits.
  chanbase_cli::CsvLimits limits;
  limits.maxRows = 64;
  limits.maxCells = 16;
  std::vector<chanbase_cli::CsvRow> rows;
  std::string error;
  if (chanbase_cli::ParseCsv(bytes, limits, &rows, &error)) {
    Check(rows.size() <= limits.maxRows, "more rows than the limit");
    for (const chanbase_cli::CsvRow& r : rows)
      Check(r.cells.size() <= limits.maxCells, "more cells than the limit");
  }
  return 0;
}
