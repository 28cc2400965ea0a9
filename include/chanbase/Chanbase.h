/*
 * Chanbase: the channel database of a digital satellite receiver, held in
 * memory behind 14 exported functions.
 *
 * This header is plain C and is shared by hosts and the library. Every record
 * below is the byte-level contract with the host: its size and the offset of
 * every field the library interprets are fixed, and checked at compile time.
 * All multi-byte numbers are little-endian; the library runs on little-endian
 * machines only and converts nothing.
 *
 * Threading: the library keeps one database for the whole process and locks
 * nothing. Call it from one thread at a time.
 */
#ifndef CHANBASE_CHANBASE_H_
#define CHANBASE_CHANBASE_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header and of the library built with it. */
#define CHANBASE_VERSION_MAJOR 1
#define CHANBASE_VERSION_MINOR 0
#define CHANBASE_VERSION_PATCH 0

/* The exports use the callee-cleans convention on 32-bit Windows. */
#if defined(_WIN32) && !defined(_WIN64)
#define CHANBASE_CALL __stdcall
#else
#define CHANBASE_CALL
#endif

/* Only the library's own build marks the exports visible; hosts see plain
 * declarations. On Windows the module-definition file names the exports. */
#if defined(CHANBASE_BUILDING_LIBRARY) && !defined(_WIN32)
#define CHANBASE_API __attribute__((visibility("default")))
#else
#define CHANBASE_API
#endif

/* Compile-time checks of the layouts, in C++, in C11 and in older C, where
 * a failed check declares an array of negative size (a passed one declares
 * the same array again, which C allows). */
#if defined(__cplusplus)
#define CHANBASE_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define CHANBASE_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#define CHANBASE_STATIC_ASSERT(cond, msg) \
  extern char ChanbaseStaticAssert[(cond) ? 1 : -1]
#endif

/* ---- Result codes ------------------------------------------------------ */

/* What every export returns: one of the codes below. */
typedef int32_t ChanbaseResult;

enum {
  RESULT_OK = 0,           /* success */
  RESULT_OPEN_FAILED = 1,  /* the file cannot be opened (load) or created or
                              put in place (save) */
  /* 2 is not used. */
  RESULT_READ_FAILED = 3,  /* load: no memory for the image, the file is not
                              read whole, or it breaks the format's limits */
  RESULT_BAD_CHECKSUM = 4, /* load: the header's checksum does not match */
  RESULT_FAILED = 5        /* every other failure */
};

/* ---- List kinds (compared as whole 32-bit values) ------------------------ */

enum {
  LIST_SAT = 0,  /* satellites, SatNodeParam */
  LIST_TP = 1,   /* transponders, TPNodeParam */
  LIST_PROG = 2  /* programs, ProgNodeParam */
};

/* ---- Sort keys of SortSelected ------------------------------------------ */

enum {
  SORT_BY_NODEID = 0,   /* NodeID, signed */
  SORT_BY_NAME = 1,     /* Name, unsigned bytes up to the first difference or
                           common NUL */
  SORT_BY_TP = 2,       /* TPNodeID, unsigned */
  SORT_BY_SAT = 3,      /* SatNodeID, unsigned */
  SORT_BY_FLAG_BIT6 = 4 /* CHANBASE_PROG_FLAG_BIT6 of ProgFlags alone */
};

/* ---- Records -------------------------------------------------------------
 * Each record is the bytes of one slot of the database file followed by two
 * fields that live only in memory: Used (nonzero: in use) and NodeID (the key
 * by which the host names the record). Bytes named Opaque carry numbers and
 * text of the receiver's that the library never interprets; bytes named
 * Spare carry nothing and are stored as the host passes them.
 */

#define CHANBASE_SAT_SLOT_SIZE 84
#define CHANBASE_TP_SLOT_SIZE 36
#define CHANBASE_PROG_SLOT_SIZE 164
#define CHANBASE_PROG_NAME_SIZE 64

