// The subcommands that only read: info, list, tree, check, export.
#include "Inspect.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Check.h"
#include "Export.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"
#include "session/Leftovers.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;
using chanbase_i18n::TrNoop;

namespace {

// Numbers right-aligned; a last column of free text left-aligned.
void PrintTable(const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows,
                bool lastIsText = false) {
  // Widths start at the header's and grow to the widest cell, so no padding count below can go
  // negative. A row must not have more cells than the header, since width is indexed by the row's
  // column. Under the header "id", cells "7" and "1204" give a width of 4, and "7" gets three
  // spaces before it.
  std::vector<std::size_t> width(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) width[c] = header[c].size();
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c)
      width[c] = std::max(width[c], row[c].size());
  auto print = [&](const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      // A last text cell is skipped here, yet its separator is already in the line. The trim takes
      // that separator off again and the append behind it puts it back, so a row whose name is
      // empty ends without trailing blanks.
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
  // The header stays above this line, so a filter that matches nothing still shows which columns
  // were asked for.
  if (rows.empty()) std::cout << "(none)\n";
}

// TRANSLATORS: the labels of chanbase info's lines, which the tool lines up.
const char* const kInfoLabels[] = {
    TrNoop("file"),       TrNoop("length"),       TrNoop("header"),
    TrNoop("payload"),    TrNoop("checksum"),     TrNoop("trailer"),
    TrNoop("behind it"),  TrNoop("leftover"),     TrNoop("temporary"),
    TrNoop("satellites"), TrNoop("transponders"), TrNoop("programs"),
    TrNoop("flags"),
};

// Characters, not bytes: a label in Cyrillic lines up with one in Latin.
std::size_t Width(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts
  // once, at its first byte: "é" is C3 A9 and counts 1.
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// An info line's label, padded so that the values line up.
std::string Label(const char* label) {
  // The width is taken over the translations of the whole table, so label has to be one of
  // kInfoLabels: a longer text from elsewhere would make the unsigned padding count wrap. In
  // English the longest is "transponders" with 12 characters, so "file" gets 12 + 2 - 4 = 10
  // spaces behind it.
  std::size_t width = 0;
  for (const char* l : kInfoLabels) width = std::max(width, Width(Tr(l)));
  std::string text = Tr(label);
  text.append(width + 2 - Width(text), ' ');
  return text;
}

// Whether the payload fits is asked first, because without that the trailer's place in the file is
// unknown. Only then does an empty trailer mean the short layout.
std::string TrailerText(const FileFacts& f) {
  if (!f.payloadInside) return Tr("unknown: the payload does not fit the file");
  std::string bytes;
  for (uint8_t b : f.trailer) {
    // Room for a space, two hex digits and the NUL. The first byte goes without the space, so 01
    // and 00 come out as "01 00".
    char buf[4];
    std::snprintf(buf, sizeof buf, "%s%02x", bytes.empty() ? "" : " ", b);
    bytes += buf;
  }
  if (f.trailer.empty()) return Tr("none: short program layout");
  return f.longLayout
             ? Tr("{bytes}: long program layout (first trailer byte nonzero)",
                  {{"bytes", bytes}})
             : Tr("{bytes}: short program layout (first trailer byte zero)",
                  {{"bytes", bytes}});
}

// Works from the facts alone and needs no loaded database, so RunInfo can call it for a file that
// the library then refuses.
void PrintFacts(const std::string& path, const FileFacts& f) {
  std::cout << Label("file") << Shown(path) << '\n'
            << Label("length")
            << TrN("{n} byte", "{n} bytes",
                   static_cast<unsigned long>(f.fileLength))
            << '\n';
  // The lines below all rest on values tied to the header, so a file too short to hold one gets
  // its length and this line and nothing more.
  if (!f.hasHeader) {
    std::cout << Label("header")
              << TrN("missing: a header is {n} byte",
                     "missing: a header is {n} bytes", CHANBASE_HEADER_SIZE)
              << '\n';
    return;
  }
  std::cout << Label("payload");
  // Both offsets are inclusive and count from the start of the file, hence the 1 taken off: a
  // payload of 100 bytes ends at the header's size plus 99. The length is widened to 64 bits
  // before the sum.
  if (f.payloadInside)
    std::cout << TrN("{n} byte, file offsets {first} to {last}",
                     "{n} bytes, file offsets {first} to {last}",
                     static_cast<unsigned long>(f.payloadLength),
                     {{"first", CHANBASE_HEADER_SIZE},
                      {"last",
                       CHANBASE_HEADER_SIZE + int64_t{f.payloadLength} - 1}})
              << '\n';
  else
    std::cout << Tr("{n} bytes: does not fit the file",
                    {{"n", f.payloadLength}})
              << '\n';
  // Built once for the three sentences below. The one for a payload that does not fit names no
  // {computed}, so that value is not shown as if it were a real sum.
  const chanbase_i18n::Args stored = {{"stored", Hex16(f.storedChecksum)},
                                      {"computed", Hex16(f.computedChecksum)}};
  std::cout << Label("checksum");
  if (!f.payloadInside)
    std::cout << Tr(
        "stored {stored}, computed: none, the payload does not fit "
        "the file",
        stored);
  else if (f.ChecksumMatches())
    std::cout << Tr("stored {stored}, computed {computed}: match", stored);
  else
    std::cout << Tr("stored {stored}, computed {computed}: MISMATCH", stored);
  std::cout << '\n' << Label("trailer") << TrailerText(f) << '\n';
  if (f.bytesBehindTrailer > 0)
    std::cout << Label("behind it")
              << TrN("{n} more byte, carried through untouched",
                     "{n} more bytes, carried through untouched",
                     static_cast<unsigned long>(f.bytesBehindTrailer))
              << '\n';
}

// An empty --sat or --tp filters nothing: -1.
int FilterId(const Database& db, const std::string& text, int32_t list,
             int64_t* id) {
  *id = -1;
  // *id is -1 both for an empty text and for one that ResolveId refuses, so a caller has to look
  // at the returned status first. The loops in RunList then read a negative id as no filter.
  int32_t found;
  if (text.empty()) return kExitOk;
  const int rc = ResolveId(db, list, text, &found);
  if (rc == kExitOk) *id = found;
  return rc;
}

}  // namespace

// The answer comes in two stages: what the header and the directory tell, then what the loaded
// records tell. A file that the library refuses still gets the first stage on stdout, and the exit
// status is that of the failed load.
int RunInfo(const std::string& path) {
  FileFacts facts;
  Database db;
  int rc = ReadFactsOrFail(path, &facts);
  if (rc != kExitOk) return rc;
  PrintFacts(path, facts);
  for (const Leftover& l : LeftoversOf(path))
    std::cout << Label(l.removable() ? "leftover" : "temporary")
              << DescribeLeftover(path, l) << '\n';
  // LoadOrFail may report an error on stderr. Flushing first keeps the facts ahead of that message
  // when both streams end up in the same place.
  std::cout.flush();
  rc = LoadOrFail(path, facts, &db);
  if (rc != kExitOk) return rc;
  // Each comparison adds 0 or 1. The third number is what remains rather than a count of its own,
  // so the three add up to the total: of 120 programs, 80 of type 1 and 35 of type 2 leave 5
  // others.
  int kind1 = 0, kind2 = 0;
  for (const ProgNodeParam& p : db.progs()) {
    kind1 += p.ServiceType == CHANBASE_SERVICE_TV;
    kind2 += p.ServiceType == CHANBASE_SERVICE_RADIO;
  }
  const std::size_t other = db.progs().size() - kind1 - kind2;
  std::cout << Label("satellites")
            << TrN("{n} used of {max}", "{n} used of {max}", db.sats().size(),
                   {{"max", CHANBASE_SAT_SLOT_COUNT}})
            << '\n'
            << Label("transponders")
            << TrN("{n} used of {max}", "{n} used of {max}", db.tps().size(),
                   {{"max", CHANBASE_TP_SLOT_COUNT}})
            << '\n'
            << Label("programs")
            << TrN("{n} used of {max}: {tv} of service type 1, {radio} of "
                   "service type 2, {other} of other types",
                   "{n} used of {max}: {tv} of service type 1, {radio} of "
                   "service type 2, {other} of other types",
                   db.progs().size(),
                   {{"max", CHANBASE_PROG_SLOT_COUNT},
                    {"tv", kind1},
                    {"radio", kind2},
                    {"other", other}})
            << '\n'
            // People look for these in every channel list editor; the
            // format has no bytes for them.
            << Label("flags")
            << Tr("none: the file has no favourites, no parental lock and no "
                  "encryption flag, so there are none to set")
            << '\n';
  return kExitOk;
}

// Any value of what besides "sats" and "tps" lists the programs. The file is opened before the
// options are looked at, so a file that cannot be opened is reported ahead of a misplaced --tp.
int RunList(const std::string& path, const std::string& what,
            const std::string& sat, const std::string& tp,
            NameEncoding encoding) {
  FileFacts facts;
  Database db;
  int rc = OpenDatabase(path, &facts, &db);
  if (rc != kExitOk) return rc;
  if (what == "sats" && !tp.empty()) {
    PrintError(Tr("--tp does not apply to satellites"));
    return kExitUnreadable;
  }
  if (what == "tps" && !tp.empty()) {
    PrintError(Tr("--tp does not apply to transponders; use --sat"));
    return kExitUnreadable;
  }
  // Both filters are resolved before the first row is built, so an id that does not resolve ends
  // the command without a partial table.
  int64_t satId, tpId;
  if ((rc = FilterId(db, sat, LIST_SAT, &satId)) != kExitOk) return rc;
  if ((rc = FilterId(db, tp, LIST_TP, &tpId)) != kExitOk) return rc;

  std::vector<std::vector<std::string>> rows;
  auto s = [](int64_t v) { return std::to_string(v); };
  if (what == "sats") {
    // The index is the record's place in the whole database, not in the output, so a filtered list
    // can show gaps such as 0, 3, 7. The other two lists count the same way.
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
      // With both filters given, a program has to match both. It carries a satellite ID of its own
      // beside its transponder's, and the two may disagree, so matching the transponder does not
      // settle the satellite.
      if (satId >= 0 && r.SatNodeID != satId) continue;
      if (tpId >= 0 && r.TPNodeID != tpId) continue;
      // The bit is shifted down to print as 0 or 1: flags of 0x41 give 1, and 0x3F gives 0.
      // ProgLine tests the same bit with the mask 0x40.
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

// Takes no encoding, so the tree shows names by ProgName's default. The mark for bit 6 is added
// only when the bit is set, and stays outside the translated sentence.
std::string ProgLine(const ProgNodeParam& p) {
  return Tr("program {id}  \"{name}\"  type {type}",
            {{"id", p.NodeID},
             {"name", ProgName(p)},
             {"type", p.ServiceType}}) +
         ((p.ProgFlags & 0x40) ? "  bit6" : "");
}

}  // namespace

// A record whose links lead nowhere still has to show up, so the walk has three stages: what hangs
// properly under each satellite, programs of that satellite whose transponder is not its own, and
// last the records whose satellite is not in use. Each stage's test leaves out what an earlier one
// has printed.
int RunTree(const std::string& path) {
  FileFacts facts;
  Database db;
  const int rc = OpenDatabase(path, &facts, &db);
  if (rc != kExitOk) return rc;

  for (const SatNodeParam& sat : db.sats()) {
    std::cout << Tr("satellite {id}: {transponders}, {programs}",
                    {{"id", int{sat.NodeID}},
                     {"transponders", TrN("{n} transponder", "{n} transponders",
                                          db.TPsOfSat(sat.NodeID))},
                     {"programs", TrN("{n} program", "{n} programs",
                                      db.ProgsOfSat(sat.NodeID))}})
              << '\n';
    for (const TPNodeParam& tp : db.tps()) {
      if (tp.SatNodeID != sat.NodeID) continue;
      std::vector<const ProgNodeParam*> mine;
      // Both IDs have to match. If transponder 5 belongs to satellite 1, a program naming
      // satellite 2 and transponder 5 is not listed here but under satellite 2, in the loop for
      // stray programs. The matches are collected first because their number goes into the line
      // above them.
      for (const ProgNodeParam& p : db.progs())
        if (p.TPNodeID == tp.NodeID && p.SatNodeID == sat.NodeID)
          mine.push_back(&p);
      std::cout << "  "
                << TrN("transponder {id}: {n} program",
                       "transponder {id}: {n} programs", mine.size(),
                       {{"id", tp.NodeID}})
                << '\n';
      for (const ProgNodeParam* p : mine)
        std::cout << "    " << ProgLine(*p) << '\n';
    }
    // Programs of this satellite on a transponder that is not its own.
    bool header = false;
    for (const ProgNodeParam& p : db.progs()) {
      if (p.SatNodeID != sat.NodeID) continue;
      // The exact opposite of the test above: a negative index means no such transponder is in
      // use, and otherwise its satellite decides. If one test changes, the other must follow, or
      // programs are printed twice or not at all.
      const int t = db.TPIndex(p.TPNodeID);
      if (t >= 0 &&
          db.tps()[static_cast<std::size_t>(t)].SatNodeID == sat.NodeID)
        continue;
      if (!header)
        std::cout << "  " << Tr("on no transponder of this satellite:") << '\n';
      header = true;
      std::cout << "    " << ProgLine(p) << "  "
                << Tr("(transponder {id})", {{"id", p.TPNodeID}}) << '\n';
    }
  }

  bool header = false;
  // Both loops below share this heading. It is printed at the first orphan, whichever loop finds
  // it, and not at all when there is none.
  auto orphanHeader = [&] {
    if (!header) std::cout << Tr("on no used satellite:") << '\n';
    header = true;
  };
  for (const TPNodeParam& tp : db.tps()) {
    if (db.SatIndex(tp.SatNodeID) >= 0) continue;
    orphanHeader();
    std::cout << "  "
              << Tr("transponder {id}  (satellite {sat})",
                    {{"id", tp.NodeID}, {"sat", int{tp.SatNodeID}}})
              << '\n';
  }
  // The program's own satellite decides here, even if its transponder is in use. That keeps these
  // apart from the programs printed under a satellite above.
  for (const ProgNodeParam& p : db.progs()) {
    if (db.SatIndex(p.SatNodeID) >= 0) continue;
    orphanHeader();
    std::cout << "  " << ProgLine(p) << "  "
              << Tr("(satellite {sat}, transponder {tp})",
                    {{"sat", int{p.SatNodeID}}, {"tp", p.TPNodeID}})
              << '\n';
  }
  return kExitOk;
}

// Gathers findings from the file's facts and then from its records, and prints them together. The
// status is kExitOk only when the list is empty; leftover files get a note and do not count.
int RunCheck(const std::string& path) {
  FileFacts facts;
  int rc = ReadFactsOrFail(path, &facts);
  if (rc != kExitOk) return rc;
  std::vector<std::string> problems = FileProblems(facts);
  Database db;
  // The result is handled here rather than by LoadOrFail, since a file the library refuses is a
  // finding of this command and not a reason to stop. Only a file that cannot be opened ends it.
  const int32_t result = db.Load(path);
  if (result == RESULT_OPEN_FAILED) {
    PrintError(Tr("cannot load {file}: {reason}",
                  {{"file", Shown(path)}, {"reason", ExplainLoad(result)}}));
    return kExitUnreadable;
  }
  // Records are examined only when they were loaded. Otherwise the library's reason is added just
  // when the header showed no problem, so one cause is not told twice, and a refused file has at
  // least one problem in the list either way.
  if (result == RESULT_OK) {
    for (std::string& p : RecordProblems(db)) problems.push_back(std::move(p));
  } else if (problems.empty()) {
    // The library refuses the file for a reason the header does not show.
    problems.push_back(Tr("the library refuses the file: {reason}",
                          {{"reason", ExplainLoad(result)}}));
  }
  for (const std::string& p : problems) std::cout << p << '\n';
  // Not a problem of the file: a note, which the next save takes care of.
  for (const Leftover& l : LeftoversOf(path))
    std::cout << (l.removable() ? Tr("note: leftover temporary file {what}",
                                     {{"what", DescribeLeftover(path, l)}})
                                : Tr("note: temporary file {what}",
                                     {{"what", DescribeLeftover(path, l)}}))
              << '\n';
  if (result != RESULT_OK)
    std::cout << Tr("records not checked: the library does not load the file")
              << '\n';
  // Reached with an empty list only if the load succeeded, so this sentence never follows "records
  // not checked".
  if (problems.empty()) {
    std::cout << Tr("{file}: no problems found", {{"file", Shown(path)}})
              << '\n';
    return kExitOk;
  }
  std::cout << TrN("{file}: {n} problem found", "{file}: {n} problems found",
                   problems.size(), {{"file", Shown(path)}})
            << '\n';
  return kExitFailed;
}

// Any format but "csv" gives JSON. The facts go into the JSON alone, and the exporter's text is
// written as it comes, with no line end added.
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
