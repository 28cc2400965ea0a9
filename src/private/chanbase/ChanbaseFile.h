/* Whole-file writes made as SaveDBToFile makes its own, and the temporary
 * files such writes leave, for tools beside the library. None of this is an
 * export of the shared library: a tool links the static library
 * chanbase_file, which the shared library is built on too. Plain C; not
 * thread-safe, as the library is not.
 *
 * A write of DIR/BASE creates DIR/BASE.tmp-PID-N (chanbase/ChanbaseTemporary.h
 * has the name rule), holds an exclusive lock on it while it writes (on
 * Windows it holds the file open, which keeps it from being deleted),
 * writes and syncs it whole, renames it over DIR/BASE and syncs the
 * directory. A failed write removes its temporary file, and a killed one
 * leaves at most that file, never a partial DIR/BASE. Before it creates its
 * own, a write removes the leftovers of earlier writes of DIR/BASE: the
 * files with such a name that are regular files of the caller's own user
 * (on POSIX systems) and whose lock it can take without waiting, so never
 * the file of a write still going on in any process. */
#ifndef CHANBASE_CHANBASEFILE_H_
#define CHANBASE_CHANBASEFILE_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of ChanbaseWriteFileAtomic. */
enum {
  CHANBASE_WRITE_OK = 0,
  CHANBASE_WRITE_CANNOT_CREATE = 1,  /* no temporary file could be made there,
                                        or path is no regular file or one the
                                        caller may not write */
  CHANBASE_WRITE_NO_SPACE = 2,       /* the device or the quota is full */
  CHANBASE_WRITE_TOO_BIG = 3,        /* past the process's file-size limit
                                        (SIGXFSZ must be ignored for this) */
  CHANBASE_WRITE_FAILED = 4,         /* any other failed write, sync or close */
  CHANBASE_WRITE_CANNOT_REPLACE = 5  /* the rename over path failed */
};

/* Writes length bytes as the whole file at path (a link there is followed,
 * and the file where it leads is replaced). The new file takes the owner,
 * group and mode of owner_of when that names a regular file, else those of
 * the file it replaces, as far as the caller may give them. On any result
 * but CHANBASE_WRITE_OK the file at path is as it was, or still absent. */
int ChanbaseWriteFileAtomic(const char* path, const void* bytes, size_t length,
                            const char* owner_of);

/* What a temporary file of a write is. */
enum {
  CHANBASE_TEMPORARY_LEFTOVER = 0, /* the next write of its target removes it */
  CHANBASE_TEMPORARY_IN_USE = 1,   /* a write holds it: it is being written */
  CHANBASE_TEMPORARY_FOREIGN = 2   /* no regular file, or another user's: no
                                      write removes it */
};

typedef void (*ChanbaseTemporaryFound)(const char* name, unsigned long pid,
                                       int state, void* context);

/* Calls found, in directory order, for every entry beside the file a write
 * of target replaces (where a link leads) that is named as a temporary file
 * of such a write: its name, the process ID in the name and its state. */
void ChanbaseFindTemporaryFiles(const char* target,
                                ChanbaseTemporaryFound found, void* context);

#ifdef __cplusplus
}
#endif

#endif /* CHANBASE_CHANBASEFILE_H_ */
