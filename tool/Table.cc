/*
 * Turns a CSV file into rows that callers address by column name. ReadTable collects the text in
 * one of two ways, depending on the wait set beforehand, and both end in ParseTable, which
 * enforces the size, row and cell limits. A caller then looks up a column once with ColumnOf and
 * passes the index to Cell for each row.
 */
#include "Table.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "Console.h"
#include "Platform.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

namespace {
// Shared by the whole process: a wait set once applies to every later ReadTable until it is set
// again.
int g_tableWait = 0;
}  // namespace

void SetTableWait(int seconds) { g_tableWait = seconds; }

int ReadTable(const std::string& path, std::vector<CsvRow>* rows) {
  if (g_tableWait > 0) {
    std::string text, why;
    if (!platform::ReadWhole(path, kMaxTable, g_tableWait, &text, &why)) {
      PrintError(Tr("cannot read {file}: {reason}",
                    {{"file", Shown(path)}, {"reason", why}}));
      return kExitUnreadable;
    }
    return ParseTable(text, path, rows);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    PrintError(Tr("cannot read {file}: {reason}",
                  {{"file", Shown(path)}, {"reason", std::strerror(errno)}}));
    return kExitUnreadable;
  }
  std::string text;
  char buf[65536];
  // The last, short read fails but still delivers bytes, so gcount decides whether to go on. A
  // file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxTable) break;  // ParseTable says so
  }
  if (in.bad()) {
    PrintError(
        Tr("cannot read {file}: a read failed", {{"file", Shown(path)}}));
    return kExitUnreadable;
  }
  return ParseTable(text, path, rows);
}

int ParseTable(const std::string& text, const std::string& name,
               std::vector<CsvRow>* rows) {
  if (text.size() > kMaxTable) {
    PrintError(
        Tr("cannot read {file}: larger than {size} MiB, no table of a "
           "channel list",
           {{"file", Shown(name)}, {"size", kMaxTable >> 20}}));
    return kExitUnreadable;
  }
  // The export of a full list, with room for columns a spreadsheet adds.
  CsvLimits limits;
  // The leading 1 is the header row.
  limits.maxRows = 1 + CHANBASE_SAT_SLOT_COUNT + CHANBASE_TP_SLOT_COUNT +
                   CHANBASE_PROG_SLOT_COUNT;
  limits.maxCells = 256;
  std::string error;
  if (!ParseCsv(text, limits, rows, &error)) {
    PrintError(
        Tr("{table}: {reason}", {{"table", Shown(name)}, {"reason", error}}));
    return kExitFailed;
  }
  return kExitOk;
}

// The match is exact, and of two columns with the same name the first wins.
int ColumnOf(const CsvRow& header, const char* name) {
  for (std::size_t c = 0; c < header.cells.size(); ++c)
    if (header.cells[c] == name) return static_cast<int>(c);
  return -1;
}

std::string Cell(const CsvRow& row, int column) {
  return column >= 0 && static_cast<std::size_t>(column) < row.cells.size()
             ? row.cells[static_cast<std::size_t>(column)]
             : std::string();
}

}  // namespace chanbase_cli
