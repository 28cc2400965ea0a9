/*
 * Collects what is wrong with a channel database as translated sentences, one string per finding,
 * and leaves the printing to the caller. One pass works from the header facts alone, so it needs
 * no loaded database; the other walks the records of a loaded one. Whether a save would drop a
 * record is asked of WhyDropped and SaveWritesType rather than decided here. An empty vector means
 * that pass found nothing.
 */
#include "Check.h"

#include <cstdio>
#include <map>

#include "ReceiverLists.h"
#include "SaveEffects.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

// By the name and number a person finds it by in the editor and on the
// receiver, not by its record.
std::string ProgLabel(const Database& db, const std::vector<ListPlace>& places,
                      int index) {
  // places has to come from ListPlaces on this same db, because one index picks both the record
  // and its place.
  const std::size_t i = static_cast<std::size_t>(index);
  return KnownAs(db.progs()[i], places[i]);
}

// The name alone, for a program the finding says the save leaves out.
std::string Named(const ProgNodeParam& p) {
  return ProgName(p).empty() ? std::string(Tr("A program without a name"))
                             : Quoted(p);
}

}  // namespace

// The limit findings come first and the checksum findings are appended, so the result can mix both
// kinds.
std::vector<std::string> FileProblems(const FileFacts& facts) {
  std::vector<std::string> out = facts.LimitProblems();
  // The two sums are compared only when payloadInside is set; otherwise no mismatch is reported,
  // whatever the checksum fields hold.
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

// Findings come out grouped: transponders, then programs one by one, then shared numbers, then
// node IDs out of lookup range. One program can turn up in several groups.
std::vector<std::string> RecordProblems(const Database& db) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < db.tps().size(); ++i) {
    const TPNodeParam& t = db.tps()[i];
    // An empty reason means the save keeps the record; any other text goes into the finding as it
    // is.
    const std::string why = WhyDropped(db, t);
    if (!why.empty())
      out.push_back(
          Tr("Transponder {id} (index {index}): {why}; a save "
             "drops it.",
             {{"id", t.NodeID}, {"index", i}, {"why", why}}));
  }

  const std::vector<ListPlace> places = ListPlaces(db);
  // Being an ordered map, it reports shared numbers in ascending order, and each vector keeps its
  // programs in list order.
  std::map<uint16_t, std::vector<int>> byNumber;
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const ProgNodeParam& p = db.progs()[i];
    const int index = static_cast<int>(i);
    byNumber[p.ProgNumber].push_back(index);
    const std::string why = WhyDropped(db, p);
    if (!why.empty())
      out.push_back(Tr("{program}: {why}; a save drops the program.",
                       {{"program", Named(p)}, {"why", why}}));
    // Tested apart from the drop reason above, so one program can draw both findings.
    if (!SaveWritesType(p.ServiceType))
      out.push_back(
          Tr("{program} is neither TV nor Radio (service type {type}); a "
             "save leaves it out of the file.",
             {{"program", Named(p)}, {"type", p.ServiceType}}));
    bool terminated = true;
    // Called only for the flag; the returned name is not used here.
    ProgName(p, &terminated);
    if (!terminated)
      out.push_back(
          TrN("{program}: the name fills all {n} byte of its field, with "
              "no zero byte to end it.",
              "{program}: the name fills all {n} bytes of its field, with "
              "no zero byte to end it.",
              CHANBASE_PROG_NAME_SIZE,
              {{"program", ProgLabel(db, places, index)}}));
  }

  for (const auto& [number, indexes] : byNumber) {
    // A number held by one program is no finding. With three programs on number 5, the entry
    // yields a single finding that names all three.
    if (indexes.size() < 2) continue;
    std::string programs;
    for (int index : indexes)
      programs +=
          (programs.empty() ? "" : ", ") + ProgLabel(db, places, index);
    out.push_back(
        TrN("{n} program has the same stored number {number}: "
            "{programs}; the receiver numbers each program once, and a "
            "save numbers them all anew.",
            "{n} programs have the same stored number {number}: "
            "{programs}; the receiver numbers each program once, and a "
            "save numbers them all anew.",
            indexes.size(), {{"number", number}, {"programs", programs}}));
  }

  // The library's ID table ends below its capacity, so a host cannot look
  // such a program up by node ID until a save renumbers it.
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const int index = static_cast<int>(i);
    const int32_t id = db.progs()[i].NodeID;
    // The highest ID that lookups reach is the slot count minus one, so an ID equal to the count
    // is already reported.
    if (id >= CHANBASE_PROG_SLOT_COUNT)
      out.push_back(
          Tr("{program}: node ID {id} lies beyond the {last} that "
             "lookups by node ID reach, until a save renumbers it.",
             {{"program", ProgLabel(db, places, index)},
              {"id", id},
              {"last", CHANBASE_PROG_SLOT_COUNT - 1}}));
  }
  return out;
}

}  // namespace chanbase_cli
