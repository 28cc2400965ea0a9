/*
 * The chanbase tool's workflows as a library: names shown and typed, check,
 * export, diff, duplicates, copy, reorder, apply, the delete cascade and what
 * a save does, for a program that wants them without running the tool. The
 * same C++ runs in the tool, in the browser editor's module and here, so a
 * script and the tool never disagree.
 *
 * The functions for names and words need no database; every other one
 * works on the one database that the library (Chanbase.h) holds in this
 * process, as the exports leave it: load it with LoadDBFromFile, edit it
 * through either header, save it with SaveDBToFile. Before the first load
 * the lists are empty, and these functions answer as for a database without
 * records (check finds nothing, export lists none, a copy adds to empty
 * lists): the exports tell no database apart from an empty one, and only
 * the save refuses, with RESULT_FAILED.
 * Another database takes part only as records copied out of the library
 * before (ChanbaseToolRecords), since the library holds one at a time.
 *
 * Memory: a function that answers in text allocates it and sets *text on
 * every return, to the answer on CHANBASE_TOOL_OK and otherwise to the reason
 * in words; the caller frees it with ChanbaseToolFree. *text is NULL only
 * when no memory was left for it. Buffers the caller passes in stay the
 * caller's. Nothing throws across this interface.
 *
 * Threading: as the library's, one thread at a time.
 *
 * This header is plain C (C90 and later), shared with hosts.
 */
#ifndef CHANBASE_CHANBASETOOL_H_
#define CHANBASE_CHANBASETOOL_H_

#include <stddef.h>
#include <stdint.h>

#include "chanbase/Chanbase.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(CHANBASE_BUILDING_TOOL_LIBRARY) && !defined(_WIN32)
#define CHANBASE_TOOL_API __attribute__((visibility("default")))
#else
#define CHANBASE_TOOL_API
#endif

/* The tool's exit statuses, which every function returns. */
typedef int32_t ChanbaseToolResult;

enum {
  CHANBASE_TOOL_OK = 0,
  CHANBASE_TOOL_FAILED = 1,    /* refused: the reason is in *text; a refused
                                  edit changed nothing */
  CHANBASE_TOOL_UNREADABLE = 2 /* a file cannot be read, or an argument is
                                  malformed */
};

/* Text encodings of program names, the tool's --encoding. Bytes: printable
 * ASCII as itself, every other byte escaped (the tool's default, and the
 * form in which every name types back). Auto: DVB's rules, a leading
 * selector byte picks the table, valid UTF-8 reads as UTF-8, other bytes by
 * the default table. */
enum {
  CHANBASE_TOOL_ENCODING_BYTES = 0,
  CHANBASE_TOOL_ENCODING_AUTO = 1,
  CHANBASE_TOOL_ENCODING_UTF8 = 2,
  CHANBASE_TOOL_ENCODING_LATIN1 = 3
};

/* Formats of ChanbaseToolExport. */
enum {
  CHANBASE_TOOL_FORMAT_JSON = 0,
  CHANBASE_TOOL_FORMAT_CSV = 1
};

/* The receiver's lists: a save writes the TV programs first, then the Radio
 * ones, each in the library's order, and leaves out the rest (OTHER). ALL
 * is the library's own order, every program. */
enum {
  CHANBASE_TOOL_LIST_OWN = -1, /* for a move: the list the programs are in,
                                  when that is TV for all or Radio for all */
  CHANBASE_TOOL_LIST_TV = 0,
  CHANBASE_TOOL_LIST_RADIO = 1,
  CHANBASE_TOOL_LIST_OTHER = 2,
  CHANBASE_TOOL_LIST_ALL = 3
};

