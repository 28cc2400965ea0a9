#include "Check.h"

#include <cstdio>
#include <map>

#include "SaveEffects.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

std::string ProgLabel(const Database& db, int index) {
  const ProgNodeParam& p = db.progs()[static_cast<std::size_t>(index)];
  return Tr("program {id} \"{name}\" (index {index})",
            {{"id", p.NodeID}, {"name", ProgName(p)}, {"index", index}});
}

}  // namespace

std::vector<std::string> FileProblems(const FileFacts& facts) {
  std::vector<std::string> out = facts.LimitProblems();
  if (facts.payloadInside && !facts.ChecksumMatches())
    out.push_back(
        Tr("checksum mismatch: the header stores {stored}, the "
           "payload sums to {computed}; the file is damaged or not "
           "a channel database",
           {{"stored", Hex16(facts.storedChecksum)},
            {"computed", Hex16(facts.computedChecksum)}}));
  // The regions lie at fixed offsets whatever the header says, so a shorter
  // payload leaves part of them outside the checksum: damage there loads.
  if (facts.payloadInside && facts.payloadLength < CHANBASE_REGIONS_END)
    out.push_back(TrN(
        "the header's payload length {length} ends before the "
        "regions do, at payload offset {end}: the checksum "
        "leaves their last {n} byte unchecked",
        "the header's payload length {length} ends before the "
        "regions do, at payload offset {end}: the checksum "
        "leaves their last {n} bytes unchecked",
        static_cast<unsigned long>(CHANBASE_REGIONS_END - facts.payloadLength),
        {{"length", facts.payloadLength}, {"end", CHANBASE_REGIONS_END}}));
  return out;
}

std::vector<std::string> RecordProblems(const Database& db) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < db.tps().size(); ++i) {
    const TPNodeParam& t = db.tps()[i];
    const std::string why = WhyDropped(db, t);
    if (!why.empty())
      out.push_back(
          Tr("transponder {id} (index {index}): {why}; a save "
             "drops the transponder",
             {{"id", t.NodeID}, {"index", i}, {"why", why}}));
  }

  std::map<uint16_t, std::vector<int>> byNumber;
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const ProgNodeParam& p = db.progs()[i];
    const int index = static_cast<int>(i);
    byNumber[p.ProgNumber].push_back(index);
    const std::string why = WhyDropped(db, p);
    if (!why.empty())
      out.push_back(Tr("{program}: {why}; a save drops the program",
                       {{"program", ProgLabel(db, index)}, {"why", why}}));
    if (!SaveWritesType(p.ServiceType))
      out.push_back(
          Tr("{program}: service type {type} is neither 1 nor 2; a "
             "save leaves the program out of the file",
             {{"program", ProgLabel(db, index)}, {"type", p.ServiceType}}));
    bool terminated = true;
    ProgName(p, &terminated);
    if (!terminated)
      out.push_back(
          TrN("{program}: the name fills its {n} byte without a "
              "terminating NUL",
              "{program}: the name fills its {n} bytes without a "
              "terminating NUL",
              CHANBASE_PROG_NAME_SIZE, {{"program", ProgLabel(db, index)}}));
  }

  for (const auto& [number, indexes] : byNumber) {
    if (indexes.size() < 2) continue;
    std::string programs;
    for (int index : indexes)
      programs += (programs.empty() ? "" : ", ") + ProgLabel(db, index);
    out.push_back(
        TrN("program number {number} is repeated by {n} program: "
            "{programs}; the receiver numbers each program once; a "
            "save renumbers them all",
            "program number {number} is repeated by {n} programs: "
            "{programs}; the receiver numbers each program once; a "
            "save renumbers them all",
            indexes.size(), {{"number", number}, {"programs", programs}}));
  }

  // The library's ID table ends below its capacity, so a host cannot look
  // such a program up by node ID until a save renumbers it.
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const int index = static_cast<int>(i);
    const int32_t id = db.progs()[i].NodeID;
    if (id >= CHANBASE_PROG_SLOT_COUNT)
      out.push_back(
          Tr("{program}: node ID {id} lies beyond the {last} that "
             "lookups by node ID reach, until a save renumbers it",
             {{"program", ProgLabel(db, index)},
              {"id", id},
              {"last", CHANBASE_PROG_SLOT_COUNT - 1}}));
  }
  return out;
}

}  // namespace chanbase_cli
