// The subcommands that only read: info, list, tree, check, export.
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Check.h"
#include "Export.h"
#include "Inspect.h"
#include "session/Leftovers.h"
#include "Text.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

namespace {

// Numbers right-aligned; a last column of free text left-aligned.
void PrintTable(const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows,
                bool lastIsText = false) {
  std::vector<std::size_t> width(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) width[c] = header[c].size();
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c)
      width[c] = std::max(width[c], row[c].size());
  auto print = [&](const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      if (!(lastIsText && c + 1 == row.size()))
        line += std::string(width[c] - row[c].size(), ' ') + row[c];
    }
    // Only the padding goes: a name's own trailing spaces stay, as tree
    // and export keep them.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (lastIsText && !row.empty() && !row.back().empty())
      line += (row.size() > 1 ? "  " : "") + row.back();
    std::cout << line << '\n';
  };
  print(header);
  for (const auto& row : rows) print(row);
  if (rows.empty()) std::cout << "(none)\n";
}

std::string TrailerText(const FileFacts& f) {
  if (!f.payloadInside) return "unknown: the payload does not fit the file";
  std::string bytes;
  for (uint8_t b : f.trailer) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%s%02x", bytes.empty() ? "" : " ", b);
    bytes += buf;
  }
  if (f.trailer.empty()) return "none: short program layout";
  return bytes + (f.longLayout
                      ? ": long program layout (first trailer byte nonzero)"
                      : ": short program layout (first trailer byte zero)");
}

void PrintFacts(const std::string& path, const FileFacts& f) {
  std::cout << "file          " << Shown(path) << '\n'
            << "length        " << f.fileLength << " bytes\n";
  if (!f.hasHeader) {
    std::cout << "header        missing: a header is " << CHANBASE_HEADER_SIZE
              << " bytes\n";
    return;
  }
  std::cout << "payload       " << f.payloadLength << " bytes";
  if (f.payloadInside)
    std::cout << ", file offsets " << CHANBASE_HEADER_SIZE << " to "
              << CHANBASE_HEADER_SIZE + int64_t{f.payloadLength} - 1 << '\n';
  else
    std::cout << ": does not fit the file\n";
  std::cout << "checksum      stored " << Hex16(f.storedChecksum);
  if (f.payloadInside)
    std::cout << ", computed " << Hex16(f.computedChecksum)
              << (f.ChecksumMatches() ? ": match" : ": MISMATCH") << '\n';
  else
    std::cout << ", computed: none, the payload does not fit the file\n";
  std::cout << "trailer       " << TrailerText(f) << '\n';
  if (f.bytesBehindTrailer > 0)
    std::cout << "behind it     " << f.bytesBehindTrailer
              << " more bytes, carried through untouched\n";
}

// An empty --sat or --tp filters nothing: -1.
int FilterId(const Database& db, const std::string& text, int32_t list,
             int64_t* id) {
  *id = -1;
  int32_t found;
  if (text.empty()) return kExitOk;
  const int rc = ResolveId(db, list, text, &found);
  if (rc == kExitOk) *id = found;
  return rc;
}

}  // namespace

int RunInfo(const std::string& path) {
  FileFacts facts;
  Database db;
  int rc = ReadFactsOrFail(path, &facts);
  if (rc != kExitOk) return rc;
  PrintFacts(path, facts);
  for (const Leftover& l : LeftoversOf(path))
    std::cout << (l.removable() ? "leftover      " : "temporary     ")
              << DescribeLeftover(path, l) << '\n';
  std::cout.flush();
  rc = LoadOrFail(path, facts, &db);
  if (rc != kExitOk) return rc;
  int kind1 = 0, kind2 = 0;
  for (const ProgNodeParam& p : db.progs()) {
    kind1 += p.ServiceType == CHANBASE_SERVICE_TV;
    kind2 += p.ServiceType == CHANBASE_SERVICE_RADIO;
  }
  const std::size_t other = db.progs().size() - kind1 - kind2;
  std::cout << "satellites    " << db.sats().size() << " used of "
            << CHANBASE_SAT_SLOT_COUNT << '\n'
            << "transponders  " << db.tps().size() << " used of "
            << CHANBASE_TP_SLOT_COUNT << '\n'
            << "programs      " << db.progs().size() << " used of "
            << CHANBASE_PROG_SLOT_COUNT << ": " << kind1
            << " of service type 1, " << kind2 << " of service type 2, "
            << other << " of other types\n";
  return kExitOk;
}

