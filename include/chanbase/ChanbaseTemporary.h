/* The names of the temporary files that SaveDBToFile writes beside its
 * target, for hosts that look for the ones a killed save left behind.
 *
 * A save of DIR/BASE writes DIR/BASE.tmp-PID-N (PID the saving process,
 * N counting its saves) and renames it over DIR/BASE once it is complete
 * and synced. Where that name would pass the longest name the directory
 * takes (name_max bytes), BASE is cut short so that the whole name is
 * exactly name_max bytes long. A save removes those of earlier saves of
 * DIR/BASE that are regular files of its own user (on POSIX systems) and
 * whose lock it takes without waiting, so never the file of a save still
 * going on. Plain C. */
#ifndef CHANBASE_CHANBASETEMPORARY_H_
#define CHANBASE_CHANBASETEMPORARY_H_

#include <stddef.h>
#include <string.h>

#include "chanbase/ChanbaseFormat.h" /* CHANBASE_INLINE */

#define CHANBASE_TEMPORARY_MARK ".tmp-"

/* Nonzero when name is a temporary file of a save of base in a directory
 * whose names take at most name_max bytes; *pid then receives the ID of
 * the process that wrote it. */
CHANBASE_INLINE int ChanbaseIsTemporaryName(const char* name, const char* base,
                                            size_t name_max,
                                            unsigned long* pid) {
  const size_t mark = sizeof CHANBASE_TEMPORARY_MARK - 1;
  const size_t length = strlen(name);
  const size_t baseLength = strlen(base);
  size_t prefix = 0;
  const char* p = NULL;
  unsigned long id = 0;
  int digits = 0;
  /* The base, whole or (in a name of name_max bytes) cut short, then the
   * mark, digits, '-', digits. */
  while (prefix < baseLength && name[prefix] == base[prefix]) ++prefix;
  if (prefix == baseLength &&
      strncmp(name + prefix, CHANBASE_TEMPORARY_MARK, mark) == 0) {
    p = name + prefix;
  } else if (length == name_max && length > mark) {
    if (prefix > length - mark) prefix = length - mark;
    for (;; --prefix) {
      if (strncmp(name + prefix, CHANBASE_TEMPORARY_MARK, mark) == 0) {
        p = name + prefix;
        break;
      }
      if (prefix == 0) return 0;
    }
  } else {
    return 0;
  }
  for (p += mark; *p >= '0' && *p <= '9'; ++p, ++digits)
    id = id * 10u + (unsigned long)(*p - '0');
  if (digits == 0 || digits > 10 || *p++ != '-') return 0;
  for (digits = 0; *p >= '0' && *p <= '9'; ++p) ++digits;
  if (digits == 0 || digits > 10 || *p != '\0') return 0;
  *pid = id;
  return 1;
}

#endif /* CHANBASE_CHANBASETEMPORARY_H_ */
