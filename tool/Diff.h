// What differs between the records of two databases: programs, transponders
// and satellites added, removed, moved, renamed or with other bytes changed.
// A save renumbers node IDs and rewrites references and program numbers, so
// records are matched by their bytes and those of their owners, never by
// node ID. Text only, no output of its own.
#ifndef CHANBASE_CLI_DIFF_H_
#define CHANBASE_CLI_DIFF_H_

#include <string>
#include <vector>

#include "Database.h"

namespace chanbase_cli {

// One line per difference, satellites first, then transponders, then
// programs; empty when both hold the same records in the same order.
std::vector<std::string> DiffRecords(const Database& a, const Database& b);

// The same lines, each with the program of b it names: its visible index
// there, or -1 for a line of no program of b (a satellite, a transponder,
// a program removed). before and after are the record's visible indexes in
// a and in b, -1 on the side that does not hold it, so that a line can be
// said again in other terms (ListEdits.h).
enum class DiffRecord { kSatellite, kTransponder, kProgram };
enum class DiffChange { kRemoved, kAdded, kRenamed, kChanged, kMoved };
struct DiffLine {
  std::string text;
  int program = -1;
  DiffRecord record = DiffRecord::kProgram;
  DiffChange change = DiffChange::kChanged;
  int before = -1;
  int after = -1;
};
std::vector<DiffLine> DiffLines(const Database& a, const Database& b);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_DIFF_H_
