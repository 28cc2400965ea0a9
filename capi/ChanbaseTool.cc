// The tool's C API: each function runs the tool's own step on the database
// the library holds and hands its answer, or its error lines, back as text
// instead of printing them. Nothing here decides anything the tool does not.
#include "chanbase/ChanbaseTool.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Apply.h"
#include "Check.h"
#include "Console.h"
#include "Copy.h"
#include "Database.h"
#include "DeleteCascade.h"
#include "Diff.h"
#include "EditSteps.h"
#include "Export.h"
#include "FileFacts.h"
#include "Fold.h"
#include "ListEdits.h"
#include "Names.h"
#include "Places.h"
#include "ReceiverLists.h"
#include "Reading.h"
#include "Refusal.h"
#include "Reorder.h"
#include "Replace.h"
#include "SaveEffects.h"
#include "Table.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"
#include "session/EditSession.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;
using chanbase_i18n::TrNoop;
namespace {

using Json = nlohmann::ordered_json;

// What the held database and the other one are called in the tool's
// messages, where the tool would name FILE and OTHER or REF
// (ChanbaseToolNameDatabases).
// Empty: the tool's own words for them.
std::string g_held;
// Like g_held, this lasts for the whole process until the next ChanbaseToolNameDatabases. HeldName
// and OtherName read the two at each use, so a new name shows from the next message on.
std::string g_other;

// The fallback is translated at each call rather than stored, so it follows whatever language
// ChanbaseToolSetLanguage chose last.
std::string HeldName() {
  return g_held.empty() ? std::string(Tr("the database")) : g_held;
}
// The fallback differs by caller: a copy speaks of "the other database", a reorder of "the
// reference". Callers pass it untranslated, marked with TrNoop, and the translation happens here,
// only when no name was set.
std::string OtherName(const char* tools) {
  return g_other.empty() ? std::string(Tr(tools)) : g_other;
}

// Names may hold any byte; JSON gets them replaced, never a throw.
std::string Dump(const Json& doc) {
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// On an unknown code the error is printed and *list stays untouched, so callers must not read it
// after false. LIST_OWN has no case here: MoveList takes it out beforehand, and
// ChanbaseToolCopyTo, which calls this directly, refuses it.
bool ListOf(int32_t code, ReceiverList* list) {
  switch (code) {
    case CHANBASE_TOOL_LIST_TV:
      *list = ReceiverList::kTv;
      return true;
    case CHANBASE_TOOL_LIST_RADIO:
      *list = ReceiverList::kRadio;
      return true;
    case CHANBASE_TOOL_LIST_OTHER:
      *list = ReceiverList::kOther;
      return true;
    case CHANBASE_TOOL_LIST_ALL:
      *list = ReceiverList::kAll;
      return true;
    default:
      PrintError(Tr("no such list: {code}", {{"code", code}}));
      return false;
  }
}

// The list of a move: the one the code names, or with LIST_OWN the one
// that holds all the programs.
int MoveList(const Database& db, int32_t code, const std::vector<int32_t>& ids,
             ReceiverList* list) {
  // With a list named by its code the IDs are not looked at here, so an ID that names no program
  // is left for the caller's next step to find. Only LIST_OWN has to turn them into indexes first,
  // as the list is derived from the programs themselves.
  if (code != CHANBASE_TOOL_LIST_OWN)
    return ListOf(code, list) ? kExitOk : kExitUnreadable;
  std::vector<int> indexes;
  const int rc = ProgramIndexes(db, ids, &indexes);
  return rc != kExitOk ? rc : ListOfPrograms(db, indexes, list);
}

bool PlaceOf(int32_t code, int32_t at, Place* place) {
  // The public place code is the index into this table, so the order of the entries is part of the
  // API: code 0 gives kNumber, code 3 gives kBefore, code 5 gives kBy. A new kind goes at the end,
  // or the existing codes change their meaning.
  static const PlaceKind kKinds[] = {PlaceKind::kNumber, PlaceKind::kTop,
                                     PlaceKind::kBottom, PlaceKind::kBefore,
                                     PlaceKind::kAfter,  PlaceKind::kBy};
  // The code comes straight from the host, so both ends are checked before it is used as an index.
  // The upper bound follows the table's size; with six entries, 6 is the first code refused.
  if (code < 0 ||
      code >= static_cast<int32_t>(sizeof kKinds / sizeof kKinds[0])) {
    PrintError(Tr("no such place: {code}", {{"code", code}}));
    return false;
  }
  place->kind = kKinds[code];
  // The number is stored unchecked and whatever the kind; what it may be depends on the list and
  // is judged by the step that receives the place.
  place->at = at;
  return true;
}

// Adds the printed reason to NameEncodingOfCode, so that a caller in a Run step only has to return
// kExitUnreadable.
bool EncodingOf(int32_t code, NameEncoding* encoding) {
  if (NameEncodingOfCode(code, encoding)) return true;
  PrintError(Tr("no such encoding: {code}", {{"code", code}}));
  return false;
}

// Copies text into memory the caller frees with ChanbaseToolFree, with a
// NUL behind it.
ChanbaseToolResult Hand(int32_t result, const std::string& text,
                        char** out) {
  // A host that does not want the text may pass NULL and still gets the result code. Nothing is
  // allocated then, so there is nothing for it to free.
  if (out == nullptr) return result;
  *out = static_cast<char*>(std::malloc(text.size() + 1));
  // Without memory for the text even a successful step answers CHANBASE_TOOL_FAILED, and *out is
  // NULL. Only the code changes here: what the step did to the held database is not undone.
  if (*out == nullptr) return CHANBASE_TOOL_FAILED;
  // The copy goes by size rather than up to a NUL, so the bytes arrive as they are in the string.
  // The block is one byte larger than the text: an answer of "ab" takes three bytes, and an empty
  // one still takes one for its NUL.
  std::memcpy(*out, text.data(), text.size());
  (*out)[text.size()] = '\0';
  return result;
}

// Each line gets its LF, the last one included, so two problems give "a\nb\n" and none give an
// empty text. A host can count the LFs to count the lines.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + '\n';
  return text;
}

// Runs a tool step with its errors caught as text: the answer on success,
// the error lines otherwise. No exception leaves it. An edit's answer on
// success carries the notes the tool prints beside it (withNotes), a line
// each behind the answer, since a host has no stderr to read them on.
template <class Step>
ChanbaseToolResult Run(char** out, Step step, bool withNotes = false) {
  // Both strings live outside the try block, so error lines printed before an exception are still
  // there when the handlers add theirs. The step's exit code is handed on as the result without a
  // mapping, which means the kExit values and the CHANBASE_TOOL results have to stay equal in
  // number.
  std::string errors, answer;
  // The sink is one setting for the whole tool and points at a local string here, so it has to be
  // taken away again before this function returns. It also means that a step must not call another
  // function that uses Run: the inner call would clear the sink, and later errors of the outer
  // step would miss its text.
  SetErrorSink(&errors);
  int rc;
  try {
    rc = step(&answer);
  } catch (const std::bad_alloc&) {
    rc = CHANBASE_TOOL_FAILED;
    errors += std::string(Tr("out of memory")) + '\n';
  } catch (...) {
    rc = CHANBASE_TOOL_FAILED;
    errors += std::string(Tr("an internal error of the tool")) + '\n';
  }
  SetErrorSink(nullptr);
  // A failure is not handed back without a word: a step that returned an error code but printed
  // nothing gets this general line.
  if (rc != kExitOk && errors.empty())
    errors = std::string(Tr("refused")) + '\n';
  // For example, the answer "moved 2 programs" with the errors "note a\nnote b\n" becomes "moved 2
  // programs\nnote a\nnote b". The test for empty must stay, as pop_back needs a character to
  // remove. Without withNotes, what was printed during a successful step is dropped.
  if (rc == kExitOk && withNotes && !errors.empty()) {
    errors.pop_back();  // the last line's LF: an answer ends without one
    answer += '\n' + errors;
  }
  try {
    return Hand(rc, rc == kExitOk ? answer : errors, out);
  } catch (...) {
    // The pointer is cleared so that a host may pass it to ChanbaseToolFree whatever the result
    // was.
    if (out != nullptr) *out = nullptr;
    return CHANBASE_TOOL_FAILED;
  }
}

// This has to pass before FromRecords, which does arithmetic on the pointers and trusts the
// counts. A NULL array is accepted only with a count of zero, so a caller without satellites need
// not invent an array. NULL for the whole set is refused here; RecordsOrHeld gives it a meaning of
// its own before asking.
bool ValidRecords(const ChanbaseToolRecords* r) {
  return r != nullptr && r->satCount >= 0 && r->tpCount >= 0 &&
         r->progCount >= 0 && (r->satCount == 0 || r->sats != nullptr) &&
         (r->tpCount == 0 || r->tps != nullptr) &&
         (r->progCount == 0 || r->progs != nullptr);
}

// The vectors copy the records, so the database built here does not depend on the caller's arrays
// after this point. The records must have passed ValidRecords.
Database FromRecords(const ChanbaseToolRecords& r) {
  Database db;
  db.Assign(std::vector<SatNodeParam>(r.sats, r.sats + r.satCount),
            std::vector<TPNodeParam>(r.tps, r.tps + r.tpCount),
            std::vector<ProgNodeParam>(r.progs, r.progs + r.progCount));
  return db;
}

// Takes a new snapshot at each call. An edit made later through the library does not show in a
// Database fetched before it, and this is why functions that compare or report on an edit call
// this once before and once after.
Database Held() {
  Database db;
  db.Refresh();
  return db;
}

// The return type is int on purpose. The lambdas given to Run mostly let the compiler deduce their
// return type, which demands the same type from each return statement; that is also why they cast
// the kExit constants to int.
int BadArguments() {
  PrintError(Tr("an argument is missing, or a count is negative"));
  return kExitUnreadable;
}

// The held database as an edit's target: no load, no save, the edit's line
// into *line.
// No person watches a host's call: a table from a pipe that sends no data
// ends it after a bounded wait.
struct TableWait {
  // The limit is a setting of the whole tool, so it is tied to a scope: the destructor puts it
  // back to 0 on an early return and on an exception alike. It goes back to 0 and not to an
  // earlier value, so two of these must not be nested.
  TableWait() { SetTableWait(CHANBASE_TOOL_TABLE_WAIT); }
  ~TableWait() { SetTableWait(0); }
};

// The edit writes its line through the pointer while it runs, so the string has to outlive the
// target. In ordinary edits it is Run's answer; callers that wrap the line in JSON pass a string
// of their own. The file member holds a name for messages here, not a path to open.
EditTarget HeldTarget(std::string* line) {
  EditTarget target;
  target.file = HeldName();
  target.held = line;
  return target;
}

// Callers check for a negative count and for a missing array first; with a count of zero the
// pointer may be NULL and the result is empty.
std::vector<int32_t> Ids(const int32_t* ids, int32_t count) {
  return std::vector<int32_t>(ids, ids + count);
}

// Saves the held database and loads what was saved, as the tool's next
// command finds a file it wrote: node IDs become positions.
int SaveAndReload() {
  // The records read back are not used from here; callers take them with Held() afterwards. Node
  // IDs a host noted before this call may name other records after it, so they must be fetched
  // again.
  Database ignored;
  return SaveAndReadBack(&ignored, "");
}

// A list wholly reordered has thousands of edits: each is written field by
// field rather than built as an object of its own first, which costs the
// page more than finding them.
void Key(const char* key, std::string* out) {
  *out += out->back() == '{' ? "\"" : ",\"";
  *out += key;
  *out += "\":";
}
void Field(const char* key, const std::string& value, std::string* out) {
  // Key decides on the comma by the last character written: after "{" it writes "line": and after
  // anything else ,"detail":. The text must therefore already hold the opening brace. A value that
  // itself ends in "{" does no harm, since its closing quote comes last.
  Key(key, out);
  *out += Dump(Json(value));
}
// Chosen for numbers, while string literals and table entries go to the overload above. The digits
// need no escaping, so this one skips the JSON value altogether.
void Field(const char* key, int value, std::string* out) {
  Key(key, out);
  *out += std::to_string(value);
}

// Starting from an explicit array makes two equal databases answer [] instead of null. It also
// settles what push_back does with the braces: on an array, the two pairs are added as one object.
Json DiffJson(const Database& before, const Database& after) {
  Json out = Json::array();
  for (const DiffLine& l : DiffLines(before, after))
    out.push_back({{"line", l.text}, {"program", l.program}});
  return out;
}

// An edit step of the tool, run on the held database.
// The rule and the programs of a find and replace; false after the reason
// was printed.
int ReplaceArguments(const Database& db, const char* from, const char* to,
                     int32_t flags, int32_t encoding, const int32_t* progIds,
                     int32_t count, ReplaceRule* rule,
                     std::vector<int32_t>* ids) {
  // A count of -1 stands for all programs, 0 for an empty choice, and anything lower is refused.
  // With -1 progIds is not looked at and may be NULL. The texts are checked here because assigning
  // a NULL pointer to a std::string is undefined.
  if (from == nullptr || to == nullptr || count < -1 ||
      (count > 0 && progIds == nullptr))
    return BadArguments();
  if (!EncodingOf(encoding, &rule->encoding)) return kExitUnreadable;
  rule->from = from;
  rule->to = to;
  rule->regex = (flags & CHANBASE_TOOL_REPLACE_REGEX) != 0;
  rule->ignoreCase = (flags & CHANBASE_TOOL_REPLACE_IGNORE_CASE) != 0;
  // Without this flag the form keeps the default that ReplaceRule gives it.
  // CHANBASE_TOOL_REPLACE_SKIP_REFUSED is not read here, since it changes what happens to refused
  // names and not the rule; ChanbaseToolReplace reads it itself.
  if ((flags & CHANBASE_TOOL_REPLACE_AS_READ) != 0)
    rule->form = TypedForm::kAsRead;
  if (count < 0) {
    // The IDs are appended in visible order, so the caller's vector is expected to be empty; the
    // other branch replaces its contents. IDs the caller names are not checked against the
    // database here.
    for (const ProgNodeParam& p : db.progs()) ids->push_back(p.NodeID);
  } else {
    ids->assign(progIds, progIds + count);
  }
  return kExitOk;
}

// The records a question is about: those a caller read from the library,
// or the held database's read now. False when records are malformed.
bool RecordsOrHeld(const ChanbaseToolRecords* records, Database* db) {
  // NULL is a valid wish here and means the database as it is held at this moment, unlike in the
  // comparing functions, where NULL records are an error. Nothing is printed on false, so the
  // caller has to return BadArguments.
  if (records == nullptr) {
    *db = Held();
    return true;
  }
  if (!ValidRecords(records)) return false;
  *db = FromRecords(*records);
  return true;
}

// Numbers as a JSON array. The answers a page asks for at every edit hold
// thousands of them, written here without a document built first.
std::string Numbers(const std::vector<int>& values) {
  std::string out = "[";
  // Five characters a value cover four digits and a comma, and the two are the brackets. It is an
  // estimate only: longer numbers make the string grow.
  out.reserve(values.size() * 5 + 2);
  // A 32-bit int needs at most 11 characters, as in -2147483648, so to_chars cannot run out of
  // room and its error code is not looked at. It writes no NUL, which is why the append below goes
  // by r.ptr.
  char digits[16];
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, values[i]);
    out.append(digits, r.ptr);
  }
  return out + ']';
}

