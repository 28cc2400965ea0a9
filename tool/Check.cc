#include "Check.h"

#include <cstdio>
#include <map>

#include "SaveEffects.h"
#include "Text.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

namespace {

std::string ProgLabel(const Database& db, int index) {
  const ProgNodeParam& p = db.progs()[static_cast<std::size_t>(index)];
  return "program " + std::to_string(p.NodeID) + " \"" + ProgName(p) +
         "\" (index " + std::to_string(index) + ")";
}

}  // namespace

std::vector<std::string> FileProblems(const FileFacts& facts) {
  std::vector<std::string> out = facts.LimitProblems();
  if (facts.payloadInside && !facts.ChecksumMatches())
    out.push_back("checksum mismatch: the header stores " +
                  Hex16(facts.storedChecksum) + ", the payload sums to " +
                  Hex16(facts.computedChecksum) +
                  "; the file is damaged or not a channel database");
  // The regions lie at fixed offsets whatever the header says, so a shorter
  // payload leaves part of them outside the checksum: damage there loads.
  if (facts.payloadInside && facts.payloadLength < CHANBASE_REGIONS_END)
    out.push_back("the header's payload length " +
                  std::to_string(facts.payloadLength) +
                  " ends before the regions do, at payload offset " +
                  std::to_string(CHANBASE_REGIONS_END) +
                  ": the checksum leaves their last " +
                  std::to_string(CHANBASE_REGIONS_END - facts.payloadLength) +
                  " bytes unchecked");
  return out;
}

std::vector<std::string> RecordProblems(const Database& db) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < db.tps().size(); ++i) {
    const TPNodeParam& t = db.tps()[i];
    const std::string why = WhyDropped(db, t);
    if (!why.empty())
      out.push_back("transponder " + std::to_string(t.NodeID) + " (index " +
                    std::to_string(i) + "): " + why +
                    "; a save drops the transponder");
  }

  std::map<uint16_t, std::vector<int>> byNumber;
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const ProgNodeParam& p = db.progs()[i];
    const int index = static_cast<int>(i);
    byNumber[p.ProgNumber].push_back(index);
    const std::string why = WhyDropped(db, p);
    if (!why.empty())
      out.push_back(ProgLabel(db, index) + ": " + why +
                    "; a save drops the program");
    if (!SaveWritesType(p.ServiceType))
      out.push_back(ProgLabel(db, index) + ": service type " +
                    std::to_string(p.ServiceType) +
                    " is neither 1 nor 2; a save leaves the program out of "
                    "the file");
    bool terminated = true;
    ProgName(p, &terminated);
    if (!terminated)
      out.push_back(ProgLabel(db, index) +
                    ": the name fills its " +
                    std::to_string(CHANBASE_PROG_NAME_SIZE) +
                    " bytes without a terminating NUL");
  }

  for (const auto& [number, indexes] : byNumber) {
    if (indexes.size() < 2) continue;
    std::string line = "program number " + std::to_string(number) +
                       " is repeated by " + std::to_string(indexes.size()) +
                       " programs:";
    for (int index : indexes) line += " " + ProgLabel(db, index) + ",";
    line.back() = ';';
    out.push_back(line +
                  " the receiver numbers each program once; a save "
                  "renumbers them all");
  }

  // The library's ID table ends below its capacity, so a host cannot look
  // such a program up by node ID until a save renumbers it.
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const int index = static_cast<int>(i);
    const int32_t id = db.progs()[i].NodeID;
    if (id >= CHANBASE_PROG_SLOT_COUNT)
      out.push_back(ProgLabel(db, index) + ": node ID " + std::to_string(id) +
                    " lies beyond the " +
                    std::to_string(CHANBASE_PROG_SLOT_COUNT - 1) +
                    " that lookups by node ID reach, until a save "
                    "renumbers it");
  }
  return out;
}

}  // namespace chanbase_cli
