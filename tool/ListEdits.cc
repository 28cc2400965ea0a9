/*
 * Turns the differences between two databases into sentences with 1-based places. ListEdits first
 * works out where each record stands on both sides, then walks Diff's lines in their order and
 * hands each one to the writer for its kind of record. The writers look places up by the visible
 * indices that a line carries, where -1 means the side lacks the record, and turn that into place
 * 0. A record is described from b when b holds it and from a otherwise.
 */
#include "ListEdits.h"

#include <cstddef>

#include "Places.h"
#include "Reading.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

namespace {

// Where each record of one side is, as a person counts it.
struct Where {
  // The three vectors run parallel to the database's own: progs by a program's visible index,
  // tpPlace and tpSat by a transponder's. An edit's before or after can therefore be used as the
  // subscript directly.
  std::vector<ListPlace> progs;
  std::vector<int> tpPlace;  // 1-based among its satellite's
  std::vector<int> tpSat;    // its satellite's place, 0 for none held

  // A satellite's place is its visible index from 1, so only the
  // transponders' places need counting.
  explicit Where(const Database& db) : progs(ListPlaces(db)) {
    for (const TpPlace& t : TpPlaces(db)) tpPlace.push_back(t.number);
    for (const TPNodeParam& t : db.tps())
      tpSat.push_back(db.SatIndex(t.SatNodeID) + 1);
  }
};

// Places count from 0 inside and from 1 for people, which leaves 0 free to mean no number. Place
// 11 in the TV list gives 12; a missing record and one in neither list both give 0.
int Number(const Where& p, int index) {
  if (index < 0) return 0;
  const ListPlace& at = p.progs[static_cast<std::size_t>(index)];
  return at.list == ReceiverList::kOther ? 0 : at.place + 1;
}

// "TV 12", "Radio 3", or that the save leaves it out.
std::string PlaceWords(const ListPlace& at) {
  switch (at.list) {
    case ReceiverList::kTv:
      // TRANSLATORS: a program's place as the receiver numbers it, in
      // "Sky News: TV 12 -> TV 1" and "Deleted "Sky News" (TV 12)".
      return Tr("TV {number}", {{"number", at.place + 1}});
    case ReceiverList::kRadio:
      return Tr("Radio {number}", {{"number", at.place + 1}});
    default:
      // TRANSLATORS: in place of "TV 12" for a program the save leaves out.
      return Tr("not saved");
  }
}

// In the page's form: the sentences are for a person, in the page as in
// the tool.
std::string Name(const ProgNodeParam& p, NameEncoding encoding) {
  // Emptiness is tested on the stored bytes, so the placeholder stands for a name without bytes,
  // not for one that merely reads oddly.
  const std::string bytes = NameBytes(p);
  return bytes.empty() ? std::string(Tr("(no name)"))
                       : ReadingText(bytes, encoding);
}

void SayProgram(const Database& a, const Database& b, const Where& pa,
                const Where& pb, NameEncoding encoding, ListEdit* e) {
  // Relies on at least one of before and after being a valid index. A removed program has only its
  // side in a, so its name, list and place come from there; for the others b's values are the
  // current ones.
  const bool inB = e->after >= 0;
  const ProgNodeParam& p =
      inB ? b.progs()[static_cast<std::size_t>(e->after)]
          : a.progs()[static_cast<std::size_t>(e->before)];
  const ListPlace here = inB ? pb.progs[static_cast<std::size_t>(e->after)]
                             : pa.progs[static_cast<std::size_t>(e->before)];
  e->name = Name(p, encoding);
  e->list = here.list;
  // Set for every kind of change, not just moves. Number turns an index of -1 into 0, so an added
  // program has from 0 and a removed one has to 0.
  e->from = Number(pa, e->before);
  e->to = Number(pb, e->after);
  const std::string place = PlaceWords(here);
  switch (e->change) {
    // Needs both indices: place already holds b's words, and a's are looked up here. A program
    // going from place 11 to place 0 of the TV list reads "TV 12 → TV 1", and one that loses its
    // list ends in "not saved".
    case DiffChange::kMoved:
      e->line = Tr("{name}: {from} → {to}",
                   {{"name", e->name},
                    {"from", PlaceWords(pa.progs[static_cast<std::size_t>(
                                 e->before)])},
                    {"to", place}});
      break;
    case DiffChange::kRenamed:
      // Only a rename fills old_name; for the other changes it stays empty.
      e->old_name = Name(a.progs()[static_cast<std::size_t>(e->before)],
                         encoding);
      e->line = Tr("Renamed \"{old}\" to \"{new}\" ({place})",
                   {{"old", e->old_name}, {"new", e->name}, {"place", place}});
      break;
    case DiffChange::kRemoved:
      e->line = Tr("Deleted \"{name}\" ({place})",
                   {{"name", e->name}, {"place", place}});
      break;
    case DiffChange::kAdded:
      e->line = Tr("Added \"{name}\" as {place}",
                   {{"name", e->name}, {"place", place}});
      break;
    case DiffChange::kChanged:
      e->line = Tr("Changed \"{name}\" ({place}) beyond its name and place",
                   {{"name", e->name}, {"place", place}});
      break;
  }
}

// Adding 1 serves two ends: it makes the index a place, and turns the -1 of a missing side into 0.
// A satellite removed from index 2 has from 3 and to 0, so the sentence takes its number from
// from.
void SaySatellite(ListEdit* e) {
  e->from = e->before + 1;
  e->to = e->after + 1;
  const int here = e->after >= 0 ? e->to : e->from;
  switch (e->change) {
    case DiffChange::kRemoved:
      e->line = Tr("Deleted satellite {number}", {{"number", here}});
      break;
    case DiffChange::kAdded:
      e->line = Tr("Added satellite {number}", {{"number", here}});
      break;
    case DiffChange::kMoved:
      e->line = Tr("Moved satellite {from} to place {to}",
                   {{"from", e->from}, {"to", e->to}});
      break;
    default:
      e->line = Tr("Changed the bytes of satellite {number}",
                   {{"number", here}});
      break;
  }
}

void SayTransponder(const Where& pa, const Where& pb, ListEdit* e) {
  // Guards the lookup for the side that lacks the transponder, where the index is -1 and the place
  // becomes 0.
  const auto at = [](const std::vector<int>& v, int i) {
    return i < 0 ? 0 : v[static_cast<std::size_t>(i)];
  };
  e->from = at(pa.tpPlace, e->before);
  e->to = at(pb.tpPlace, e->after);
  e->satellite = e->after >= 0 ? at(pb.tpSat, e->after)
                               : at(pa.tpSat, e->before);
  const int here = e->after >= 0 ? e->to : e->from;
  switch (e->change) {
    case DiffChange::kRemoved:
      e->line = Tr("Deleted transponder {number} of satellite {satellite}",
                   {{"number", here}, {"satellite", e->satellite}});
      break;
    case DiffChange::kAdded:
      e->line = Tr("Added transponder {number} of satellite {satellite}",
                   {{"number", here}, {"satellite", e->satellite}});
      break;
    // The sentence mixes the two sides: from is counted in a, while to and the satellite's place
    // are b's.
    case DiffChange::kMoved:
      e->line = Tr(
          "Moved transponder {from} of satellite {satellite} to place {to}",
          {{"from", e->from}, {"to", e->to}, {"satellite", e->satellite}});
      break;
    default:
      e->line =
          Tr("Changed the bytes of transponder {number} of satellite "
             "{satellite}",
             {{"number", here}, {"satellite", e->satellite}});
      break;
  }
}

}  // namespace

std::vector<ListEdit> ListEdits(const Database& a, const Database& b,
                                NameEncoding encoding) {
  // Counted once for all lines, since each walks a whole database.
  const Where pa(a), pb(b);
  std::vector<ListEdit> edits;
  for (DiffLine& l : DiffLines(a, b)) {
    ListEdit e;
    e.record = l.record;
    e.change = l.change;
    e.before = l.before;
    e.after = l.after;
    e.program = l.program;
    // The line's text is moved out, not copied, which is why the loop takes the lines by non-const
    // reference. Nothing reads l.text after this.
    e.detail = std::move(l.text);
    if (e.record == DiffRecord::kProgram)
      SayProgram(a, b, pa, pb, encoding, &e);
    else if (e.record == DiffRecord::kSatellite)
      SaySatellite(&e);
    else
      SayTransponder(pa, pb, &e);
    edits.push_back(std::move(e));
  }
  return edits;
}

}  // namespace chanbase_cli