/* Places in a list, with the number that goes with them (at). */
enum {
  CHANBASE_TOOL_PLACE_NUMBER = 0, /* at: the number, from 1, the first
                                     program gets; past the last number
                                     there is, the last */
  CHANBASE_TOOL_PLACE_TOP = 1,
  CHANBASE_TOOL_PLACE_BOTTOM = 2,
  CHANBASE_TOOL_PLACE_BEFORE = 3, /* at: node ID of a program of the list */
  CHANBASE_TOOL_PLACE_AFTER = 4,  /* at: the same; the gap behind it */
  CHANBASE_TOOL_PLACE_BY = 5      /* at: places up (negative) or down from
                                     where the programs start, gathered */
};

/* Operations whose result codes ChanbaseToolExplain puts into words. */
enum {
  CHANBASE_TOOL_EXPLAIN_LOAD = 0, /* LoadDBFromFile */
  CHANBASE_TOOL_EXPLAIN_SAVE = 1, /* SaveDBToFile */
  CHANBASE_TOOL_EXPLAIN_EDIT = 2  /* every other export */
};

/* Records of another database, in visible order, as the library handed
 * them out. A count of 0 allows a NULL pointer. */
typedef struct ChanbaseToolRecords {
  const SatNodeParam* sats;
  int32_t satCount;
  const TPNodeParam* tps;
  int32_t tpCount;
  const ProgNodeParam* progs;
  int32_t progCount;
} ChanbaseToolRecords;

/* Frees text that a function of this header allocated; NULL is allowed. */
CHANBASE_TOOL_API void CHANBASE_CALL ChanbaseToolFree(char* text);

/* ---- Names and words ---------------------------------------------------- */