// Which list each program is in, the lists' visible indexes in order, as
// a JSON object; with numbers, each program's number in its list too, by
// visible index.
std::string ListsText(const Database& db, std::vector<int>* numbers) {
  // One vector for each of the lists a program can be in, indexed by the value of ReceiverList, so
  // kTv, kRadio and kOther must stay 0, 1 and 2. No place may carry kAll, which has no vector
  // here.
  std::vector<int> members[3];
  const std::vector<ListPlace> places = ListPlaces(db);
  // Places count on in the library's order, as the lists are read.
  for (std::size_t i = 0; i < places.size(); ++i) {
    members[static_cast<int>(places[i].list)].push_back(static_cast<int>(i));
    // Places count from 0 and the numbers shown from 1. With programs in the order TV, radio, TV
    // the lists are tv [0,2], radio [1] and other [], and the numbers are [1,1,2]. The numbers are
    // appended, so the caller passes an empty vector.
    if (numbers != nullptr) numbers->push_back(places[i].place + 1);
  }
  return "{\"tv\":" + Numbers(members[0]) + ",\"radio\":" +
         Numbers(members[1]) + ",\"other\":" + Numbers(members[2]) + "}";
}

// check's problems: those of the file at path (none looked at for NULL),
// then those of the held records.
int CheckProblems(const char* path, std::vector<std::string>* problems) {
  if (path != nullptr) {
    FileFacts facts;
    const int rc = ReadFactsOrFail(path, &facts);
    // When the file's facts cannot be read, the check ends here and the held records are not
    // looked at, so a host gets the reason alone and no partial list.
    if (rc != kExitOk) return rc;
    *problems = FileProblems(facts);
  }
  for (std::string& p : RecordProblems(Held())) problems->push_back(std::move(p));
  return kExitOk;
}