int RunList(const std::string& path, const std::string& what,
            const std::string& sat, const std::string& tp,
            NameEncoding encoding) {
  FileFacts facts;
  Database db;
  int rc = OpenDatabase(path, &facts, &db);
  if (rc != kExitOk) return rc;
  if (what == "sats" && !tp.empty()) {
    PrintError("--tp does not apply to satellites");
    return kExitUnreadable;
  }
  if (what == "tps" && !tp.empty()) {
    PrintError("--tp does not apply to transponders; use --sat");
    return kExitUnreadable;
  }
  int64_t satId, tpId;
  if ((rc = FilterId(db, sat, LIST_SAT, &satId)) != kExitOk) return rc;
  if ((rc = FilterId(db, tp, LIST_TP, &tpId)) != kExitOk) return rc;

  std::vector<std::vector<std::string>> rows;
  auto s = [](int64_t v) { return std::to_string(v); };
  if (what == "sats") {
    for (std::size_t i = 0; i < db.sats().size(); ++i) {
      const SatNodeParam& r = db.sats()[i];
      if (satId >= 0 && r.NodeID != satId) continue;
      rows.push_back({s(i), s(r.NodeID), s(db.TPsOfSat(r.NodeID)),
                      s(db.ProgsOfSat(r.NodeID))});
    }
    PrintTable({"index", "id", "transponders", "programs"}, rows);
  } else if (what == "tps") {
    for (std::size_t i = 0; i < db.tps().size(); ++i) {
      const TPNodeParam& r = db.tps()[i];
      if (satId >= 0 && r.SatNodeID != satId) continue;
      rows.push_back(
          {s(i), s(r.NodeID), s(r.SatNodeID), s(db.ProgsOfTP(r.NodeID))});
    }
    PrintTable({"index", "id", "sat", "programs"}, rows);
  } else {
    for (std::size_t i = 0; i < db.progs().size(); ++i) {
      const ProgNodeParam& r = db.progs()[i];
      if (satId >= 0 && r.SatNodeID != satId) continue;
      if (tpId >= 0 && r.TPNodeID != tpId) continue;
      rows.push_back({s(i), s(r.NodeID), s(r.ProgNumber), s(r.SatNodeID),
                      s(r.TPNodeID), s(r.ServiceType),
                      s((r.ProgFlags >> 6) & 1),
                      ProgName(r, nullptr, encoding)});
    }
    PrintTable({"index", "id", "number", "sat", "tp", "type", "bit6", "name"},
               rows, true);
  }
  return kExitOk;
}

namespace {

std::string ProgLine(const ProgNodeParam& p) {
  return "program " + std::to_string(p.NodeID) + "  \"" + ProgName(p) +
         "\"  type " + std::to_string(p.ServiceType) +
         ((p.ProgFlags & 0x40) ? "  bit6" : "");
}

}  // namespace