/* Chooses the language of every text this header's functions answer in
 * (refusals, reports, findings, the failure words), for the process: a tag
 * as a browser or a locale names it ("de", "de-AT", "de_DE.UTF-8"). The
 * tool's own catalogs decide; OK when one has the language (English
 * included), FAILED when none does, and the words are then English. What is
 * meant for machines (exports, CSV, JSON) is the same in every language.
 * English until this is called; the tool itself reads the environment. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSetLanguage(const char* language);

/* A name's bytes (up to its NUL, or all of them) as the tool prints them:
 * printable ASCII as it is, a backslash and a double quote escaped, every
 * other byte as \xNN, so the text can neither drive a terminal nor pass for
 * another name. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolEscapeName(const char* name, size_t length, char** text);

/* A name decoded by the encoding for people to read (UTF-8), with escapes
 * only for what does not decode. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolShowName(const char* name, size_t length, int32_t encoding,
                     char** text);

/* A name as a person types it (UTF-8, with the escapes \\, \" and \xNN),
 * encoded by the encoding into the bytes a rename writes: on
 * CHANBASE_TOOL_OK *text holds *length bytes (1 to 63, no NUL among them,
 * a NUL behind them); otherwise *text is why the name is refused. like
 * (likeLength bytes, NULL for none) is the name it replaces, whose table
 * Auto keeps for text without a selector. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolTypedName(const char* typed, int32_t encoding, const char* like,
                      size_t likeLength, char** text, size_t* length);

/* The same for typed text of typedLength bytes, which may hold a NUL (a
 * name cannot: it is refused), and like read up to its NUL, as a record's
 * Name field holds it. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolTypedText(const char* typed, size_t typedLength, int32_t encoding,
                      const char* like, size_t likeLength, char** text,
                      size_t* length);

/* The page's form of names, for people who type what they see: a
 * backslash and a double quote are themselves, and a byte that does not
 * decode is the mark \xNN, which a front end sets apart from the text
 * (tool/Names.h). Typed in this form, \xNN is that byte (\x5c a backslash)
 * and every other character is itself.
 *
 * A name (up to its NUL, or all of it) in that form, as JSON: {"name": the
 * name as read, "table": the table the encoding reads it in, in a person's
 * words}. A name as read is a string when it holds no mark, else an array
 * of its text and its marks in turn, text first; joined, it is the text to
 * type back. Under Auto the table's selector is hidden where the name
 * types back to the same bytes without it. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolNameAsRead(const char* name, size_t length, int32_t encoding,
                       char** text);

/* ChanbaseToolTypedText for text typed in the page's form. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolTypedAsRead(const char* typed, size_t typedLength,
                        int32_t encoding, const char* like, size_t likeLength,
                        char** text, size_t* length);

/* Whether the bytes can be a program's name as they are (1 to 63 bytes, no
 * zero byte; any other byte, a control byte too, is the name's): OK with
 * empty text, or FAILED with the reason. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolCheckName(const char* name, size_t length, char** text);

/* UTF-8 text as the tool's search compares it: each character that
 * decomposes canonically written as its base (accents dropped, so "cafe"
 * finds "Café"), letters folded to one case. A host that searches names
 * shown by ChanbaseToolShowName folds both sides by it. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSearchKey(const char* text, char** key);

/* What a result code of the library means, in the tool's words. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolExplain(int32_t operation, int32_t result, char** text);

/* How the tool's lines name the held database ("the database") and the
 * other one of a copy or a reorder ("the other database", "the
 * reference"), for a front end that calls them otherwise; NULL puts the
 * tool's name back. The texts are copied. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolNameDatabases(const char* held, const char* other);

/* The bytes of the name a program record holds: up to its NUL, or the
 * whole Name field when it has none. On CHANBASE_TOOL_OK *text holds
 * *length bytes, a NUL behind them. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL ChanbaseToolRecordName(
    const ProgNodeParam* record, char** text, size_t* length);

/* The records' layout as this header's Chanbase.h declares it, for a front
 * end that reads records as bytes, as JSON: {"nameSize":
 * CHANBASE_PROG_NAME_SIZE, "serviceTypes": {"tv": CHANBASE_SERVICE_TV,
 * "radio": CHANBASE_SERVICE_RADIO}, the only types a save keeps, "flagBit6":
 * CHANBASE_PROG_FLAG_BIT6, and "sat", "tp", "prog": {"size": the record's
 * size, "slot": the bytes of it a file holds, "fields": every field in
 * order as [name, offset, size]}}. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolLayout(char** text);

/* Writes the name's bytes (length of them, as ChanbaseToolCheckName takes
 * them) and a NUL into the record's Name; the bytes behind the NUL stay as
 * they were. The record is the caller's: nothing is handed to the library.
 * FAILED with the reason, the record untouched, when the bytes can be no
 * name. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL ChanbaseToolPutName(
    ProgNodeParam* record, const char* name, size_t length, char** text);

/* Why LoadDBFromFile refused the file at path with result, as JSON:
 * {"sentence": what the file is, for a person ("not a channel database:
 * ...", "damaged: ..."), "details": [ChanbaseToolExplain's words for the
 * result, then what the file breaks, a string each]}. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolWhyRefused(const char* path, int32_t result, char** text);

/* What the tool reads from the file at path by itself ('chanbase info's
 * header lines), as JSON: {"length", "payloadLength", "storedChecksum",
 * "computedChecksum", "checksumMatches", "trailer": its bytes in hex,
 * "bytesBehindTrailer", "longLayout"}. UNREADABLE with the reason when the
 * file cannot be read. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolFileFacts(const char* path, char** text);

/* ---- Reading the held database ------------------------------------------ */

