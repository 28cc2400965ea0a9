// A table a user hands the tool (apply's edited export, reorder's order):
// the file read whole and parsed as CSV, its columns found by name.
#ifndef CHANBASE_CLI_TABLE_H_
#define CHANBASE_CLI_TABLE_H_

#include <string>
#include <vector>

#include "Csv.h"

namespace chanbase_cli {

// Reads and parses the CSV file at path: kExitOk, or the exit status after
// the reason (naming the file, and the line for bad CSV) was printed. A file
// larger than any table of a channel list is refused unread.
int ReadTable(const std::string& path, std::vector<CsvRow>* rows);

// The index of the header's cell that says name, or -1.
int ColumnOf(const CsvRow& header, const char* name);

// The row's cell in that column; empty for a column the row does not reach
// or the -1 of a column not there.
std::string Cell(const CsvRow& row, int column);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_TABLE_H_
