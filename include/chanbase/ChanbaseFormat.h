/*
 * Chanbase: the layout of the receiver's channel database file, for hosts
 * that look into a file by themselves (the library's load and save use the
 * same numbers).
 *
 *   file offset 0     2 bytes  checksum: (0x55 + the sum of the payload
 *                              bytes) mod 65536
 *   file offset 2     4 bytes  payload length N, signed
 *   file offset 6     N bytes  payload
 *   file offset 6+N   0 to 2   trailer bytes; the first, when present and
 *                              nonzero, selects the long program layout
 *   behind them                anything, kept as it is
 *
 * The three regions lie at fixed payload offsets, whatever N says. Each holds
 * an occupancy bitmap (bit i % 8 of byte i / 8 marks slot i used, least
 * significant bit first) and fixed-size slots, both at offsets from the
 * region's start; the bytes around them are not interpreted. A slot holds a
 * record's bytes up to its Used field (Chanbase.h gives the slot sizes).
 * Multi-byte numbers are little-endian.
 *
 * Plain C, like Chanbase.h.
 */
#ifndef CHANBASE_CHANBASEFORMAT_H_
#define CHANBASE_CHANBASEFORMAT_H_

#include <stddef.h>
#include <stdint.h>

#include "chanbase/Chanbase.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Header ------------------------------------------------------------- */

#define CHANBASE_CHECKSUM_OFFSET 0
#define CHANBASE_PAYLOAD_LENGTH_OFFSET 2
#define CHANBASE_HEADER_SIZE 6 /* the payload starts here */
#define CHANBASE_CHECKSUM_SEED 0x55

/* ---- Regions: offsets in the payload, then from the region's start ------- */

#define CHANBASE_SAT_REGION_OFFSET 0
#define CHANBASE_SAT_REGION_SIZE 16828
#define CHANBASE_SAT_BITMAP_OFFSET 0
#define CHANBASE_SAT_BITMAP_SIZE 25
#define CHANBASE_SAT_SLOTS_OFFSET 28
#define CHANBASE_SAT_SLOT_COUNT 200

#define CHANBASE_TP_REGION_OFFSET 16828
#define CHANBASE_TP_REGION_SIZE 108376
#define CHANBASE_TP_BITMAP_OFFSET 0
#define CHANBASE_TP_BITMAP_SIZE 375
#define CHANBASE_TP_SLOTS_OFFSET 376
#define CHANBASE_TP_SLOT_COUNT 3000

#define CHANBASE_PROG_REGION_OFFSET 125204
#define CHANBASE_PROG_REGION_SIZE 656524
#define CHANBASE_PROG_BITMAP_OFFSET 22
#define CHANBASE_PROG_BITMAP_SIZE 500
#define CHANBASE_PROG_SLOTS_OFFSET 524
#define CHANBASE_PROG_SLOT_COUNT 4000

/* Payload bytes the three regions cover, and so the shortest file a load
 * accepts. */
#define CHANBASE_REGIONS_END 781728
#define CHANBASE_MIN_FILE_LENGTH (CHANBASE_HEADER_SIZE + CHANBASE_REGIONS_END)

#define CHANBASE_REGION_CONSISTENT(R)                                     \
  (CHANBASE_##R##_BITMAP_SIZE * 8 == CHANBASE_##R##_SLOT_COUNT &&         \
   CHANBASE_##R##_BITMAP_OFFSET + CHANBASE_##R##_BITMAP_SIZE <=           \
       CHANBASE_##R##_SLOTS_OFFSET &&                                     \
   CHANBASE_##R##_SLOTS_OFFSET +                                          \
           CHANBASE_##R##_SLOT_SIZE * CHANBASE_##R##_SLOT_COUNT ==        \
       CHANBASE_##R##_REGION_SIZE)
CHANBASE_STATIC_ASSERT(CHANBASE_REGION_CONSISTENT(SAT), "satellite region");
CHANBASE_STATIC_ASSERT(CHANBASE_REGION_CONSISTENT(TP), "transponder region");
CHANBASE_STATIC_ASSERT(CHANBASE_REGION_CONSISTENT(PROG), "program region");
CHANBASE_STATIC_ASSERT(CHANBASE_TP_REGION_OFFSET ==
                           CHANBASE_SAT_REGION_OFFSET +
                               CHANBASE_SAT_REGION_SIZE,
                       "regions are contiguous");
CHANBASE_STATIC_ASSERT(CHANBASE_PROG_REGION_OFFSET ==
                           CHANBASE_TP_REGION_OFFSET + CHANBASE_TP_REGION_SIZE,
                       "regions are contiguous");
CHANBASE_STATIC_ASSERT(CHANBASE_REGIONS_END ==
                           CHANBASE_PROG_REGION_OFFSET +
                               CHANBASE_PROG_REGION_SIZE,
                       "region extent");
#undef CHANBASE_REGION_CONSISTENT

/* ---- Little-endian numbers and the checksum ------------------------------ */

#if defined(__cplusplus) || \
    (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define CHANBASE_INLINE static inline
#elif defined(_MSC_VER)
#define CHANBASE_INLINE static __inline
#else
#define CHANBASE_INLINE static
#endif

CHANBASE_INLINE uint16_t ChanbaseLoadLE16(const uint8_t* p) {
  return (uint16_t)(p[0] | (p[1] << 8));
}

CHANBASE_INLINE uint32_t ChanbaseLoadLE32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
         ((uint32_t)p[3] << 24);
}

CHANBASE_INLINE void ChanbaseStoreLE16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

CHANBASE_INLINE void ChanbaseStoreLE32(uint8_t* p, uint32_t v) {
  ChanbaseStoreLE16(p, (uint16_t)v);
  ChanbaseStoreLE16(p + 2, (uint16_t)(v >> 16));
}

/* The checksum of length payload bytes, as the header stores it. */
CHANBASE_INLINE uint16_t ChanbaseChecksum(const uint8_t* payload,
                                          size_t length) {
  uint32_t sum = CHANBASE_CHECKSUM_SEED;
  size_t i;
  for (i = 0; i < length; ++i) sum += payload[i];
  return (uint16_t)sum;
}

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* CHANBASE_CHANBASEFORMAT_H_ */