/* The node IDs of a list's used records in visible order, into the caller's
 * array of capacity entries; *count is how many there are. FAILED, with
 * nothing written, when capacity is too small or the kind is unknown. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolVisibleNodeIDs(int32_t kind, int32_t* ids, int32_t capacity,
                           int32_t* count);

/* The problems 'chanbase check' finds, one per line: those of the file at
 * path (its checksum, the format's limits; NULL: none looked at), then those
 * of the held records. Empty text when there are none. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolCheck(const char* path, char** text);

/* The problems of the held records that ChanbaseToolCheck lists, as a JSON
 * array of its lines. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolFindings(char** text);

/* What the next save drops or leaves out, one line per record. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSaveEffects(char** text);

/* ChanbaseToolCheck's lines as a JSON array of strings. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolCheckLines(const char* path, char** text);

/* What the next save does, as JSON, for records (NULL: the held database;
 * otherwise records the caller read from it, so that nothing is read
 * twice): {"tpsDropped", "progsDropped", "progsLeftOut": counts, "saved":
 * per program by visible index its index in the file written, -1 when not
 * written, "notSaved": [{"index", "dropped": why} or {"index", "type": the
 * service type no save writes}], "lists": ChanbaseToolLists's answer,
 * "numbers": per program its number, from 1, in the list of "lists" it is
 * in, "stored": per program its number in the library's order, "lines":
 * ChanbaseToolSaveEffects's lines}. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSaveReport(const ChanbaseToolRecords* records, char** text);

/* Satellites and transponders (of records, NULL: the held database) as a
 * receiver's menus count them, as JSON arrays by visible index: {"sats":
 * {"number": each one's place, from 1, "transponders", "programs": how
 * many name it}, "tps": {"number": each one's place among those that name
 * the same satellite, "programs"}}. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolPlaces(const ChanbaseToolRecords* records, char** text);

/* The programs' names (of records, NULL: the held database) by visible
 * index as a person reads them under the encoding, as a JSON array of
 * names as read (ChanbaseToolNameAsRead): in the page's form, under Auto
 * without the table's selector, which a receiver hides. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolNames(const ChanbaseToolRecords* records, int32_t encoding,
                  char** text);

/* The visible indexes (of records, NULL: the held database) of the
 * programs whose names hold query (UTF-8) as the tool's search folds them,
 * or with prefix nonzero whose names as read start with it (a list's
 * type-ahead), as a JSON array. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSearch(const ChanbaseToolRecords* records, const char* query,
                   int32_t encoding, int32_t prefix, char** text);

/* The export of 'chanbase export'. JSON describes the file at path (its
 * length, checksum, trailer) beside the held records. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolExport(int32_t format, const char* path, char** text);

/* What differs from before to the held database, one line per difference as
 * 'chanbase diff' prints it; empty text when nothing does. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDiff(const ChanbaseToolRecords* before, char** text);

/* The same as JSON, an array of {"line": the line, "program": the visible
 * index in the held database of the program it names, or -1 for a line of
 * no program there}. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDiffLines(const ChanbaseToolRecords* before, char** text);

/* The same differences as a person who edits the lists says them, as a JSON
 * array in the same order, each {"line": the sentence ("Sky News: TV 12 ->
 * TV 1", programs by name under the encoding, CHANBASE_TOOL_ENCODING_*, and
 * by number in their list), "detail": the line of ChanbaseToolDiffLines,
 * "record": "satellite", "transponder" or "program", "change": "removed",
 * "added", "renamed", "changed" or "moved", "before" and "after": the
 * record's visible index in before and in the held database (-1 on the side
 * without it), "program": after for a program, else -1, "from" and "to":
 * its number before and after (1-based, 0 where it is in no saved list or
 * not held), and for a program "name" (in before for one removed), "list"
 * ("tv", "radio" or "other", where it is after, or before for one removed)
 * and for a rename "oldName"; for a transponder "satellite", the place of
 * its satellite}. Satellites' numbers are their places; transponders'
 * their places among their satellite's. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolListEdits(const ChanbaseToolRecords* before, int32_t encoding,
                      char** text);

/* Which list each program is in, as JSON: {"tv": [...], "radio": [...],
 * "other": [...]}, each the visible indexes of its programs in the list's
 * order. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolLists(char** text);

/* What ChanbaseToolMove would do, as JSON: {"index": the visible index it
 * hands MoveSelectedNodesToPositionByVisibleIndex, "number": the number in
 * the list the first program gets, "last": whether the number asked for
 * was past the last one}. Nothing is changed. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolPlanMove(int32_t list, const int32_t* progIds, int32_t count,
                     int32_t place, int32_t at, char** text);

/* What deleting the satellite (LIST_SAT) or transponder (LIST_TP) with
 * that node ID removes beside it, as JSON: {"transponders": n,
 * "programs": n}. FAILED when no such record is held. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDeleteCounts(int32_t kind, int32_t nodeId, char** text);

/* Programs with the same name on the same transponder: one line per group,
 * the programs' visible indexes separated by spaces. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDuplicates(char** text);

/* The same groups as JSON: an array of arrays of visible indexes. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDuplicateGroups(char** text);

/* ---- Editing the held database ------------------------------------------
 * Each checks everything before its first change, starts from no selection
 * in any list and leaves none; on CHANBASE_TOOL_OK *text is the line
 * 'chanbase' prints for the edit, followed by the notes it prints beside it
 * (where a save puts or leaves out a program the edit placed), each on a
 * line of its own that starts with "note: ". */

