/*
 * Writes single CSV cells and reads whole tables back, with a reversible apostrophe guard for
 * cells that look like formulas. Quoting and guarding are separate steps: CsvField does not guard
 * and ParseCsv does not unguard, so a caller applies GuardFormula before the one and
 * UnguardFormula after the other. Nothing is shared between calls.
 */
#include "Csv.h"

#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

// A cell a"b comes out as "a""b", while plain text is returned unchanged unless always is set.
std::string CsvField(const std::string& cell, bool always) {
  if (!always && cell.find_first_of(",\"\r\n") == std::string::npos)
    return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

namespace {

bool StartsFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' ||
         c == '\r';
}

// Whether the cell is at least `apostrophes` of ', then a formula start.
bool LooksGuarded(const std::string& cell, std::size_t apostrophes) {
  // The position of the first other character is also the number of leading apostrophes. Cells
  // that are empty or hold nothing but apostrophes give npos and are never guarded.
  const std::size_t lead = cell.find_first_not_of('\'');
  return lead != std::string::npos && lead >= apostrophes &&
         StartsFormula(cell[lead]);
}

}  // namespace

// The guard goes before every run of apostrophes that ends in a formula
// start, not only before the formula start itself: "'=x" exports as "''=x",
// so that it never reads back as "=x".
std::string GuardFormula(const std::string& cell) {
  return LooksGuarded(cell, 0) ? "'" + cell : cell;
}

// Needs at least one apostrophe before the formula start: "'=x" becomes "=x", while "=x" and
// "'abc" stay as they are.
std::string UnguardFormula(const std::string& cell) {
  return LooksGuarded(cell, 1) ? cell.substr(1) : cell;
}

// Rows are appended to *rows, and those already there count towards maxRows. On failure the rows
// finished before the error remain.
bool ParseCsv(const std::string& text, const CsvLimits& limits,
              std::vector<CsvRow>* rows, std::string* error) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  int line = 1;
  while (i < n) {
    CsvRow row;
    row.line = line;
    bool endOfRecord = false;
    while (!endOfRecord) {
      std::string cell;
      if (i < n && text[i] == '"') {
        const int opened = line;
        ++i;
        for (;;) {
          if (i >= n) {
            *error = Tr("line {line}: a quoted field is never closed",
                        {{"line", opened}});
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              cell += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // Line breaks inside quotes count too, so later errors name the true line of the file.
          if (text[i] == '\n') ++line;
          cell += text[i++];
        }
        if (i < n && text[i] != ',' && text[i] != '\n' &&
            !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') &&
            !(text[i] == '\r' && i + 1 == n)) {
          *error = Tr("line {line}: text behind the closing quote of a field",
                      {{"line", opened}});
          return false;
        }
      } else {
        // A CR ends the field only before an LF or at the very end of the text; elsewhere it is
        // part of the cell.
        while (i < n && text[i] != ',' && text[i] != '\n' &&
               !(text[i] == '\r' && (i + 1 == n || text[i + 1] == '\n')))
          cell += text[i++];
      }
      // Tested before the cell is added, so a row of exactly maxCells passes.
      if (row.cells.size() == limits.maxCells) {
        *error = Tr("line {line}: more than {max} cells in one row",
                    {{"line", row.line}, {"max", limits.maxCells}});
        return false;
      }
      row.cells.push_back(std::move(cell));
      if (i < n && text[i] == ',') {
        ++i;
        // Goes round again even at the end of the text, so "a," yields two cells, the second
        // empty.
        continue;
      }
      if (i < n && text[i] == '\r') ++i;
      if (i < n && text[i] == '\n') ++i;
      ++line;
      endOfRecord = true;
    }
    // A line holding only "" is skipped as well. Skipped lines do not count towards maxRows.
    if (row.cells.size() == 1 && row.cells[0].empty()) continue;
    if (rows->size() == limits.maxRows) {
      *error = Tr("line {line}: more than {max} rows",
                  {{"line", row.line}, {"max", limits.maxRows}});
      return false;
    }
    rows->push_back(std::move(row));
  }
  return true;
}

}  // namespace chanbase_cli
