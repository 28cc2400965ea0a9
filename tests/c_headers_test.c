/* The public headers as a C host compiles them, and the file layer's (not
 * installed), under C90, C99 and C11 (the build compiles this file once for
 * each): the layout checks hold in each,
 * and the format header's number and checksum helpers give the file's bytes.
 * The exit code names the first check that failed (0: none). */
#include "chanbase/Chanbase.h"
#include "chanbase/ChanbaseFile.h"
#include "chanbase/ChanbaseFormat.h"
#include "chanbase/ChanbaseTemporary.h"
#include "chanbase/ChanbaseTool.h"

/* Two checks on one line, as a macro's expansion puts them. */
CHANBASE_STATIC_ASSERT(1, "one"); CHANBASE_STATIC_ASSERT(1, "two");

int main(void) {
  uint8_t b[6] = {0, 0, 0, 0, 0, 0};
  uint8_t payload[300];
  size_t i;
  unsigned long pid = 0;

  ChanbaseStoreLE16(b, 0xBEEF);
  if (b[0] != 0xEF || b[1] != 0xBE || ChanbaseLoadLE16(b) != 0xBEEF) return 1;
  ChanbaseStoreLE32(b + 2, 0x80FEDCBAu);
  if (b[2] != 0xBA || b[3] != 0xDC || b[4] != 0xFE || b[5] != 0x80) return 2;
  if (ChanbaseLoadLE32(b + 2) != 0x80FEDCBAu) return 3;

  /* The seed alone, then a sum that passes 65536 and wraps. */
  if (ChanbaseChecksum(payload, 0) != CHANBASE_CHECKSUM_SEED) return 4;
  for (i = 0; i < sizeof payload; ++i) payload[i] = 0xFF;
  if (ChanbaseChecksum(payload, sizeof payload) !=
      (uint16_t)((0x55 + 300 * 0xFF) % 65536))
    return 5;

  if (CHANBASE_MIN_FILE_LENGTH != 781734) return 6;
  if (CHANBASE_PROG_REGION_OFFSET + CHANBASE_PROG_SLOTS_OFFSET +
          CHANBASE_PROG_SLOT_COUNT * CHANBASE_PROG_SLOT_SIZE !=
      CHANBASE_REGIONS_END)
    return 7;

  /* A save's temporary name, whole and cut to a name limit of 12 bytes. */
  if (!ChanbaseIsTemporaryName("db.tmp-42-7", "db", 255, &pid) || pid != 42)
    return 8;
  if (!ChanbaseIsTemporaryName("lon.tmp-42-7", "longname", 12, &pid) ||
      ChanbaseIsTemporaryName("lon.tmp-42-7", "longname", 255, &pid) ||
      ChanbaseIsTemporaryName("db.tmp-42-7x", "db", 255, &pid) ||
      ChanbaseIsTemporaryName("dbx.tmp-42-7", "db", 255, &pid))
    return 9;
  return 0;
}