/* Clears the list's selection and selects the records with these node IDs.
 * FAILED (with the selection cleared) when one of them is not in the list. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSelect(int32_t kind, const int32_t* ids, int32_t count);

/* Moves the programs with these node IDs, each of the list, together and
 * in their order, to the place of the list. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolMove(int32_t list, const int32_t* progIds, int32_t count,
                 int32_t place, int32_t at, char** text);

/* Renames the program with that node ID: ChanbaseToolPutName on its record,
 * handed to the library. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL ChanbaseToolSetName(
    int32_t progNodeId, const char* name, size_t length, char** text);

/* Deletes a satellite with its transponders and every program on it, or a
 * transponder with its programs, in the order that never leaves a record
 * naming an owner already gone. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDeleteSatellite(int32_t satNodeId, char** text);
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDeleteTransponder(int32_t tpNodeId, char** text);

/* Deletes the programs of every group ChanbaseToolDuplicates finds but one:
 * the group's member among keepIds (node IDs, at most one a group), or its
 * first. With no keepIds it is 'chanbase delete --duplicates'. FAILED when
 * there are no duplicates or one of keepIds names no program; UNREADABLE
 * when a group holds two of keepIds. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDeleteDuplicates(const int32_t* keepIds, int32_t count,
                             char** text);

/* Adds the programs of from with these node IDs, and the satellites and
 * transponders they need that the held database lacks. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolCopy(const ChanbaseToolRecords* from, const int32_t* progIds,
                 int32_t count, char** text);

/* ChanbaseToolCopy, the copies then moved together into the gap of the
 * list that place names, as the held database was before the copy (not
 * PLACE_BY): the library's order has them there, and each shows in the list
 * of its own service type. On CHANBASE_TOOL_OK *text is JSON: {"line": the
 * copy's line, "copies": the node IDs of the copies, in their order}. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL ChanbaseToolCopyTo(
    const ChanbaseToolRecords* from, const int32_t* progIds, int32_t count,
    int32_t list, int32_t place, int32_t at, char** text);

/* Puts the programs in the order of ref's, matched as 'chanbase reorder
 * --like' matches them. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolReorderLike(const ChanbaseToolRecords* ref, char** text);

/* The same, with the report's parts as JSON: {"summary": its first line,
 * "matched": n, "byNameAlone": n, "following": how many programs matched
 * none, "followers": their node IDs (the last of the list, in its order),
 * "lacking": [...], "nameOnly": [...]}, the lists a line each as the
 * report gives them. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolReorderLikeReport(const ChanbaseToolRecords* ref, char** text);

/* 'chanbase apply' of the CSV table at path: names and the order. Programs
 * the table lacks are deleted, or with keepMissing put behind the others.
 * A path that is no regular file (a pipe) is read as long as data comes,
 * but UNREADABLE after CHANBASE_TOOL_TABLE_WAIT seconds without any. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolApply(const char* path, int32_t keepMissing, char** text);

/* The same of a table's text that the caller read itself (length bytes, at
 * most CHANBASE_TOOL_MAX_TABLE), so that no wait for a file happens inside
 * the call; name (NULL: "the table") stands for it in the answer. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolApplyTable(const char* table, size_t length, const char* name,
                       int32_t keepMissing, char** text);

/* The largest table apply takes, in bytes, and the longest wait of
 * ChanbaseToolApply for a pipe's data, in seconds. */