// What the next save drops or leaves out, a line per record.
std::vector<std::string> SaveEffectLines(const Database& db) {
  std::vector<std::string> lines;
  // Satellites have no loop of their own here: the lines speak of transponders first and then of
  // programs, each in the database's order.
  for (const TPNodeParam& t : db.tps()) {
    const std::string why = WhyDropped(db, t);
    if (!why.empty())
      lines.push_back(
          Tr("transponder {id}: {why}", {{"id", t.NodeID}, {"why", why}}));
  }
  for (const ProgNodeParam& p : db.progs()) {
    std::string why = WhyDropped(db, p);
    // The service type is asked about only when the program is not dropped already, so a program
    // gets one line at most, and the reason for dropping wins over the type.
    if (why.empty() && !SaveWritesType(p.ServiceType))
      why = Tr("left out: service type {type} is not saved",
               {{"type", p.ServiceType}});
    if (!why.empty())
      lines.push_back(Tr("program {id} {name}: {why}",
                         {{"id", p.NodeID}, {"name", Quoted(p)}, {"why", why}}));
  }
  return lines;
}

// A name as read, as the header's JSON gives it: a string, or its parts.
Json AsReadJson(const std::vector<std::string>& parts) {
  // A host has to expect both forms: the single part "News" becomes the string "News", the parts
  // "a" and "b" become ["a","b"]. No parts at all become an empty array, since only a count of one
  // is treated apart.
  if (parts.size() == 1) return parts[0];
  return Json(parts);
}

// The common path of the edits that are an EditStep: Run catches errors, RunEdit calls the step
// with the database and the string for its line, and notes are added to the answer. The step runs
// before this returns, so lambdas may capture the caller's parameters by reference.
ChanbaseToolResult Edit(char** out, const EditStep& step) {
  return Run(
      out,
      [&](std::string* answer) { return RunEdit(HeldTarget(answer), step); },
      true);
}

// A typed name in the form given, as ChanbaseToolTypedText answers.
ChanbaseToolResult Typed(TypedForm form, const char* typed,
                         size_t typedLength, int32_t encoding,
                         const char* like, size_t likeLength, char** text,
                         size_t* length) {
  // Kept outside the step because the length is reported after Run is done. The answer goes out as
  // a plain char pointer, and this tells the host how many bytes belong to the name.
  std::size_t size = 0;
  const ChanbaseToolResult rc = Run(text, [&](std::string* answer) {
    NameEncoding e;
    // The typed text must be there even when it is empty, while the name to follow is optional:
    // NULL is accepted for it as long as its length is 0.
    if (typed == nullptr || (like == nullptr && likeLength > 0))
      return BadArguments();
    if (!EncodingOf(encoding, &e)) return static_cast<int>(kExitUnreadable);
    // A NUL typed as itself is the zero byte no name holds, refused as a
    // typed \x00 is: typing it as \xNN, as for other control bytes, would
    // not help.
    if (std::memchr(typed, '\0', typedLength) != nullptr) {
      PrintError(NewNameProblem(std::string(1, '\0')));
      return static_cast<int>(kExitFailed);
    }
    // The name it replaces ends at its NUL, as ProgNodeParam's field does.
    const void* end = likeLength ? std::memchr(like, '\0', likeLength) : nullptr;
    if (end != nullptr)
      likeLength = static_cast<size_t>(static_cast<const char*>(end) - like);
    // The typed text is parsed with the old name at hand, or with an empty string when the host
    // gave none. A problem is printed in the parser's words and ends in kExitFailed, which lets a
    // host tell a refused name from a malformed call.
    const TypedName name =
        ParseTypedName(std::string(typed, typedLength), e,
                       like != nullptr ? std::string(like, likeLength) : "",
                       form);
    if (!name.ok()) {
      PrintError(name.problem);
      return static_cast<int>(kExitFailed);
    }
    *answer = name.bytes;
    size = name.bytes.size();
    return static_cast<int>(kExitOk);
  });
  // Set on failure too, so a host does not read a stale length next to an error text. The result
  // decides and not the size alone: the step may have succeeded and the copy in Hand failed, and
  // then the length is 0 as well.
  if (length != nullptr) *length = rc == CHANBASE_TOOL_OK ? size : 0;
  return rc;
}

// Every field of a record as the public header declares it, in order:
// name, offset, size. Front ends decode records and label their bytes by
// these alone, so a field moved in the header moves for them too.
#define CHANBASE_FIELD(Record, field) \
  Json::array({#field, offsetof(Record, field), sizeof(Record::field)})

// Offsets and sizes come from the compiler, but the list of fields is kept by hand: a field added
// to the header must be added here, in its place, or front ends will not know of it. The name is
// the field's spelling in the source, so renaming a field changes the text hosts look it up by.
// The two functions below work the same way.
Json SatFields() {
  return Json::array({CHANBASE_FIELD(SatNodeParam, Opaque0),
                      CHANBASE_FIELD(SatNodeParam, Used),
                      CHANBASE_FIELD(SatNodeParam, NodeID),
                      CHANBASE_FIELD(SatNodeParam, Spare86)});
}
Json TPFields() {
  return Json::array({CHANBASE_FIELD(TPNodeParam, Opaque0),
                      CHANBASE_FIELD(TPNodeParam, SatNodeID),
                      CHANBASE_FIELD(TPNodeParam, Opaque24),
                      CHANBASE_FIELD(TPNodeParam, Used),
                      CHANBASE_FIELD(TPNodeParam, Spare37),
                      CHANBASE_FIELD(TPNodeParam, NodeID)});
}
Json ProgFields() {
  return Json::array({CHANBASE_FIELD(ProgNodeParam, Name),
                      CHANBASE_FIELD(ProgNodeParam, ProgNumber),
                      CHANBASE_FIELD(ProgNodeParam, Opaque66),
                      CHANBASE_FIELD(ProgNodeParam, SatNodeID),
                      CHANBASE_FIELD(ProgNodeParam, Opaque71),
                      CHANBASE_FIELD(ProgNodeParam, TPNodeID),
                      CHANBASE_FIELD(ProgNodeParam, Opaque74),
                      CHANBASE_FIELD(ProgNodeParam, ServiceType),
                      CHANBASE_FIELD(ProgNodeParam, ProgFlags),
                      CHANBASE_FIELD(ProgNodeParam, Opaque82),
                      CHANBASE_FIELD(ProgNodeParam, Used),
                      CHANBASE_FIELD(ProgNodeParam, Spare165),
                      CHANBASE_FIELD(ProgNodeParam, NodeID)});
}
#undef CHANBASE_FIELD

}  // namespace
}  // namespace chanbase_cli

using namespace chanbase_cli;

