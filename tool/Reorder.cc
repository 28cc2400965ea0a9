// reorder: FILE's programs in the order of a reference, after a rescan
// shuffled them. Programs match by name together with the bytes of their
// transponder and satellite (a rescan writes those again as they were, in
// other slots under other node IDs), within their service type first, then
// by name alone where the name is unique on both sides.
#include "Reorder.h"

#include <deque>
#include <map>
#include <memory>

#include "EditSteps.h"
#include "ReceiverLists.h"
#include "Export.h"
#include "Table.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

constexpr int kNone = -1;

// The name, then the transponder without its satellite reference, then
// the satellite: what a rescan repeats byte for byte. Empty for a program
// whose transponder or satellite is gone.
std::string Key(const Database& db, const ProgNodeParam& p) {
  std::string key = NameBytes(p);
  key += '\0';
  const int t = db.TPIndex(p.TPNodeID);
  const int s = db.SatIndex(p.SatNodeID);
  if (t < 0 || s < 0) return "";  // no owners to match: by name alone
  TPNodeParam tp = db.tps()[static_cast<std::size_t>(t)];
  tp.SatNodeID = 0;
  key.append(reinterpret_cast<const char*>(&tp), CHANBASE_TP_SLOT_SIZE);
  key.append(reinterpret_cast<const char*>(
                 db.sats()[static_cast<std::size_t>(s)].Opaque0),
             CHANBASE_SAT_SLOT_SIZE);
  return key;
}

struct Reference {
  std::string source;                // what the order comes from
  std::vector<std::string> names;    // name bytes, in order
  std::vector<std::string> keys;     // empty for a table: names only
  std::vector<uint8_t> keyTypes;     // the service type beside each key
  // For a database: where each program stands in its lists, as its lines
  // name it to a person.
  std::vector<ListPlace> places;
  // For the rows of an exported table: the line and the service type of
  // each entry; empty for a file or a column of names.
  std::vector<int> lines, types;
  // A table's names match FILE's as this setting shows them: under auto
  // the same text may stand for bytes of either table.
  NameEncoding encoding = NameEncoding::kBytes;
};

// Pairs the reference's entries with FILE's programs (visible indexes).
struct Matching {
  std::vector<int> toFile;      // per reference entry, or kNone
  std::vector<bool> byNameOnly;  // per reference entry
};

Matching Match(const Reference& ref, const Database& db) {
  Matching m;
  m.toFile.assign(ref.names.size(), kNone);
  m.byNameOnly.assign(ref.names.size(), false);
  std::vector<bool> taken(db.progs().size(), false);
  if (!ref.keys.empty()) {
    // A TV and a radio program may share a name and a transponder: the
    // n-th of them matches the n-th of its own service type first, then
    // what is left by the key alone.
    std::vector<std::string> keys;
    for (const ProgNodeParam& p : db.progs()) keys.push_back(Key(db, p));
    for (const bool typed : {true, false}) {
      const auto withType = [typed](const std::string& key, uint8_t type) {
        return typed ? key + static_cast<char>(type) : key;
      };
      std::map<std::string, std::deque<int>> waiting;
      for (std::size_t i = 0; i < keys.size(); ++i)
        if (!taken[i] && !keys[i].empty())
          waiting[withType(keys[i], db.progs()[i].ServiceType)].push_back(
              static_cast<int>(i));
      for (std::size_t r = 0; r < ref.keys.size(); ++r) {
        if (ref.keys[r].empty() || m.toFile[r] != kNone) continue;
        auto it = waiting.find(withType(ref.keys[r], ref.keyTypes[r]));
        if (it == waiting.end() || it->second.empty()) continue;
        m.toFile[r] = it->second.front();
        taken[static_cast<std::size_t>(it->second.front())] = true;
        it->second.pop_front();
      }
    }
    // Then by name alone, where the name is unique on both sides.
    std::map<std::string, int> inRef, inFile;
    for (const std::string& n : ref.names) ++inRef[n];
    std::map<std::string, int> fileIndex;
    for (std::size_t i = 0; i < db.progs().size(); ++i) {
      const std::string n = NameBytes(db.progs()[i]);
      ++inFile[n];
      fileIndex[n] = static_cast<int>(i);
    }
    for (std::size_t r = 0; r < ref.names.size(); ++r) {
      if (m.toFile[r] != kNone) continue;
      const std::string& n = ref.names[r];
      if (inRef[n] != 1 || inFile[n] != 1) continue;
      const int i = fileIndex[n];
      if (taken[static_cast<std::size_t>(i)]) continue;
      m.toFile[r] = i;
      m.byNameOnly[r] = true;
      taken[static_cast<std::size_t>(i)] = true;
    }
    return m;
  }
  // A table of names: the n-th time a name comes is FILE's n-th program of
  // that name.
  std::map<std::string, std::deque<int>> waiting;
  for (std::size_t i = 0; i < db.progs().size(); ++i)
    waiting[ShowName(NameBytes(db.progs()[i]), ref.encoding)].push_back(
        static_cast<int>(i));
  for (std::size_t r = 0; r < ref.names.size(); ++r) {
    auto it = waiting.find(ShowName(ref.names[r], ref.encoding));
    if (it == waiting.end() || it->second.empty()) continue;
    m.toFile[r] = it->second.front();
    m.byNameOnly[r] = true;
    it->second.pop_front();
  }
  return m;
}