enum {
  CHANBASE_TOOL_MAX_TABLE = 64 * 1024 * 1024,
  CHANBASE_TOOL_TABLE_WAIT = 10
};

/* ChanbaseToolApply to the file a save of the held database writes, as
 * 'chanbase apply' applies a table exported from that file: the held
 * database is saved and loaded again first (node IDs become positions),
 * then the table applied. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolApplySaved(const char* path, int32_t keepMissing, char** text);

/* What ChanbaseToolApplySaved changes in the saved file, as
 * ChanbaseToolDiffLines answers, from the held database as saved to the
 * result as saved. The held database is left as that result. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolPreviewApply(const char* path, int32_t keepMissing, char** text);

/* The encoding the held database's names read best by, weighed over all of
 * them (tool/Reading.h): CHANBASE_TOOL_ENCODING_AUTO, or _LATIN1 when no
 * name has a table's selector or reads as UTF-8 beyond ASCII and the names
 * outside ASCII read as Latin-1 more often than as DVB's default table (the
 * tool's sample: "Café Musik"). For a page's setting when a file opens;
 * the tool's own default stays bytes. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolWeighedEncoding(int32_t* encoding);

/* The table Auto reads a name in (its bytes, up to its NUL or all of
 * them), by the table's name: "ISO/IEC 8859-9", "UTF-8", "UCS-2",
 * "ISO/IEC 6937" (DVB's default), or empty text for a table that is not
 * read (those of 0x12 to 0x14 and the reserved selectors). */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolAutoTable(const char* name, size_t length, char** text);

/* ---- Find and replace in names -----------------------------------------
 * 'chanbase rename --replace FROM TO' over the programs with these node IDs
 * (count -1 and NULL: every program, in visible order): FROM is found in
 * each name as ShowName shows it under the encoding, plain text typed as
 * ChanbaseToolTypedName takes it, or with REPLACE_REGEX a regular
 * expression (its grammar and bounded cost: tool/Replace.h), and each
 * result is typed back as a rename takes it. Flags are the sum of: */
enum {
  CHANBASE_TOOL_REPLACE_REGEX = 1,
  CHANBASE_TOOL_REPLACE_IGNORE_CASE = 2,
  CHANBASE_TOOL_REPLACE_SKIP_REFUSED = 4, /* apply: leave a refused name as
                                             it is and rename the others */
  CHANBASE_TOOL_REPLACE_AS_READ = 8 /* plain FROM and TO typed in the page's
                                       form, and the plan's names as read */
};

/* What the replace changes, nothing changed, as JSON: {"changes": [{"id":
 * node ID, "old": the name shown, "new": the new name shown}, ...],
 * "refused": [{"id", "old", "new": the new name as typed, "reason"}, ...]},
 * in the order of progIds; with REPLACE_AS_READ each name as read (see
 * ChanbaseToolNameAsRead). UNREADABLE with the reason for a malformed
 * pattern, FAILED when an ID names no program. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolPlanReplace(const char* from, const char* to, int32_t flags,
                        int32_t encoding, const int32_t* progIds,
                        int32_t count, char** text);

/* Applies it, as one edit: *text is the tool's lines (one per name renamed,
 * then the count). FAILED with nothing changed when a name is refused
 * (unless SKIP_REFUSED) or none changes. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolReplace(const char* from, const char* to, int32_t flags,
                    int32_t encoding, const int32_t* progIds, int32_t count,
                    char** text);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* CHANBASE_CHANBASETOOL_H_ */