int RunTree(const std::string& path) {
  FileFacts facts;
  Database db;
  const int rc = OpenDatabase(path, &facts, &db);
  if (rc != kExitOk) return rc;

  for (const SatNodeParam& sat : db.sats()) {
    std::cout << "satellite " << int{sat.NodeID} << ": "
              << Plural(db.TPsOfSat(sat.NodeID), "transponder", "transponders")
              << ", "
              << Plural(db.ProgsOfSat(sat.NodeID), "program", "programs")
              << '\n';
    for (const TPNodeParam& tp : db.tps()) {
      if (tp.SatNodeID != sat.NodeID) continue;
      std::vector<const ProgNodeParam*> mine;
      for (const ProgNodeParam& p : db.progs())
        if (p.TPNodeID == tp.NodeID && p.SatNodeID == sat.NodeID)
          mine.push_back(&p);
      std::cout << "  transponder " << tp.NodeID << ": "
                << Plural(mine.size(), "program", "programs") << '\n';
      for (const ProgNodeParam* p : mine)
        std::cout << "    " << ProgLine(*p) << '\n';
    }
    // Programs of this satellite on a transponder that is not its own.
    bool header = false;
    for (const ProgNodeParam& p : db.progs()) {
      if (p.SatNodeID != sat.NodeID) continue;
      const int t = db.TPIndex(p.TPNodeID);
      if (t >= 0 &&
          db.tps()[static_cast<std::size_t>(t)].SatNodeID == sat.NodeID)
        continue;
      if (!header) std::cout << "  on no transponder of this satellite:\n";
      header = true;
      std::cout << "    " << ProgLine(p) << "  (transponder " << p.TPNodeID
                << ")\n";
    }
  }

  bool header = false;
  auto orphanHeader = [&] {
    if (!header) std::cout << "on no used satellite:\n";
    header = true;
  };
  for (const TPNodeParam& tp : db.tps()) {
    if (db.SatIndex(tp.SatNodeID) >= 0) continue;
    orphanHeader();
    std::cout << "  transponder " << tp.NodeID << "  (satellite "
              << int{tp.SatNodeID} << ")\n";
  }
  for (const ProgNodeParam& p : db.progs()) {
    if (db.SatIndex(p.SatNodeID) >= 0) continue;
    orphanHeader();
    std::cout << "  " << ProgLine(p) << "  (satellite " << int{p.SatNodeID}
              << ", transponder " << p.TPNodeID << ")\n";
  }
  return kExitOk;
}

int RunCheck(const std::string& path) {
  FileFacts facts;
  int rc = ReadFactsOrFail(path, &facts);
  if (rc != kExitOk) return rc;
  std::vector<std::string> problems = FileProblems(facts);
  Database db;
  const int32_t result = db.Load(path);
  if (result == RESULT_OPEN_FAILED) {
    PrintError("cannot load " + Shown(path) + ": " + ExplainLoad(result));
    return kExitUnreadable;
  }
  if (result == RESULT_OK) {
    for (std::string& p : RecordProblems(db)) problems.push_back(std::move(p));
  } else if (problems.empty()) {
    // The library refuses the file for a reason the header does not show.
    problems.push_back("the library refuses the file: " + ExplainLoad(result));
  }
  for (const std::string& p : problems) std::cout << p << '\n';
  // Not a problem of the file: a note, which the next save takes care of.
  for (const Leftover& l : LeftoversOf(path))
    std::cout << (l.removable() ? "note: leftover temporary file "
                                : "note: temporary file ")
              << DescribeLeftover(path, l) << '\n';
  if (result != RESULT_OK)
    std::cout << "records not checked: the library does not load the file\n";
  if (problems.empty()) {
    std::cout << Shown(path) << ": no problems found\n";
    return kExitOk;
  }
  std::cout << Shown(path) << ": "
            << Plural(problems.size(), "problem", "problems") << " found\n";
  return kExitFailed;
}

int RunExport(const std::string& path, const std::string& format,
              NameEncoding encoding) {
  FileFacts facts;
  Database db;
  const int rc = OpenDatabase(path, &facts, &db);
  if (rc != kExitOk) return rc;
  std::cout << (format == "csv" ? ExportCsv(db, encoding)
                               : ExportJson(facts, db, encoding));
  return kExitOk;
}

}  // namespace chanbase_cli
