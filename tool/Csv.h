// Tables as spreadsheets write and read them: fields quoted the way
// RFC 4180 quotes them, and cells kept from being taken for formulas. Text
// in, text out; no file or stream of their own, so any front end can use
// them.
#ifndef CHANBASE_CLI_CSV_H_
#define CHANBASE_CLI_CSV_H_

#include <string>
#include <vector>

namespace chanbase_cli {

// The field as it goes into a line: in double quotes, each quote doubled,
// when it holds a comma, a quote, a CR or an LF, or when always is set.
std::string CsvField(const std::string& cell, bool always = false);

// A cell that a spreadsheet would run as a formula (it starts with =, +, -,
// @, a tab or a CR) gets a ' in front, as OWASP advises against CSV
// injection, and so does one that starts with apostrophes and then such a
// character, so that no two cells read back alike; UnguardFormula takes
// exactly that ' off again.
std::string GuardFormula(const std::string& cell);
std::string UnguardFormula(const std::string& cell);

struct CsvRow {
  int line = 0;  // the line the row starts on, from 1
  std::vector<std::string> cells;
};

// What a table may hold: each cell takes memory of its own, so a table of
// commas alone would take some thirty times its size without them.
struct CsvLimits {
  std::size_t maxRows = 0;   // rows that are not empty
  std::size_t maxCells = 0;  // in one row
};

// Splits a whole table into rows of cells: fields separated by commas,
// records by CRLF or LF, quoted fields may hold both and doubled quotes. A
// UTF-8 byte order mark in front is skipped and empty lines are left out.
// False with *error (naming the line) for a quote that is never closed or
// text behind a closing quote (both the line of the opening quote), or a
// table beyond the limits.
bool ParseCsv(const std::string& text, const CsvLimits& limits,
              std::vector<CsvRow>* rows, std::string* error);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_CSV_H_