typedef struct SatNodeParam {
  uint8_t Opaque0[CHANBASE_SAT_SLOT_SIZE]; /* 0: the whole slot, opaque */
  uint8_t Used;                            /* 84 */
  uint8_t NodeID;                          /* 85: one byte */
  uint8_t Spare86[2];                      /* 86 */
} SatNodeParam;

typedef struct TPNodeParam {
  uint8_t Opaque0[23];  /* 0 */
  uint8_t SatNodeID;    /* 23: NodeID of the owning satellite */
  uint8_t Opaque24[12]; /* 24 */
  uint8_t Used;         /* 36 */
  uint8_t Spare37[3];   /* 37 */
  int32_t NodeID;       /* 40 */
} TPNodeParam;

/* The service types a save keeps, DVB's, in the order it writes them: every
 * TV program, then every radio program. A program of any other type stays
 * in memory and is left out of the saved file. */
#define CHANBASE_SERVICE_TV 1
#define CHANBASE_SERVICE_RADIO 2

/* The bit of ProgFlags that SORT_BY_FLAG_BIT6 sorts by. */
#define CHANBASE_PROG_FLAG_BIT6 0x40

/* Program slots come in two layouts, told apart by the file's first trailer
 * byte; they differ only from offset 88 on, inside Opaque82, which the
 * library copies verbatim either way. */
typedef struct ProgNodeParam {
  char Name[CHANBASE_PROG_NAME_SIZE]; /* 0: NUL-terminated; bytes behind the
                                         NUL are opaque */
  uint16_t ProgNumber;                /* 64: replaced by the slot number in
                                         the saved file */
  uint8_t Opaque66[4];                /* 66 */
  uint8_t SatNodeID;                  /* 70: NodeID of the satellite */
  uint8_t Opaque71[1];                /* 71 */
  uint16_t TPNodeID;                  /* 72: NodeID of the transponder */
  uint8_t Opaque74[6];                /* 74 */
  uint8_t ServiceType;                /* 80: only CHANBASE_SERVICE_TV and
                                         CHANBASE_SERVICE_RADIO are saved */
  uint8_t ProgFlags;                  /* 81: CHANBASE_PROG_FLAG_BIT6 is a
                                         sort key */
  uint8_t Opaque82[82];               /* 82 */
  uint8_t Used;                       /* 164 */
  uint8_t Spare165[3];                /* 165 */
  int32_t NodeID;                     /* 168 */
} ProgNodeParam;

CHANBASE_STATIC_ASSERT(sizeof(SatNodeParam) == 88, "SatNodeParam size");
CHANBASE_STATIC_ASSERT(offsetof(SatNodeParam, Used) == 84, "Sat Used");
CHANBASE_STATIC_ASSERT(offsetof(SatNodeParam, NodeID) == 85, "Sat NodeID");

CHANBASE_STATIC_ASSERT(sizeof(TPNodeParam) == 44, "TPNodeParam size");
CHANBASE_STATIC_ASSERT(offsetof(TPNodeParam, SatNodeID) == 23, "TP SatNodeID");
CHANBASE_STATIC_ASSERT(offsetof(TPNodeParam, Used) == 36, "TP Used");
CHANBASE_STATIC_ASSERT(offsetof(TPNodeParam, NodeID) == 40, "TP NodeID");

CHANBASE_STATIC_ASSERT(sizeof(ProgNodeParam) == 172, "ProgNodeParam size");
CHANBASE_STATIC_ASSERT(offsetof(ProgNodeParam, Name) == 0, "Prog Name");
CHANBASE_STATIC_ASSERT(offsetof(ProgNodeParam, ProgNumber) == 64, "ProgNumber");
CHANBASE_STATIC_ASSERT(offsetof(ProgNodeParam, SatNodeID) == 70, "Prog SatNodeID");
CHANBASE_STATIC_ASSERT(offsetof(ProgNodeParam, TPNodeID) == 72, "Prog TPNodeID");
CHANBASE_STATIC_ASSERT(offsetof(ProgNodeParam, ServiceType) == 80, "ServiceType");
CHANBASE_STATIC_ASSERT(offsetof(ProgNodeParam, ProgFlags) == 81, "ProgFlags");
CHANBASE_STATIC_ASSERT(offsetof(ProgNodeParam, Used) == 164, "Prog Used");
CHANBASE_STATIC_ASSERT(offsetof(ProgNodeParam, NodeID) == 168, "Prog NodeID");