int ReadOrderTable(const std::string& path, NameEncoding encoding,
                   Reference* ref) {
  std::vector<CsvRow> table;
  int rc = ReadTable(path, &table);
  if (rc != kExitOk) return rc;
  ref->source = Shown(path);
  ref->encoding = encoding;
  if (table.empty()) return kExitOk;
  const CsvRow& header = table[0];
  const int cRecord = ColumnOf(header, "record"),
            cName = ColumnOf(header, "name"),
            cBytes = ColumnOf(header, "name_bytes"),
            cType = ColumnOf(header, "service_type");
  const bool oneColumn = cName < 0 && cBytes < 0;
  const auto refuse = [&path](int line, const std::string& reason) {
    PrintError(Tr("{table}: line {line}: {reason}",
                  {{"table", Shown(path)}, {"line", line}, {"reason", reason}}));
    return kExitFailed;
  };
  for (std::size_t r = oneColumn ? 0 : 1; r < table.size(); ++r) {
    const CsvRow& row = table[r];
    if (oneColumn) {
      if (row.cells.size() != 1) {
        PrintError(TrN(
            "{table}: line {line} holds {n} cell; --order takes "
            "the CSV export of a file or one column of names",
            "{table}: line {line} holds {n} cells; --order takes "
            "the CSV export of a file or one column of names",
            row.cells.size(), {{"table", Shown(path)}, {"line", row.line}}));
        return kExitFailed;
      }
      const TypedName name = NameFromCsvCell(row.cells[0], encoding);
      if (!name.ok()) return refuse(row.line, name.problem);
      ref->names.push_back(name.bytes);
      continue;
    }
    auto cell = [&](int c) { return Cell(row, c); };
    if (cRecord >= 0 && cell(cRecord) != "prog") continue;
    std::string name;
    if (cBytes >= 0 && !cell(cBytes).empty()) {
      if (!NameFromBytesCell(cell(cBytes), &name)) {
        PrintError(
            Tr("{table}: line {line}: name_bytes is not pairs of hex "
               "digits",
               {{"table", Shown(path)}, {"line", row.line}}));
        return kExitFailed;
      }
    } else {
      const TypedName typed = NameFromCsvCell(cell(cName), encoding);
      if (!typed.ok()) return refuse(row.line, typed.problem);
      name = typed.bytes;
    }
    ref->names.push_back(name);
    int64_t type = -1;
    if (cType >= 0 && !ParseNumber(cell(cType), &type)) type = -1;
    ref->lines.push_back(row.line);
    ref->types.push_back(static_cast<int>(type));
  }
  return kExitOk;
}

std::string QuotedName(const std::string& bytes) {
  return "\"" + QuoteText(bytes) + "\"";
}

// Puts FILE's programs in the reference's order; byLike: a database's
// programs, matched also by their owners, not a table of names.
int Reorder(const EditTarget& target, const Reference& ref, bool byLike,
            OrderReport* report = nullptr);

}  // namespace

int RunReorder(const EditTarget& target, const std::string& like,
               const std::string& order) {
  if (like.empty() == order.empty()) {
    PrintError(Tr("give exactly one of --like and --order"));
    return kExitUnreadable;
  }
  if (!like.empty()) {
    // The library holds one database: REF's records are copied out before
    // FILE is loaded.
    FileFacts facts;
    Database db;
    const int rc = OpenDatabase(like, &facts, &db);
    if (rc != kExitOk) return rc;
    return RunReorderLike(target, db, Shown(like));
  }
  Reference ref;
  const int rc = ReadOrderTable(order, target.encoding, &ref);
  if (rc != kExitOk) return rc;
  return Reorder(target, ref, false);
}

int RunReorderLike(const EditTarget& target, const Database& db,
                   const std::string& source, OrderReport* report) {
  Reference ref;
  ref.source = source;
  for (const ProgNodeParam& p : db.progs()) {
    ref.names.push_back(NameBytes(p));
    ref.keys.push_back(Key(db, p));
    ref.keyTypes.push_back(p.ServiceType);
  }
  ref.places = ListPlaces(db);
  return Reorder(target, ref, true, report);
}

