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
 * through either header, save it with SaveDBToFile.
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

/* Whether the bytes can be a program's name as they are (1 to 63 bytes, no
 * zero byte; any other byte, a control byte too, is the name's): OK with
 * empty text, or FAILED with the reason. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolCheckName(const char* name, size_t length, char** text);

/* What a result code of the library means, in the tool's words. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolExplain(int32_t operation, int32_t result, char** text);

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

/* What the next save drops or leaves out, one line per record. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSaveEffects(char** text);

/* The export of 'chanbase export'. JSON describes the file at path (its
 * length, checksum, trailer) beside the held records. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolExport(int32_t format, const char* path, char** text);

/* What differs from before to the held database, one line per difference as
 * 'chanbase diff' prints it; empty text when nothing does. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDiff(const ChanbaseToolRecords* before, char** text);

/* Programs with the same name on the same transponder: one line per group,
 * the programs' visible indexes separated by spaces. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDuplicates(char** text);

/* ---- Editing the held database ------------------------------------------
 * Each checks everything before its first change; on CHANBASE_TOOL_OK *text
 * is the line 'chanbase' prints for the edit. */

/* Clears the list's selection and selects the records with these node IDs.
 * FAILED (with the selection cleared) when one of them is not in the list. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolSelect(int32_t kind, const int32_t* ids, int32_t count);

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
 * there are no duplicates; UNREADABLE when a group holds two of keepIds. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolDeleteDuplicates(const int32_t* keepIds, int32_t count,
                             char** text);

/* Adds the programs of from with these node IDs, and the satellites and
 * transponders they need that the held database lacks. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolCopy(const ChanbaseToolRecords* from, const int32_t* progIds,
                 int32_t count, char** text);

/* Puts the programs in the order of ref's, matched as 'chanbase reorder
 * --like' matches them. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolReorderLike(const ChanbaseToolRecords* ref, char** text);

/* 'chanbase apply' of the CSV table at path: names and the order. Programs
 * the table lacks are deleted, or with keepMissing put behind the others. */
CHANBASE_TOOL_API ChanbaseToolResult CHANBASE_CALL
ChanbaseToolApply(const char* path, int32_t keepMissing, char** text);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* CHANBASE_CHANBASETOOL_H_ */