extern "C" {

// The memory comes from malloc in Hand, and has to go back to the same C runtime, which need not
// be the one the host is linked to. NULL is accepted and does nothing.
void CHANBASE_CALL ChanbaseToolFree(char* text) { std::free(text); }

ChanbaseToolResult CHANBASE_CALL ChanbaseToolEscapeName(const char* name,
                                                        size_t length,
                                                        char** text) {
  // Passes the work on without a Run of its own, which would interfere with the error sink of the
  // inner call.
  return ChanbaseToolShowName(name, length, CHANBASE_TOOL_ENCODING_BYTES,
                              text);
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolShowName(const char* name,
                                                      size_t length,
                                                      int32_t encoding,
                                                      char** text) {
  return Run(text, [&](std::string* answer) {
    NameEncoding e;
    // A NULL name is an empty name as long as the length is 0. The memchr below is guarded by the
    // length for the same reason, as it may not be given a NULL pointer.
    if (name == nullptr && length > 0) return BadArguments();
    if (!EncodingOf(encoding, &e)) return static_cast<int>(kExitUnreadable);
    // A name ends at its NUL, as ProgNodeParam's field does.
    const void* end = length ? std::memchr(name, '\0', length) : nullptr;
    if (end != nullptr)
      length = static_cast<size_t>(static_cast<const char*>(end) - name);
    *answer = ShowName(reinterpret_cast<const uint8_t*>(name), length, e);
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolTypedName(
    const char* typed, int32_t encoding, const char* like, size_t likeLength,
    char** text, size_t* length) {
  // As strlen stops at the first NUL, the refusal of a typed NUL in Typed cannot be reached from
  // here; a host whose text may hold one needs ChanbaseToolTypedText. For NULL the length is 0,
  // and Typed then refuses the missing text.
  return ChanbaseToolTypedText(typed, typed != nullptr ? std::strlen(typed) : 0,
                               encoding, like, likeLength, text, length);
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolTypedText(
    const char* typed, size_t typedLength, int32_t encoding, const char* like,
    size_t likeLength, char** text, size_t* length) {
  return Typed(TypedForm::kEscaped, typed, typedLength, encoding, like,
               likeLength, text, length);
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolTypedAsRead(
    const char* typed, size_t typedLength, int32_t encoding, const char* like,
    size_t likeLength, char** text, size_t* length) {
  return Typed(TypedForm::kAsRead, typed, typedLength, encoding, like,
               likeLength, text, length);
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolNameAsRead(const char* name,
                                                        size_t length,
                                                        int32_t encoding,
                                                        char** text) {
  return Run(text, [&](std::string* answer) {
    NameEncoding e;
    if (name == nullptr && length > 0) return BadArguments();
    if (!EncodingOf(encoding, &e)) return static_cast<int>(kExitUnreadable);
    const std::string bytes(name != nullptr ? name : "", length);
    // Without a NUL, find gives npos and substr takes the whole string. With the four bytes A, B,
    // NUL, C only "AB" is read, and both the name and the table words come from that same part.
    const std::string upToNul = bytes.substr(0, bytes.find('\0'));
    *answer = Dump({{"name", AsReadJson(ReadingParts(upToNul, e))},
                    {"table", TableWords(upToNul, e)}});
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolCheckName(const char* name,
                                                       size_t length,
                                                       char** text) {
  return Run(text, [&](std::string*) {
    if (name == nullptr && length > 0) return BadArguments();
    // The name is judged at its full length, with a NUL inside it included, and is not cut there
    // as it is when a name is shown. On success the answer is an empty text, so the result code is
    // what tells the host.
    const std::string problem =
        NewNameProblem(std::string(name ? name : "", length));
    if (problem.empty()) return static_cast<int>(kExitOk);
    PrintError(problem);
    return static_cast<int>(kExitFailed);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolSetLanguage(const char* language) {
  // There is no text to return, so Run is not used; NULL is tested first and counts as a failure,
  // like a language that is not accepted.
  return language != nullptr && chanbase_i18n::SetLanguage(language)
             ? CHANBASE_TOOL_OK
             : CHANBASE_TOOL_FAILED;
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolExplain(int32_t operation,
                                                     int32_t result,
                                                     char** text) {
  return Run(text, [&](std::string* answer) {
    // The same result number is worded by the function for the operation it came from, so the host
    // has to say which one it called. The number is passed on unchecked.
    switch (operation) {
      case CHANBASE_TOOL_EXPLAIN_LOAD: *answer = ExplainLoad(result); break;
      case CHANBASE_TOOL_EXPLAIN_SAVE: *answer = ExplainSave(result); break;
      case CHANBASE_TOOL_EXPLAIN_EDIT: *answer = ExplainEdit(result); break;
      default:
        PrintError(Tr("no such operation: {code}", {{"code", operation}}));
        return static_cast<int>(kExitUnreadable);
    }
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolVisibleNodeIDs(int32_t kind,
                                                            int32_t* ids,
                                                            int32_t capacity,
                                                            int32_t* count) {
  int32_t limit;
  switch (kind) {
    case LIST_SAT: limit = CHANBASE_SAT_SLOT_COUNT; break;
    case LIST_TP: limit = CHANBASE_TP_SLOT_COUNT; break;
    case LIST_PROG: limit = CHANBASE_PROG_SLOT_COUNT; break;
    default: return CHANBASE_TOOL_UNREADABLE;
  }
  // An array is needed only when it has room, so a capacity of 0 with NULL works as a question for
  // the size. With 300 programs held it sets *count to 300 and returns CHANBASE_TOOL_FAILED, and a
  // second call with room for 300 gets the IDs. On these early returns *count is not written.
  if (count == nullptr || capacity < 0 || (capacity > 0 && ids == nullptr))
    return CHANBASE_TOOL_UNREADABLE;
  // Every record is read whole: the exports hand out nothing smaller. The
  // walk is bounded, as satellite indexes wrap at 256.
  alignas(8) unsigned char record[sizeof(ProgNodeParam)];
  // Gathered first: an array too small is left as it was.
  int32_t found[CHANBASE_PROG_SLOT_COUNT];
  // One array serves the three kinds, so it must be as long as the largest of them. Should the
  // slot counts ever change their order, the build stops here instead of the loop writing past the
  // end.
  static_assert(CHANBASE_PROG_SLOT_COUNT >= CHANBASE_TP_SLOT_COUNT &&
                    CHANBASE_PROG_SLOT_COUNT >= CHANBASE_SAT_SLOT_COUNT,
                "the largest list");
  int32_t n = 0;
  for (; n < limit; ++n) {
    // The first index without a record ends the walk, which leaves n as the number found. The
    // limit applies when the library keeps answering.
    if (GetNodeParamByVisibleIndex(kind, record, n) != RESULT_OK) break;
    // For transponders and programs the ID is copied out bytewise, which works at any alignment;
    // reading through a cast pointer would need the field to lie on a suitable address.
    int32_t id;
    if (kind == LIST_SAT)
      id = reinterpret_cast<SatNodeParam*>(record)->NodeID;
    else if (kind == LIST_TP)
      std::memcpy(&id, record + offsetof(TPNodeParam, NodeID), sizeof id);
    else
      std::memcpy(&id, record + offsetof(ProgNodeParam, NodeID), sizeof id);
    found[n] = id;
  }
  *count = n;
  // The count is already stored at this point, so a host learns how much room it needs from the
  // same call that failed.
  if (n > capacity) return CHANBASE_TOOL_FAILED;
  // The guard is needed for an empty list: ids may be NULL then, and memcpy must not be given NULL
  // even for zero bytes.
  if (n > 0) std::memcpy(ids, found, sizeof found[0] * static_cast<size_t>(n));
  return CHANBASE_TOOL_OK;
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolCheck(const char* path,
                                                   char** text) {
  return Run(text, [&](std::string* answer) {
    std::vector<std::string> problems;
    const int rc = CheckProblems(path, &problems);
    // Problems found are an answer and not a failure: the result is OK with a line for each, and
    // an empty text means there were none. An error code says that the check itself could not be
    // made.
    if (rc == kExitOk) *answer = Lines(problems);
    return rc;
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolFindings(char** text) {
  // Looks at the held records alone, with no file involved, so unlike the checks that take a path
  // it has no read error to report.
  return Run(text, [](std::string* answer) {
    *answer = Dump(RecordProblems(Held()));
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolSaveEffects(char** text) {
  return Run(text, [](std::string* answer) {
    *answer = Lines(SaveEffectLines(Held()));
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolCheckLines(const char* path,
                                                        char** text) {
  return Run(text, [&](std::string* answer) {
    std::vector<std::string> problems;
    const int rc = CheckProblems(path, &problems);
    // Carries the same problems in the same order as ChanbaseToolCheck, as a JSON array. A host
    // can take them one by one without splitting the text at line ends, and none at all is [].
    if (rc == kExitOk) *answer = Dump(problems);
    return rc;
  });
}

ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSaveReport(const ChanbaseToolRecords* records, char** text) {
  return Run(text, [&](std::string* answer) {
    Database db;
    if (!RecordsOrHeld(records, &db)) return BadArguments();
    const SaveEffects e = EffectsOfSave(db);
    // An entry holds the program's visible index and one of two things: "dropped" with the reason
    // in words, or "type" with the service type that is not written. Which key is there tells the
    // host which case it has.
    Json notSaved = Json::array();
    for (std::size_t i = 0; i < db.progs().size(); ++i) {
      const ProgNodeParam& p = db.progs()[i];
      const std::string why = WhyDropped(db, p);
      if (!why.empty())
        notSaved.push_back({{"index", i}, {"dropped", why}});
      else if (!SaveWritesType(p.ServiceType))
        notSaved.push_back({{"index", i}, {"type", p.ServiceType}});
    }
    std::vector<int> numbers, stored;
    // ListsText fills numbers as it runs, so it needs a statement of its own. Inside the long
    // expression below, the order in which the operands are evaluated is not fixed, and numbers
    // could be written out while still empty.
    const std::string lists = ListsText(db, &numbers);
    // These count through the whole database from 1, so three programs give [1,2,3], next to
    // numbers, which start again in each list.
    for (std::size_t i = 0; i < db.progs().size(); ++i)
      stored.push_back(static_cast<int>(i) + 1);
    const auto count = [](std::size_t n) { return std::to_string(n); };
    *answer = "{\"tpsDropped\":" + count(e.tpsDropped) +
              ",\"progsDropped\":" + count(e.progsDropped) +
              ",\"progsLeftOut\":" + count(e.progsLeftOut) +
              ",\"saved\":" + Numbers(SavedIndexes(db)) +
              ",\"notSaved\":" + Dump(notSaved) + ",\"lists\":" + lists +
              ",\"numbers\":" + Numbers(numbers) +
              ",\"stored\":" + Numbers(stored) +
              ",\"lines\":" + Dump(SaveEffectLines(db)) + "}";
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL
ChanbaseToolPlaces(const ChanbaseToolRecords* records, char** text) {
  return Run(text, [&](std::string* answer) {
    Database db;
    if (!RecordsOrHeld(records, &db)) return BadArguments();
    // By column: a page asks at every edit, and arrays of numbers are
    // quick to write and to read back.
    std::vector<int> satNumbers, satTps, satProgs, tpNumbers, tpProgs;
    // The arrays are parallel: entry 2 of number, transponders and programs speaks of the same
    // satellite. A value has to be added to all three in each round, or the columns drift apart.
    for (const SatPlace& s : SatPlaces(db)) {
      satNumbers.push_back(s.number);
      satTps.push_back(s.transponders);
      satProgs.push_back(s.programs);
    }
    for (const TpPlace& t : TpPlaces(db)) {
      tpNumbers.push_back(t.number);
      tpProgs.push_back(t.programs);
    }
    *answer = "{\"sats\":{\"number\":" + Numbers(satNumbers) +
              ",\"transponders\":" + Numbers(satTps) +
              ",\"programs\":" + Numbers(satProgs) +
              "},\"tps\":{\"number\":" + Numbers(tpNumbers) +
              ",\"programs\":" + Numbers(tpProgs) + "}}";
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL
ChanbaseToolNames(const ChanbaseToolRecords* records, int32_t encoding,
                  char** text) {
  return Run(text, [&](std::string* answer) {
    Database db;
    NameEncoding e;
    if (!RecordsOrHeld(records, &db)) return BadArguments();
    if (!EncodingOf(encoding, &e)) return static_cast<int>(kExitUnreadable);
    // One entry for each program in visible order, so a host finds a name by the program's index.
    // An entry is a string or an array of strings, whichever AsReadJson gives.
    Json out = Json::array();
    for (const ProgNodeParam& p : db.progs())
      out.push_back(AsReadJson(ReadingParts(NameBytes(p), e)));
    *answer = Dump(out);
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSearch(const ChanbaseToolRecords* records, const char* query,
                   int32_t encoding, int32_t prefix, char** text) {
  return Run(text, [&](std::string* answer) {
    Database db;
    NameEncoding e;
    // The query is tested first, so for a missing one the records are not even read. Both cases
    // give the same message about arguments.
    if (query == nullptr || !RecordsOrHeld(records, &db)) return BadArguments();
    if (!EncodingOf(encoding, &e)) return static_cast<int>(kExitUnreadable);
    // Folded once before the loop, as only the names change from one round to the next. The other
    // kind of search gets the query as it was typed.
    const std::string folded = FoldForSearch(query);
    Json out = Json::array();
    for (std::size_t i = 0; i < db.progs().size(); ++i) {
      const std::string bytes = NameBytes(db.progs()[i]);
      // Searching backwards from position 0 can only match at the start, so rfind tests the
      // beginning of the name without scanning the rest of it. A query that folds to nothing
      // matches all names this way. The hits are visible indexes, not node IDs.
      const bool hit =
          prefix != 0
              ? FoldForSearch(ReadingText(bytes, e)).rfind(folded, 0) == 0
              : NameMatchesSearch(bytes, query, e);
      if (hit) out.push_back(i);
    }
    *answer = Dump(out);
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolWhyRefused(const char* path,
                                                        int32_t result,
                                                        char** text) {
  return Run(text, [&](std::string* answer) {
    if (path == nullptr) return BadArguments();
    const Refusal r = WhyRefused(path, result);
    *answer = Dump(Json{{"sentence", r.sentence}, {"details", r.details}});
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolFileFacts(const char* path,
                                                       char** text) {
  return Run(text, [&](std::string* answer) {
    if (path == nullptr) return BadArguments();
    FileFacts f;
    const int rc = ReadFactsOrFail(path, &f);
    if (rc != kExitOk) return rc;
    *answer = Dump(Json{{"length", f.fileLength},
                        {"payloadLength", f.payloadLength},
                        {"storedChecksum", f.storedChecksum},
                        {"computedChecksum", f.computedChecksum},
                        {"checksumMatches", f.ChecksumMatches()},
                        {"trailer", Hex(f.trailer.data(), f.trailer.size())},
                        {"bytesBehindTrailer", f.bytesBehindTrailer},
                        {"longLayout", f.longLayout}});
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolExport(int32_t format,
                                                    const char* path,
                                                    char** text) {
  return Run(text, [&](std::string* answer) {
    // CSV is made from the held records alone and returns before the path is looked at, so the
    // path may be NULL for it.
    if (format == CHANBASE_TOOL_FORMAT_CSV) {
      *answer = ExportCsv(Held());
      return static_cast<int>(kExitOk);
    }
    if (format != CHANBASE_TOOL_FORMAT_JSON) {
      PrintError(Tr("no such format: {code}", {{"code", format}}));
      return static_cast<int>(kExitUnreadable);
    }
    FileFacts facts;
    std::string error;
    // JSON also states facts about a file, which has to be readable; the records still come from
    // the held database and not from that file. For NULL the file is not touched, so the message
    // names "(no path)" and its reason stays empty.
    if (path == nullptr || !ReadFileFacts(path, &facts, &error)) {
      PrintError(
          Tr("cannot read {file}: {reason}",
             {{"file", path ? Shown(path) : std::string(Tr("(no path)"))},
              {"reason", error}}));
      return static_cast<int>(kExitUnreadable);
    }
    *answer = ExportJson(facts, Held());
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDiff(const ChanbaseToolRecords* before, char** text) {
  return Run(text, [&](std::string* answer) {
    // The given records are the older side and the held database the newer one. NULL is an error
    // here, for comparing the held database with itself would tell nothing.
    if (!ValidRecords(before)) return BadArguments();
    *answer = Lines(DiffRecords(FromRecords(*before), Held()));
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolDuplicates(char** text) {
  return Run(text, [](std::string* answer) {
    // One line for each group, with visible indexes divided by spaces: the groups {3,7} and
    // {12,15,20} give "3 7\n12 15 20\n". They are positions and not node IDs, so they hold only
    // until the next edit.
    for (const std::vector<int>& group : DuplicateGroups(Held())) {
      std::string line;
      for (int index : group)
        line += (line.empty() ? "" : " ") + std::to_string(index);
      *answer += line + '\n';
    }
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolDuplicateGroups(char** text) {
  return Run(text, [](std::string* answer) {
    *answer = Dump(DuplicateGroups(Held()));
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolSelect(int32_t kind,
                                                    const int32_t* ids,
                                                    int32_t count) {
  if (count < 0 || (count > 0 && ids == nullptr))
    return CHANBASE_TOOL_UNREADABLE;
  // The new selection replaces the old one instead of adding to it, so a count of 0 just clears
  // it. The call also serves as the test of the kind: one the library does not take ends here as
  // unreadable.
  if (UnSelectAllNodes(kind) != RESULT_OK) return CHANBASE_TOOL_UNREADABLE;
  for (int32_t i = 0; i < count; ++i)
    if (SelectNode(kind, ids[i]) != RESULT_OK) {
      // An ID that cannot be selected clears what was selected so far, so that an edit on the
      // selection cannot run on half of what was asked for. The selection from before the call is
      // not brought back.
      UnSelectAllNodes(kind);
      return CHANBASE_TOOL_FAILED;
    }
  return CHANBASE_TOOL_OK;
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolDeleteSatellite(int32_t satNodeId,
                                                             char** text) {
  // The ID goes in as decimal text because DeleteStep takes its arguments in the form in which
  // they are typed on the command line. Only the member that is set tells it what to delete.
  EditArgs args;
  args.sat = std::to_string(satNodeId);
  return Edit(text, DeleteStep(args));
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolDeleteTransponder(int32_t tpNodeId,
                                                               char** text) {
  EditArgs args;
  args.tp = std::to_string(tpNodeId);
  return Edit(text, DeleteStep(args));
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolDeleteDuplicates(
    const int32_t* keepIds, int32_t count, char** text) {
  // The refusal goes through Run although no edit starts, as the message reaches the host only by
  // way of the error sink.
  if (count < 0 || (count > 0 && keepIds == nullptr))
    return Run(text, [](std::string*) { return BadArguments(); });
  EditArgs args;
  args.duplicates = true;
  // Without a wish of the caller's, the tool's own step decides which one of each group stays. The
  // code below is needed only to keep chosen ones.
  if (count == 0) return Edit(text, DeleteStep(args));
  // A set makes an ID given twice count once and gives a quick lookup. An ID that names a program
  // without duplicates passes too and changes nothing, as it turns up in no group.
  const std::set<int32_t> keep(keepIds, keepIds + count);
  return Edit(text, [keep](Database& db, std::string* done) -> int {
    // A keep ID that names no program is a mistake of the caller's, never
    // a wish to keep nothing.
    for (const int32_t id : keep)
      if (db.ProgIndex(id) < 0) {
        PrintError(
            Tr("no program has ID {id}, which is to be kept", {{"id", id}}));
        return static_cast<int>(kExitFailed);
      }
    std::vector<int> gone;
    for (const std::vector<int>& group : DuplicateGroups(db)) {
      // A group with no marked program keeps its first one, since kept starts at 0. In the group
      // [4,9,12] with the ID of program 9 given, kept becomes 1 and the indexes 4 and 12 go. With
      // two marked, kept would hold the last of them, which is why that case is refused next.
      std::size_t kept = 0, marked = 0;
      for (std::size_t k = 0; k < group.size(); ++k)
        if (keep.count(db.progs()[static_cast<std::size_t>(group[k])].NodeID)) {
          kept = k;
          ++marked;
        }
      // Refused while the groups are still being gone through, before anything is deleted, so an
      // error in a late group leaves the earlier ones whole as well.
      if (marked > 1) {
        PrintError(TrN(
            "{n} of the duplicates of program {id} is to be kept; keep one "
            "of each group",
            "{n} of the duplicates of program {id} are to be kept; keep one "
            "of each group",
            marked,
            {{"id", db.progs()[static_cast<std::size_t>(group[0])].NodeID}}));
        return static_cast<int>(kExitUnreadable);
      }
      for (std::size_t k = 0; k < group.size(); ++k)
        if (k != kept) gone.push_back(group[k]);
    }
    if (gone.empty()) {
      PrintError(Tr("no duplicates to delete"));
      return static_cast<int>(kExitFailed);
    }
    // Gathered group by group, the indexes need not ascend: the groups [2,9] and [3,5] give 9 and
    // then 5. They are sorted so that DeletePrograms gets them in the database's order.
    std::sort(gone.begin(), gone.end());
    const int rc = DeletePrograms(db, gone);
    if (rc != kExitOk) return rc;
    *done = TrN("deleted {n} program, each the repeat of another one kept",
                "deleted {n} programs, each the repeat of another one kept",
                gone.size());
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolCopy(
    const ChanbaseToolRecords* from, const int32_t* progIds, int32_t count,
    char** text) {
  return Run(
      text,
      [&](std::string* answer) {
        if (!ValidRecords(from) || count < 0 ||
            (count > 0 && progIds == nullptr))
          return BadArguments();
        // RunCopyFrom takes the IDs as text, the way they come from the command line. They are IDs
        // in the source records, not in the held database.
        std::vector<std::string> ids;
        for (int32_t i = 0; i < count; ++i)
          ids.push_back(std::to_string(progIds[i]));
        const EditTarget target = HeldTarget(answer);
        return RunCopyFrom(target, FromRecords(*from),
                           OtherName(TrNoop("the other database")), ids);
      },
      true);
}

ChanbaseToolResult CHANBASE_CALL
ChanbaseToolReorderLike(const ChanbaseToolRecords* ref, char** text) {
  return Run(
      text,
      [&](std::string* answer) {
        if (!ValidRecords(ref)) return BadArguments();
        const EditTarget target = HeldTarget(answer);
        // The records given supply only the order to follow; the held database is the one that is
        // changed.
        return RunReorderLike(target, FromRecords(*ref),
                              OtherName(TrNoop("the reference")));
      },
      true);
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolApply(const char* path,
                                                   int32_t keepMissing,
                                                   char** text) {
  return Run(
      text,
      [&](std::string* answer) {
        if (path == nullptr) return BadArguments();
        const EditTarget target = HeldTarget(answer);
        // It needs a name: an unnamed object would be destroyed at the end of its own statement,
        // and the limit would be gone before RunApply reads the table.
        const TableWait bounded;
        return RunApply(target, path, keepMissing != 0);
      },
      true);
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolApplyTable(const char* table,
                                                        size_t length,
                                                        const char* name,
                                                        int32_t keepMissing,
                                                        char** text) {
  return Run(
      text,
      [&](std::string* answer) {
        if (table == nullptr && length > 0) return BadArguments();
        // The table is in memory already, so no wait has to be bounded here. The name serves to
        // call the table something in messages, and a table of length 0 may come as a NULL
        // pointer.
        return RunApplyText(
            HeldTarget(answer),
            name != nullptr ? std::string(name) : std::string(Tr("the table")),
            std::string(table != nullptr ? table : "", length),
            keepMissing != 0);
      },
      true);
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolNameDatabases(const char* held,
                                                           const char* other) {
  try {
    // NULL and an empty string do the same: they bring back the tool's own words. Both names are
    // set by each call, so a host that wants to change one has to pass the other again.
    g_held = held != nullptr ? held : "";
    g_other = other != nullptr ? other : "";
  } catch (...) {
    return CHANBASE_TOOL_FAILED;
  }
  return CHANBASE_TOOL_OK;
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolRecordName(
    const ProgNodeParam* record, char** text, size_t* length) {
  // Reads the record the caller passes, which need not be in the held database. The length is
  // handed back separately and is 0 after a failure, as with typed names.
  std::size_t size = 0;
  const ChanbaseToolResult rc = Run(text, [&](std::string* answer) {
    if (record == nullptr) return BadArguments();
    *answer = NameBytes(*record);
    size = answer->size();
    return static_cast<int>(kExitOk);
  });
  if (length != nullptr) *length = rc == CHANBASE_TOOL_OK ? size : 0;
  return rc;
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolLayout(char** text) {
  return Run(text, [&](std::string* answer) {
    *answer = Dump(Json{
        {"nameSize", CHANBASE_PROG_NAME_SIZE},
        {"serviceTypes",
         {{"tv", CHANBASE_SERVICE_TV}, {"radio", CHANBASE_SERVICE_RADIO}}},
        {"flagBit6", CHANBASE_PROG_FLAG_BIT6},
        {"sat",
         {{"size", sizeof(SatNodeParam)},
          {"slot", CHANBASE_SAT_SLOT_SIZE},
          {"fields", SatFields()}}},
        {"tp",
         {{"size", sizeof(TPNodeParam)},
          {"slot", CHANBASE_TP_SLOT_SIZE},
          {"fields", TPFields()}}},
        {"prog",
         {{"size", sizeof(ProgNodeParam)},
          {"slot", CHANBASE_PROG_SLOT_SIZE},
          {"fields", ProgFields()}}}});
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolPutName(ProgNodeParam* record,
                                                     const char* name,
                                                     size_t length,
                                                     char** text) {
  return Run(text, [&](std::string*) {
    if (record == nullptr || (name == nullptr && length > 0))
      return BadArguments();
    const std::string bytes(name ? name : "", length);
    const std::string problem = NewNameProblem(bytes);
    // The whole name is judged before anything is written, so a refusal leaves the caller's record
    // as it was. Only that record is changed on success; to rename a program in the held database
    // there is ChanbaseToolSetName.
    if (!problem.empty()) {
      PrintError(problem);
      return static_cast<int>(kExitFailed);
    }
    PutName(record, bytes);
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolSetName(int32_t progNodeId,
                                                     const char* name,
                                                     size_t length,
                                                     char** text) {
  return Edit(text, [&](Database& db, std::string* done) -> int {
    if (name == nullptr && length > 0) return BadArguments();
    const std::string bytes(name ? name : "", length);
    const std::string problem = NewNameProblem(bytes);
    if (!problem.empty()) {
      PrintError(problem);
      return kExitFailed;
    }
    const int index = db.ProgIndex(progNodeId);
    if (index < 0) {
      PrintError(Tr("no program has ID {id}", {{"id", progNodeId}}));
      return kExitFailed;
    }
    // A copy, as the snapshot's own record is not to be changed. The old name has to be quoted
    // before SetName runs, because the message afterwards reads the new one from this same record.
    ProgNodeParam rec = db.progs()[static_cast<std::size_t>(index)];
    const std::string old = Quoted(rec);
    const int rc = SetName(&rec, bytes);
    if (rc != kExitOk) return rc;
    *done = Tr("renamed program {id} {old} to {new}",
               {{"id", rec.NodeID}, {"old", old}, {"new", Quoted(rec)}});
    return kExitOk;
  });
}

ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDiffLines(const ChanbaseToolRecords* before, char** text) {
  return Run(text, [&](std::string* answer) {
    if (!ValidRecords(before)) return BadArguments();
    *answer = Dump(DiffJson(FromRecords(*before), Held()));
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolListEdits(
    const ChanbaseToolRecords* before, int32_t encoding, char** text) {
  return Run(text, [&](std::string* answer) {
    if (!ValidRecords(before)) return BadArguments();
    NameEncoding e;
    if (!EncodingOf(encoding, &e)) return static_cast<int>(kExitUnreadable);
    // The three tables are indexed by the values of DiffRecord, DiffChange and ReceiverList, so
    // their order has to follow those enums. The words are left untranslated: they are keys for
    // the host's code, while line and detail carry the text for people.
    static const char* const kRecords[] = {"satellite", "transponder",
                                           "program"};
    static const char* const kChanges[] = {"removed", "added", "renamed",
                                           "changed", "moved"};
    static const char* const kLists[] = {"tv", "radio", "other", "all"};
    std::string out = "[";
    for (const ListEdit& l : ListEdits(FromRecords(*before), Held(), e)) {
      // A length of 1 means that only the opening bracket is there, so the first object gets no
      // comma before it. The brace must be written before the first Field, which looks for it.
      out += out.size() == 1 ? "{" : ",{";
      Field("line", l.line, &out);
      Field("detail", l.detail, &out);
      Field("record", kRecords[static_cast<int>(l.record)], &out);
      Field("change", kChanges[static_cast<int>(l.change)], &out);
      Field("before", l.before, &out);
      Field("after", l.after, &out);
      Field("program", l.program, &out);
      Field("from", l.from, &out);
      Field("to", l.to, &out);
      // The fields up to here are in each entry; these depend on the record. A program adds its
      // name and list, and its old name only when it was renamed; a transponder adds its
      // satellite; a satellite adds nothing. A host must not expect the extra keys elsewhere.
      if (l.record == DiffRecord::kProgram) {
        Field("name", l.name, &out);
        Field("list", kLists[static_cast<int>(l.list)], &out);
        if (l.change == DiffChange::kRenamed)
          Field("oldName", l.old_name, &out);
      } else if (l.record == DiffRecord::kTransponder) {
        Field("satellite", l.satellite, &out);
      }
      out += '}';
    }
    *answer = out + "]";
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolLists(char** text) {
  return Run(text, [](std::string* answer) {
    *answer = ListsText(Held(), nullptr);
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolPlanMove(int32_t list,
                                                      const int32_t* progIds,
                                                      int32_t count,
                                                      int32_t place, int32_t at,
                                                      char** text) {
  return Run(text, [&](std::string* answer) {
    ReceiverList l;
    Place p;
    if (count < 0 || (count > 0 && progIds == nullptr)) return BadArguments();
    if (!PlaceOf(place, at, &p)) return static_cast<int>(kExitUnreadable);
    const Database db = Held();
    std::vector<int> selected;
    MovePlan plan;
    // Each step runs only if the one before it succeeded, and the first error is what the host
    // gets. The list has to come first because PlanMove works within it. Nothing is moved: the
    // answer tells where the programs would go.
    int rc = MoveList(db, list, Ids(progIds, count), &l);
    if (rc == kExitOk) rc = ProgramIndexes(db, Ids(progIds, count), &selected);
    if (rc == kExitOk) rc = PlanMove(db, l, selected, p, &plan);
    if (rc != kExitOk) return rc;
    *answer = Dump(
        {{"index", plan.target}, {"number", plan.number}, {"last", plan.last}});
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolDeleteCounts(int32_t kind,
                                                          int32_t nodeId,
                                                          char** text) {
  return Run(text, [&](std::string* answer) {
    const Database db = Held();
    CascadeCounts c;
    // The ID is looked up before counting, so that an ID that does not exist is an error and not a
    // cascade of zero transponders and zero programs.
    if (kind == LIST_SAT && db.SatIndex(nodeId) >= 0) {
      c = SatelliteCascade(db, nodeId);
    } else if (kind == LIST_TP && db.TPIndex(nodeId) >= 0) {
      c = TransponderCascade(db, nodeId);
    } else {
      PrintError(kind == LIST_SAT
                     ? Tr("no satellite has ID {id}", {{"id", nodeId}})
                     : Tr("no transponder has ID {id}", {{"id", nodeId}}));
      // The code keeps two mistakes apart: kExitFailed for an ID that is not there,
      // kExitUnreadable for a kind for which no cascade is counted.
      return static_cast<int>(
          kind == LIST_SAT || kind == LIST_TP ? kExitFailed : kExitUnreadable);
    }
    *answer =
        Dump({{"transponders", c.transponders}, {"programs", c.programs}});
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolMove(int32_t list,
                                                  const int32_t* progIds,
                                                  int32_t count, int32_t place,
                                                  int32_t at, char** text) {
  return Edit(text, [&](Database& db, std::string* done) -> int {
    ReceiverList l;
    Place p;
    if (count < 0 || (count > 0 && progIds == nullptr)) return BadArguments();
    if (!PlaceOf(place, at, &p)) return kExitUnreadable;
    // The list is worked out from the database the edit itself runs on. MoveInListStep then only
    // builds a step, which is called at once with that same database and the string for the line.
    const int rc = MoveList(db, list, Ids(progIds, count), &l);
    return rc != kExitOk ? rc
                         : MoveInListStep(l, Ids(progIds, count), p)(db, done);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolCopyTo(
    const ChanbaseToolRecords* from, const int32_t* progIds, int32_t count,
    int32_t list, int32_t place, int32_t at, char** text) {
  return Run(text, [&](std::string* answer) {
    ReceiverList l;
    Place p;
    if (!ValidRecords(from) || count < 0 || (count > 0 && progIds == nullptr))
      return BadArguments();
    if (!ListOf(list, &l) || !PlaceOf(place, at, &p))
      return static_cast<int>(kExitUnreadable);
    const Database before = Held();
    int gap;
    // The target is settled before anything is copied, so a place that cannot be used is refused
    // while the held database is still unchanged. The gap is a visible index among all programs,
    // not within the one list.
    int rc = MixedGapOf(before, l, p, &gap);
    if (rc != kExitOk) return rc;
    std::vector<std::string> ids;
    for (int32_t i = 0; i < count; ++i)
      ids.push_back(std::to_string(progIds[i]));
    // The copy's line goes into a string of its own, because the answer here is a JSON object that
    // holds it next to the new IDs.
    std::string line;
    const EditTarget target = HeldTarget(&line);
    rc = RunCopyFrom(target, FromRecords(*from),
                     OtherName(TrNoop("the other database")), ids);
    if (rc != kExitOk) return rc;
    // The copies are the programs the held database did not have before.
    const Database after = Held();
    // Compared by node ID against the snapshot from before, in visible order. This works because
    // nothing is saved and reloaded in between, which would give out the IDs anew.
    std::vector<int32_t> copies;
    for (const ProgNodeParam& q : after.progs())
      if (before.ProgIndex(q.NodeID) < 0) copies.push_back(q.NodeID);
    // With 100 programs before and a gap of 40, the copies stand at 100 and behind and have to
    // move up to 40. A gap of 100 is the end, where they are already, so neither the selection nor
    // the order is touched.
    if (gap < static_cast<int>(before.progs().size()) && !copies.empty()) {
      // Behind every program that was there, they go before the target.
      int32_t result = UnSelectAllNodes(LIST_PROG);
      // The loop stops at the first ID that cannot be selected and keeps its code. The move below
      // is then skipped, and both kinds of failure share one message.
      for (std::size_t k = 0; result == RESULT_OK && k < copies.size(); ++k)
        result = SelectNode(LIST_PROG, copies[k]);
      if (result == RESULT_OK)
        result = MoveSelectedNodesToPositionByVisibleIndex(LIST_PROG, gap);
      if (result != RESULT_OK) {
        PrintError(Tr("the copies could not be moved: {reason}",
                      {{"reason", ExplainEdit(result)}}));
        return static_cast<int>(kExitFailed);
      }
    }
    *answer = Dump({{"line", line}, {"copies", copies}});
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL
ChanbaseToolReorderLikeReport(const ChanbaseToolRecords* ref, char** text) {
  return Run(text, [&](std::string* answer) {
    if (!ValidRecords(ref)) return BadArguments();
    std::string line;
    const EditTarget target = HeldTarget(&line);
    OrderReport r;
    const int rc = RunReorderLike(target, FromRecords(*ref),
                                  OtherName(TrNoop("the reference")), &r);
    if (rc != kExitOk) return rc;
    // They follow the matched ones: the last of the list.
    const Database after = Held();
    std::vector<int32_t> followers;
    // With 50 programs and 3 that follow, these are the indexes 47, 48 and 49. The records have to
    // be read after the reorder, as the snapshot from before would have other programs at the end.
    for (std::size_t i = after.progs().size() - r.following;
         i < after.progs().size(); ++i)
      followers.push_back(after.progs()[i].NodeID);
    *answer = Dump({{"summary", r.summary},
                    {"matched", r.matched},
                    {"byNameAlone", r.byNameAlone},
                    {"following", r.following},
                    {"followers", followers},
                    {"lacking", r.lacking},
                    {"nameOnly", r.nameOnly}});
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolApplySaved(const char* path,
                                                        int32_t keepMissing,
                                                        char** text) {
  return Run(text, [&](std::string* answer) {
    if (path == nullptr) return BadArguments();
    // Done before the table is read, so that the IDs in it are compared with those of the database
    // as saved. If saving fails, nothing is applied. When it succeeds, the held database is the
    // reloaded one even if the table is then refused.
    const int rc = SaveAndReload();
    if (rc != kExitOk) return rc;
    const EditTarget target = HeldTarget(answer);
    const TableWait bounded;
    return RunApply(target, path, keepMissing != 0);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolPreviewApply(const char* path,
                                                          int32_t keepMissing,
                                                          char** text) {
  // The table is really applied to the held database, and the result is saved and loaded again;
  // nothing here puts the earlier state back. A host that wants to go on with its old database has
  // to load it again itself.
  return Run(text, [&](std::string* answer) {
    if (path == nullptr) return BadArguments();
    int rc = SaveAndReload();
    if (rc != kExitOk) return rc;
    // Taken after the first save and not before it, so that what that save alone drops or
    // renumbers does not show up as an effect of the table.
    const Database before = Held();
    std::string line;
    const EditTarget target = HeldTarget(&line);
    const TableWait bounded;
    if ((rc = RunApply(target, path, keepMissing != 0)) != kExitOk) return rc;
    // The second save makes the comparison fair: both sides are as a save leaves them, and records
    // that the save drops after the table was applied are part of the differences.
    if ((rc = SaveAndReload()) != kExitOk) return rc;
    *answer = Dump(DiffJson(before, Held()));
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolPlanReplace(
    const char* from, const char* to, int32_t flags, int32_t encoding,
    const int32_t* progIds, int32_t count, char** text) {
  return Run(text, [&](std::string* answer) {
    const Database db = Held();
    ReplaceRule rule;
    std::vector<int32_t> ids;
    int rc = ReplaceArguments(db, from, to, flags, encoding, progIds, count,
                              &rule, &ids);
    if (rc != kExitOk) return rc;
    std::vector<NameChange> changes;
    if ((rc = PlanReplace(db, ids, rule, &changes)) != kExitOk) return rc;
    const bool asRead = (flags & CHANBASE_TOOL_REPLACE_AS_READ) != 0;
    // The return type is spelled out because the branches give different types, JSON in one and a
    // string in the other. Old and new names go through the same function, so a host can set them
    // side by side.
    const auto shown = [&](const std::string& bytes) -> Json {
      if (asRead) return AsReadJson(ReadingParts(bytes, rule.encoding));
      return ShowName(bytes, rule.encoding, false);
    };
    // Both arrays are there from the start, so a host finds changes and refused even when one of
    // them is empty.
    Json doc = {{"changes", Json::array()}, {"refused", Json::array()}};
    for (const NameChange& c : changes) {
      Json entry = {{"id", c.id}, {"old", shown(c.oldBytes)}};
      // A change that can be made shows the new bytes as a name. For a refused one the text that
      // was wanted is shown instead, together with the reason, so each planned change ends up in
      // exactly one of the two arrays.
      if (c.ok()) {
        entry["new"] = shown(c.newBytes);
        doc["changes"].push_back(std::move(entry));
      } else {
        entry["new"] = asRead ? AsReadJson(AsReadParts(c.newText)) : Json(c.newText);
        entry["reason"] = c.problem;
        doc["refused"].push_back(std::move(entry));
      }
    }
    *answer = Dump(doc);
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolReplace(
    const char* from, const char* to, int32_t flags, int32_t encoding,
    const int32_t* progIds, int32_t count, char** text) {
  return Edit(text, [&](Database& db, std::string* done) -> int {
    ReplaceRule rule;
    std::vector<int32_t> ids;
    const int rc = ReplaceArguments(db, from, to, flags, encoding, progIds,
                                    count, &rule, &ids);
    if (rc != kExitOk) return rc;
    // The arguments are read just as in ChanbaseToolPlanReplace, so the plan and the edit work
    // from the same rule and the same programs. Only the flag for skipping refused names is added
    // here.
    return ReplaceInNames(db, rule, ids,
                          (flags & CHANBASE_TOOL_REPLACE_SKIP_REFUSED) != 0,
                          done);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolSearchKey(const char* text,
                                                       char** key) {
  // The names differ from the other functions: text is what comes in and must not be NULL, and key
  // receives the answer to be freed.
  return Run(key, [&](std::string* answer) {
    if (text == nullptr) return BadArguments();
    *answer = SearchKey(text);
    return static_cast<int>(kExitOk);
  });
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolWeighedEncoding(int32_t* encoding) {
  if (encoding == nullptr) return CHANBASE_TOOL_UNREADABLE;
  // No text is handed back, so this catches exceptions itself instead of using Run. After one, the
  // caller still finds the automatic encoding in *encoding and can go on with it. Weighing looks
  // at the names of all programs held and has two outcomes here: Latin-1 or automatic.
  try {
    const Database db = Held();
    std::vector<std::string> names;
    names.reserve(db.progs().size());
    for (const ProgNodeParam& p : db.progs()) names.push_back(NameBytes(p));
    *encoding = WeighedEncoding(names) == NameEncoding::kLatin1
                    ? CHANBASE_TOOL_ENCODING_LATIN1
                    : CHANBASE_TOOL_ENCODING_AUTO;
    return CHANBASE_TOOL_OK;
  } catch (...) {
    *encoding = CHANBASE_TOOL_ENCODING_AUTO;
    return CHANBASE_TOOL_FAILED;
  }
}

ChanbaseToolResult CHANBASE_CALL ChanbaseToolAutoTable(const char* name,
                                                       size_t length,
                                                       char** text) {
  return Run(text, [&](std::string* answer) {
    if (name == nullptr && length > 0) return BadArguments();
    // The copy gives find a bounded string to search, so the name need not end in a NUL. What
    // stands behind a NUL has no say in the table.
    const std::string bytes(name ? name : "", length);
    *answer = AutoTableName(bytes.substr(0, bytes.find('\0')));
    return static_cast<int>(kExitOk);
  });
}

}  // extern "C"