/* ---- The 14 exports, ordinals 1 to 14 in this order ----------------------
 * "kind" is a list kind; "record" points to a host buffer that holds the
 * kind's whole record. Every export returns a result code.
 */

/* 1. Reads the database file at path (0, 1, 3, 4). A failed load changes
 *    nothing: the database held before stays as it was. */
CHANBASE_API ChanbaseResult CHANBASE_CALL
LoadDBFromFile(const char* path);

/* 2. Consolidates the lists, then writes the database to path (0, 1, 5):
 *    5 with no database loaded. The file is replaced atomically, so a failed
 *    save leaves any existing file at path as it was. */
CHANBASE_API ChanbaseResult CHANBASE_CALL
SaveDBToFile(const char* path);

/* 3. Copies the record whose NodeID is nodeId into record (0, 5). For
 *    satellites only the low 8 bits of nodeId count. */
CHANBASE_API ChanbaseResult CHANBASE_CALL
GetNodeParamByNodeID(int32_t kind, void* record, int32_t nodeId);

/* 4. Copies the used record of the given visible index (0, 5). For
 *    satellites only the low 8 bits of the index count. */
CHANBASE_API ChanbaseResult CHANBASE_CALL
GetNodeParamByVisibleIndex(int32_t kind, void* record, int32_t index);

/* 5. Selects the record whose NodeID is nodeId (0, 5). */
CHANBASE_API ChanbaseResult CHANBASE_CALL
SelectNode(int32_t kind, int32_t nodeId);

/* 6. Clears the selection of the list (0, 5 for an unsupported kind). */
CHANBASE_API ChanbaseResult CHANBASE_CALL
UnSelectAllNodes(int32_t kind);

/* 7. Marks the selected records unused and packs them behind the used ones
 *    (0, 5 for an unsupported kind). */
CHANBASE_API ChanbaseResult CHANBASE_CALL
DeleteSelectedNodes(int32_t kind);

/* 8. Marks unused every transponder (kind 1) or program (kind 2) whose
 *    SatNodeID equals the low 8 bits of satNodeId (0; 5 for kind 0 and
 *    unsupported kinds). */
CHANBASE_API ChanbaseResult CHANBASE_CALL
DeleteNodesOfSat(int32_t kind, int32_t satNodeId);

/* 9. Marks unused every program whose TPNodeID equals tpNodeId (0; 5 for any
 *    kind but 2). */
CHANBASE_API ChanbaseResult CHANBASE_CALL
DeleteNodesOfTP(int32_t kind, int32_t tpNodeId);

/* 10. Replaces the stored record whose NodeID is record's NodeID, Used
 *     included (0, 5). */
CHANBASE_API ChanbaseResult CHANBASE_CALL
UpdateNodeParam(int32_t kind, void* record);

/* 11. Stores record in the first unused node, or appends it; writes Used = 1
 *     and the assigned NodeID into record (0, 5). On 5 (list full, no
 *     memory) neither the list nor record changes. */
CHANBASE_API ChanbaseResult CHANBASE_CALL
AddNode(int32_t kind, void* record);

/* 12. Gathers the selected records next to the record whose NodeID is
 *     nodeId (0, 5). */
CHANBASE_API ChanbaseResult CHANBASE_CALL
MoveSelectedNodesToPositionByID(int32_t kind, int32_t nodeId);

/* 13. Gathers the selected records next to the used record of the given
 *     visible index (0, 5 for an unsupported kind). */
CHANBASE_API ChanbaseResult CHANBASE_CALL
MoveSelectedNodesToPositionByVisibleIndex(int32_t kind, int32_t index);

/* 14. Sorts the records of the selected programs by one of the SORT_BY_ keys
 *     (0, 5). Only kind 2 has a sort. */
CHANBASE_API ChanbaseResult CHANBASE_CALL
SortSelected(int32_t kind, int32_t sortKey);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* CHANBASE_CHANBASE_H_ */
