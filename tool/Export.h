// The exports of a loaded database as text: JSON with every record's file
// bytes, and the CSV table that a spreadsheet opens and saves back for
// 'chanbase apply'. They print nothing themselves, so any front end can use
// them.
#ifndef CHANBASE_CLI_EXPORT_H_
#define CHANBASE_CLI_EXPORT_H_

#include <string>

#include "Database.h"
#include "FileFacts.h"
#include "Names.h"

namespace chanbase_cli {

// Names are shown by the encoding setting (Names.h).
std::string ExportJson(const FileFacts& facts, const Database& db,
                       NameEncoding encoding = NameEncoding::kBytes);

// One row per used record, satellites, transponders, then programs, each
// by visible index; the columns of CsvHeader, those a kind lacks empty.
std::string ExportCsv(const Database& db,
                      NameEncoding encoding = NameEncoding::kBytes);

// The table's first line, without its LF.
extern const char kCsvHeader[];

// A program's two name cells as the table holds them, before CSV quoting:
// the name for people (shown by the setting, a double quote as itself,
// guarded against formulas) and its exact bytes (two hex digits each,
// separated by spaces, so no spreadsheet takes them for a number).
std::string CsvNameCell(const std::string& nameBytes,
                        NameEncoding encoding = NameEncoding::kBytes);
std::string CsvBytesCell(const std::string& nameBytes);

// Back from the cells to bytes: the name cell by the grammar of typed
// names (ReadTypedText; like: the name the row had); false when the bytes
// cell is not pairs of hex digits.
TypedName NameFromCsvCell(const std::string& cell, NameEncoding encoding,
                          const std::string& like = std::string());
bool NameFromBytesCell(const std::string& cell, std::string* bytes);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_EXPORT_H_
