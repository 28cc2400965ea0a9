/*
 * Writes a loaded database out as one string, CSV or JSON, and reads the CSV's name cells back
 * into names. Both exports walk satellites, transponders and programs in index order; the CSV
 * appends a line per record, while the JSON fills three arrays and joins them to the file's facts
 * at the end. In the CSV a program's NameBytes take two ways, through CsvNameCell as readable text
 * and through CsvBytesCell as hex, which NameFromCsvCell and NameFromBytesCell reverse.
 */
#include "Export.h"

#include <nlohmann/json.hpp>

#include "Csv.h"
#include "Text.h"

namespace chanbase_cli {

const char kCsvHeader[] =
    "record,index,id,sat,tp,number,service_type,flag_bit6,name,name_bytes";

std::string CsvNameCell(const std::string& nameBytes, NameEncoding encoding) {
  return GuardFormula(ShowName(nameBytes, encoding, false));
}

std::string CsvBytesCell(const std::string& nameBytes) {
  std::string out;
  for (unsigned char c : nameBytes) {
    if (!out.empty()) out += ' ';
    out += Hex(&c, 1);
  }
  return out;
}

TypedName NameFromCsvCell(const std::string& cell, NameEncoding encoding,
                          const std::string& like) {
  // The guard has to come off before the text is read, in the reverse order of CsvNameCell, or it
  // would count as part of the name.
  return ReadTypedText(UnguardFormula(cell), encoding, like);
}

bool NameFromBytesCell(const std::string& cell, std::string* bytes) {
  std::string digits;
  // Spaces are dropped wherever they stand: "41 C4" and "41C4" both give the bytes 0x41 0xC4, and
  // an empty cell gives an empty name and true.
  for (char c : cell)
    if (c != ' ') digits += c;
  if (digits.size() % 2 != 0) return false;
  // An odd number of digits has returned with *bytes untouched; a bad digit further on leaves the
  // pairs before it there, so the result counts only on true.
  bytes->clear();
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) return false;
    *bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

std::string ExportCsv(const Database& db, NameEncoding encoding) {
  std::string out = std::string(kCsvHeader) + '\n';
  auto n = [](int64_t v) { return std::to_string(v); };
  // Every row needs nine commas for the header's ten columns: a satellite fills three cells and
  // ends in seven commas, a transponder fills four and ends in six.
  for (std::size_t i = 0; i < db.sats().size(); ++i)
    out += "sat," + n(i) + ',' + n(db.sats()[i].NodeID) + ",,,,,,,\n";
  for (std::size_t i = 0; i < db.tps().size(); ++i)
    out += "tp," + n(i) + ',' + n(db.tps()[i].NodeID) + ',' +
           n(db.tps()[i].SatNodeID) + ",,,,,,\n";
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const ProgNodeParam& p = db.progs()[i];
    const std::string name = NameBytes(p);
    out += "prog," + n(i) + ',' + n(p.NodeID) + ',' + n(p.SatNodeID) + ',' +
           n(p.TPNodeID) + ',' + n(p.ProgNumber) + ',' + n(p.ServiceType) +
           ',' + n((p.ProgFlags >> 6) & 1) + ',' +
           CsvField(CsvNameCell(name, encoding), true) + ',' + CsvBytesCell(name) +
           '\n';
  }
  return out;
}

std::string ExportJson(const FileFacts& facts, const Database& db,
                       NameEncoding encoding) {
  using nlohmann::ordered_json;
  ordered_json doc;
  // When the payload does not fit the file, ReadFileFacts leaves defaults, shown here as computed
  // 0, match false, an empty trailer and layout "short".
  doc["file"] = {{"length", facts.fileLength},
                 {"payload_length", facts.payloadLength},
                 {"checksum",
                  {{"stored", facts.storedChecksum},
                   {"computed", facts.computedChecksum},
                   {"match", facts.ChecksumMatches()}}},
                 {"trailer", Hex(facts.trailer.data(), facts.trailer.size())},
                 {"program_layout", facts.longLayout ? "long" : "short"}};
  // Created as an array, so that a database without satellites gives [] and not null.
  ordered_json sats = ordered_json::array();
  for (std::size_t i = 0; i < db.sats().size(); ++i) {
    const SatNodeParam& r = db.sats()[i];
    sats.push_back({{"index", i},
                    {"id", r.NodeID},
                    {"transponders", db.TPsOfSat(r.NodeID)},
                    {"programs", db.ProgsOfSat(r.NodeID)},
                    {"bytes", Hex(r.Opaque0, CHANBASE_SAT_SLOT_SIZE)}});
  }
  ordered_json tps = ordered_json::array();
  for (std::size_t i = 0; i < db.tps().size(); ++i) {
    const TPNodeParam& r = db.tps()[i];
    tps.push_back({{"index", i},
                   {"id", r.NodeID},
                   {"sat", r.SatNodeID},
                   {"bytes", Hex(reinterpret_cast<const uint8_t*>(&r),
                                 CHANBASE_TP_SLOT_SIZE)}});
  }
  ordered_json progs = ordered_json::array();
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const ProgNodeParam& r = db.progs()[i];
    progs.push_back({{"index", i},
                     {"id", r.NodeID},
                     {"name", ProgName(r, nullptr, encoding)},
                     {"number", r.ProgNumber},
                     {"sat", r.SatNodeID},
                     {"tp", r.TPNodeID},
                     {"service_type", r.ServiceType},
                     {"flags", r.ProgFlags},
                     {"flag_bit6", (r.ProgFlags & 0x40) != 0},
                     {"bytes", Hex(reinterpret_cast<const uint8_t*>(&r),
                                   CHANBASE_PROG_SLOT_SIZE)}});
  }
  doc["satellites"] = std::move(sats);
  doc["transponders"] = std::move(tps);
  doc["programs"] = std::move(progs);
  // dump throws on a string that is not valid UTF-8, so ProgName's text has to be UTF-8 whatever
  // the encoding.
  return doc.dump(2) + '\n';
}

}  // namespace chanbase_cli
