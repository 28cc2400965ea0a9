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
// The same of a table's text that the caller read itself; name stands for
// it in the messages, as the path does for a file.
int ParseTable(const std::string& text, const std::string& name,
               std::vector<CsvRow>* rows);

// While above 0, a table that is no regular file (a pipe) keeps ReadTable
// waiting for more data at most this many seconds at a time: the tool's C
// API sets it, whose caller has no person watching the wait. 0, the
// tool's, waits as long as the pipe takes.
void SetTableWait(int seconds);

// The largest table read, far above the table of a full database, far
// below trouble.
constexpr std::size_t kMaxTable = 64u << 20;

// The index of the header's cell that says name, or -1.
int ColumnOf(const CsvRow& header, const char* name);

// The row's cell in that column; empty for a column the row does not reach
// or the -1 of a column not there.
std::string Cell(const CsvRow& row, int column);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_TABLE_H_