namespace {

int Reorder(const EditTarget& target, const Reference& ref, bool byLike,
            OrderReport* report) {
  if (ref.names.empty()) {
    PrintError(Tr("{source} holds no programs to take an order from",
                  {{"source", ref.source}}));
    return kExitFailed;
  }

  return RunEdit(target, [&](Database& db, std::string* done) -> int {
    const Matching m = Match(ref, db);
    // A row matched by its name to a program of another kind is the row of
    // another program: the table comes from another state of FILE, one in
    // which the programs of that name stood in another order.
    for (std::size_t r = 0; r < ref.types.size(); ++r) {
      if (m.toFile[r] == kNone || ref.types[r] < 0) continue;
      const ProgNodeParam& p =
          db.progs()[static_cast<std::size_t>(m.toFile[r])];
      if (p.ServiceType == ref.types[r]) continue;
      // --force also lets -o replace OUT: a stale table it takes is said.
      if (target.force) {
        PrintError(
            Tr("note: {table}: line {line} is not of {file} as it is "
               "now, and --force takes the table as it is",
               {{"table", ref.source},
                {"line", ref.lines[r]},
                {"file", Shown(target.file)}}));
        break;
      }
      const chanbase_i18n::Args args = {{"table", ref.source},
                                        {"line", ref.lines[r]},
                                        {"name", QuotedName(ref.names[r])},
                                        {"id", p.NodeID},
                                        {"file", Shown(target.file)},
                                        {"type", p.ServiceType},
                                        {"tableType", ref.types[r]}};
      // A front end on a held database has no --force to offer.
      PrintError(
          target.held != nullptr
              ? Tr("{table}: line {line}: {name} is matched with program "
                   "{id} of {file}, of service type {type}, the table says "
                   "{tableType}: the table was written from another state "
                   "of {file}; export it again; nothing was changed",
                   args)
              : Tr("{table}: line {line}: {name} is matched with program "
                   "{id} of {file}, of service type {type}, the table says "
                   "{tableType}: the table was written from another state "
                   "of {file}; export it again, or add --force to take the "
                   "table as it is; nothing was changed",
                   args));
      return kExitFailed;
    }
    std::vector<int> front;
    std::size_t byName = 0;
    std::string lacking, nameOnly;
    for (std::size_t r = 0; r < ref.names.size(); ++r) {
      const chanbase_i18n::Args at = {{"name", QuotedName(ref.names[r])},
                                      {"entry", r + 1},
                                      {"source", ref.source}};
      const auto inSource = [&] {
        return Tr("{program} in {source}",
                  {{"program", KnownAs(QuotedName(ref.names[r]), ref.places[r])},
                   {"source", ref.source}});
      };
      if (m.toFile[r] == kNone) {
        const std::string entry =
            byLike ? inSource() : Tr("{name} (entry {entry} of {source})", at);
        lacking += "\n  " + entry;
        if (report != nullptr) report->lacking.push_back(entry);
        continue;
      }
      front.push_back(m.toFile[r]);
      if (m.byNameOnly[r] && byLike) {
        ++byName;
        const std::string entry = inSource();
        nameOnly += "\n  " + entry;
        if (report != nullptr) report->nameOnly.push_back(entry);
      }
    }
    if (front.empty()) {
      PrintError(
          Tr("no program of {file} matches one of {source}; nothing to "
             "reorder",
             {{"file", Shown(target.file)}, {"source", ref.source}}));
      return kExitFailed;
    }
    const int rc = PutInFront(db, front);
    if (rc != kExitOk) return rc;
    const chanbase_i18n::Args matched = {{"matched", front.size()},
                                         {"source", ref.source},
                                         {"exact", front.size() - byName},
                                         {"byName", byName}};
    std::string text =
        byLike
            ? TrN("Matched {matched} of {n} program of {source}: {exact} by "
                  "name, transponder and satellite, {byName} by name alone.",
                  "Matched {matched} of {n} programs of {source}: {exact} by "
                  "name, transponder and satellite, {byName} by name alone.",
                  ref.names.size(), matched)
            : TrN("Matched {matched} of {n} program of {source}.",
                  "Matched {matched} of {n} programs of {source}.",
                  ref.names.size(), matched);
    const std::size_t rest = db.progs().size() - front.size();
    if (rest > 0)
      text += " " + TrN("{n} program of {file} follows behind them.",
                        "{n} programs of {file} follow in their own order.",
                        rest, {{"file", Shown(target.file)}});
    if (report != nullptr) {
      report->summary = text;
      report->matched = front.size();
      report->byNameAlone = byName;
      report->following = rest;
    }
    if (!lacking.empty())
      text += "\n" +
              Tr("{source} has, {file} lacks:",
                 {{"source", ref.source}, {"file", Shown(target.file)}}) +
              lacking;
    if (!nameOnly.empty())
      text += "\n" + std::string(Tr("Matched by name alone:")) + nameOnly;
    *done = text;
    return kExitOk;
  });
}

}  // namespace

}  // namespace chanbase_cli
