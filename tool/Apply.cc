// apply: a table exported from FILE and edited in a spreadsheet, back into
// FILE. The rows give the order, a changed name renames, a row left out
// deletes its program (or with --keep-missing puts it behind the others).
// Every row is checked against FILE before the first change.
#include "Apply.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "EditSteps.h"
#include "Export.h"
#include "Table.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

struct Row {
  int line;
  int index;  // visible index in FILE
  bool rename;
  std::string name;
};

// The visible index of the first program with each node ID, as
// Database::ProgIndex gives it, for every ID at once.
std::unordered_map<int64_t, int> FirstIndexes(const Database& db) {
  std::unordered_map<int64_t, int> out;
  for (std::size_t i = 0; i < db.progs().size(); ++i)
    out.emplace(db.progs()[i].NodeID, static_cast<int>(i));
  return out;
}

}  // namespace

namespace {
int ApplyRows(const EditTarget& target, const std::string& tablePath,
              const std::vector<CsvRow>& table, bool keepMissing);
}  // namespace

int RunApply(const EditTarget& target, const std::string& tablePath,
             bool keepMissing) {
  std::vector<CsvRow> table;
  const int rc = ReadTable(tablePath, &table);
  if (rc != kExitOk) return rc;
  return ApplyRows(target, tablePath, table, keepMissing);
}

int RunApplyText(const EditTarget& target, const std::string& name,
                 const std::string& text, bool keepMissing) {
  std::vector<CsvRow> table;
  const int rc = ParseTable(text, name, &table);
  if (rc != kExitOk) return rc;
  return ApplyRows(target, name, table, keepMissing);
}

namespace {

int ApplyRows(const EditTarget& target, const std::string& tablePath,
              const std::vector<CsvRow>& table, bool keepMissing) {
  if (table.empty()) {
    PrintError(
        Tr("{table}: the table is empty", {{"table", Shown(tablePath)}}));
    return kExitFailed;
  }
  const CsvRow& header = table[0];
  const int cRecord = ColumnOf(header, "record"), cId = ColumnOf(header, "id"),
            cName = ColumnOf(header, "name"),
            cBytes = ColumnOf(header, "name_bytes");
  if (cId < 0 || (cName < 0 && cBytes < 0)) {
    PrintError(
        Tr("{table}: line 1 names no id column or no name column; "
           "apply takes the table of 'chanbase export FILE --format "
           "csv'",
           {{"table", Shown(tablePath)}}));
    return kExitFailed;
  }
  // Columns that only export writes: apply changes names and the order.
  const char* const kFixed[] = {"sat", "tp", "number", "service_type",
                                "flag_bit6"};
  constexpr std::size_t kFixedCount = sizeof kFixed / sizeof kFixed[0];
  int fixedColumn[kFixedCount];
  for (std::size_t k = 0; k < kFixedCount; ++k)
    fixedColumn[k] = ColumnOf(header, kFixed[k]);

  return RunEdit(target, [&](Database& db, std::string* done) -> int {
    auto refuse = [&](int line, const std::string& why) {
      PrintError(
          Tr("{table}: line {line}: {reason}; nothing was changed",
             {{"table", Shown(tablePath)}, {"line", line}, {"reason", why}}));
      return static_cast<int>(kExitFailed);
    };
    std::vector<Row> rows;
    int staleLine = 0;  // the first row --force took from another state
    int otherLine = 0;  // the first name cell as another --encoding shows it
    NameEncoding otherEncoding = NameEncoding::kBytes;
    std::unordered_map<int32_t, int> lineOf;
    const std::unordered_map<int64_t, int> indexOf = FirstIndexes(db);
    for (std::size_t r = 1; r < table.size(); ++r) {
      const CsvRow& row = table[r];
      const std::string record = Cell(row, cRecord);
      if (cRecord >= 0 && record != "prog") {
        if (record == "sat" || record == "tp") continue;
        return refuse(row.line,
                      Tr("the record column says '{record}', none of sat, tp "
                         "and prog",
                         {{"record", Shown(record)}}));
      }
      int64_t id;
      const std::string idText = Cell(row, cId);
      if (!ParseNumber(idText, &id))
        return refuse(row.line,
                      Tr("bad program ID '{text}'", {{"text", Shown(idText)}}));
      const auto at = indexOf.find(id);
      if (at == indexOf.end())
        return refuse(row.line,
                      Tr("no program of {file} has ID {id} (apply takes the "
                         "table exported from the same file, before any other "
                         "save)",
                         {{"file", Shown(target.file)}, {"id", id}}));
      const auto seen = lineOf.find(static_cast<int32_t>(id));
      if (seen != lineOf.end())
        return refuse(row.line,
                      Tr("program {id} is repeated: line {line} has it already",
                         {{"id", id}, {"line", seen->second}}));
      lineOf[static_cast<int32_t>(id)] = row.line;
      const int found = at->second;
      const ProgNodeParam& p = db.progs()[static_cast<std::size_t>(found)];

      const std::string fixed[] = {
          std::to_string(p.SatNodeID), std::to_string(p.TPNodeID),
          std::to_string(p.ProgNumber), std::to_string(p.ServiceType),
          std::to_string((p.ProgFlags >> 6) & 1)};
      static_assert(sizeof fixed / sizeof fixed[0] == kFixedCount);
      for (std::size_t k = 0; k < kFixedCount; ++k) {
        const int c = fixedColumn[k];
        if (c < 0 || Cell(row, c) == fixed[k]) continue;
        if (target.force) {
          staleLine = staleLine ? staleLine : row.line;
          break;
        }
        const chanbase_i18n::Args args = {{"id", id},
                                          {"column", kFixed[k]},
                                          {"value", fixed[k]},
                                          {"file", Shown(target.file)},
                                          {"cell", Shown(Cell(row, c))}};
        // A front end on a held database has no --force to offer.
        return refuse(
            row.line,
            target.held != nullptr
                ? Tr("{name}: {column} is {value} in {file}, the table says "
                     "'{cell}'; apply changes only names and the order, and "
                     "takes the table of {file} as it is now",
                     {{"name", Quoted(p)},
                      {"column", kFixed[k]},
                      {"value", fixed[k]},
                      {"file", Shown(target.file)},
                      {"cell", Shown(Cell(row, c))}})
                : Tr("program {id}: {column} is {value} in {file}, the "
                     "table says '{cell}'; apply changes only names and "
                     "the order, and takes the table of FILE as it is "
                     "now, or add --force to take the table as it is",
                     args));
      }

      // A cell counts as changed when it differs from what export wrote;
      // the exact bytes win over the name for people.
      const std::string now = NameBytes(p);
      std::string fromBytes = now, fromName = now;
      // An emptied bytes cell leaves the name to the name column.
      if (cBytes >= 0 && !Cell(row, cBytes).empty() &&
          !NameFromBytesCell(Cell(row, cBytes), &fromBytes))
        return refuse(row.line, Tr("name_bytes '{cell}' is not pairs of hex "
                                   "digits",
                                   {{"cell", Shown(Cell(row, cBytes))}}));
      // A spreadsheet may drop the guard export put before a formula
      // start: the name's own text is no change either.
      if (cName >= 0 && Cell(row, cName) != CsvNameCell(now, target.encoding) &&
          Cell(row, cName) != ShowName(now, target.encoding, false)) {
        const TypedName typed =
            NameFromCsvCell(Cell(row, cName), target.encoding, now);
        if (!typed.ok())
          return refuse(row.line, Tr("program {id}: {reason}",
                                     {{"id", id}, {"reason", typed.problem}}));
        fromName = typed.bytes;
        // A spreadsheet's rename of a name shown by another --encoding back
        // to the same text converts it (the README's session does so); a
        // table applied under another setting than its export's does the
        // same to every unchanged name, so that is said.
        const NameEncoding others[] = {NameEncoding::kBytes, NameEncoding::kAuto,
                                       NameEncoding::kUtf8, NameEncoding::kLatin1};
        for (NameEncoding other : others)
          if (fromName != now && other != target.encoding &&
              Cell(row, cName) == CsvNameCell(now, other) && !otherLine) {
            otherLine = row.line;
            otherEncoding = other;
          }
      }
      // A rename changes one of the two cells; both saying the same other
      // name is the row of another program, from a table exported before a
      // save gave the node IDs to other programs.
      const bool renamedRow = cName >= 0 && cBytes >= 0 &&
                              !Cell(row, cBytes).empty() && fromBytes != now &&
                              fromName == fromBytes;
      if (renamedRow && target.force && !staleLine) staleLine = row.line;
      if (renamedRow && !target.force)
        return refuse(
            row.line,
            target.held != nullptr
                ? Tr("\"{name}\" in {file} is \"{other}\" in the table, in "
                     "both of its name cells: the table was written from "
                     "another state of {file} (a rename changes one of the "
                     "two); export it again",
                     {{"name", Shown(now)},
                      {"file", Shown(target.file)},
                      {"other", Shown(fromName)}})
                : Tr("program {id} is \"{name}\" in {file}, and name and "
                     "name_bytes both say \"{other}\": the table was "
                     "written from another state of {file} (a rename "
                     "changes one of the two); export it again, or add "
                     "--force to take the table as it is",
                     {{"id", id},
                      {"name", Shown(now)},
                      {"file", Shown(target.file)},
                      {"other", Shown(fromName)}}));
      if (fromBytes != now && fromName != now && fromBytes != fromName)
        return refuse(
            row.line,
            Tr("name \"{name}\" and name_bytes \"{bytes}\" disagree; "
               "change one of them only",
               {{"name", Shown(fromName)}, {"bytes", Shown(fromBytes)}}));
      const std::string name = fromBytes != now ? fromBytes : fromName;
      if (name != now) {
        const std::string problem = NewNameProblem(name);
        if (!problem.empty())
          return refuse(row.line, Tr("program {id}: {reason}",
                                     {{"id", id}, {"reason", problem}}));
      }
      rows.push_back({row.line, found, name != now, name});
    }
    // --force also lets -o replace OUT: a stale table it takes is said.
    if (staleLine)
      PrintError(
          Tr("note: {table}: line {line} is not of {file} as it is now, "
             "and --force takes the table as it is",
             {{"table", Shown(tablePath)},
              {"line", staleLine},
              {"file", Shown(target.file)}}));
    if (otherLine)
      PrintError(
          Tr("note: {table}: line {line}: the name as export --encoding "
             "{other} shows it, saved as other bytes by --encoding "
             "{encoding}; a table exported with --encoding is applied "
             "with the same",
             {{"table", Shown(tablePath)},
              {"line", otherLine},
              {"other", NameEncodingName(otherEncoding)},
              {"encoding", NameEncodingName(target.encoding)}}));
    if (rows.empty() && !keepMissing && !db.progs().empty())
      return refuse(header.line,
                    Tr("the table names no program, and apply would delete "
                       "them all"));

    // Every row checked: now the changes, by node ID, which they keep.
    std::size_t renamed = 0;
    std::unordered_set<int32_t> listed;
    std::vector<int32_t> order;
    for (const Row& r : rows) {
      ProgNodeParam rec = db.progs()[static_cast<std::size_t>(r.index)];
      order.push_back(rec.NodeID);
      listed.insert(rec.NodeID);
      if (!r.rename) continue;
      const int named = SetName(&rec, r.name);
      if (named != kExitOk) return named;
      ++renamed;
    }
    db.Refresh();
    std::vector<int> missing;
    for (std::size_t i = 0; i < db.progs().size(); ++i)
      if (!listed.count(db.progs()[i].NodeID))
        missing.push_back(static_cast<int>(i));
    int step;
    if (!keepMissing && !missing.empty() &&
        (step = DeletePrograms(db, missing)) != kExitOk)
      return step;
    std::vector<int> indexes;
    const std::unordered_map<int64_t, int> nowAt = FirstIndexes(db);
    for (int32_t id : order) indexes.push_back(nowAt.at(id));
    if ((step = PutInFront(db, indexes)) != kExitOk) return step;
    const chanbase_i18n::Args counts = {{"table", Shown(tablePath)},
                                        {"renamed", renamed},
                                        {"missing", missing.size()}};
    *done = keepMissing
                ? TrN("Applied {table}: {n} program in the table's order, "
                      "{renamed} renamed, {missing} not in the table kept "
                      "behind them.",
                      "Applied {table}: {n} programs in the table's order, "
                      "{renamed} renamed, {missing} not in the table kept "
                      "behind them.",
                      rows.size(), counts)
                : TrN("Applied {table}: {n} program in the table's order, "
                      "{renamed} renamed, {missing} not in the table deleted.",
                      "Applied {table}: {n} programs in the table's order, "
                      "{renamed} renamed, {missing} not in the table deleted.",
                      rows.size(), counts);
    return kExitOk;
  });
}

}  // namespace

}  // namespace chanbase_cli
