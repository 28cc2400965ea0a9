// The file's checksum: (0x55 + the sum of the payload bytes) mod 65536, the
// rule of chanbase/ChanbaseFormat.h, in sums fast enough for a load that
// checks every byte of the file.
#ifndef CHANBASE_CHECKSUM_H_
#define CHANBASE_CHECKSUM_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "chanbase/ChanbaseFormat.h"

// Under the address sanitizer, ByteSum checks its whole range at once and
// BlockSum goes unchecked (its pointer arithmetic too, which stays inside
// that range): the checks of every byte read kept the loops from being
// vectorized and took a fifth of every load in the fuzz targets.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHANBASE_SUM_CHECKS_RANGE 1
#endif
#endif
#if !defined(CHANBASE_SUM_CHECKS_RANGE) && defined(__SANITIZE_ADDRESS__)
#define CHANBASE_SUM_CHECKS_RANGE 1
#endif
#ifdef CHANBASE_SUM_CHECKS_RANGE
#include <sanitizer/asan_interface.h>
#endif

namespace chanbase {

// Byte sums in the shape compilers turn into sum-of-absolute-differences
// vector instructions at -O2 (blocks of a fixed length, each byte as its
// distance from zero, two sums side by side): on a whole payload that is
// 13 times as fast as a plain loop and 3.5 times as fast as blocks of plain
// additions, and the load sums every byte of the file. Unsigned wrap-around
// keeps them right modulo 65536.
inline constexpr uint8_t kZeroBytes[128] = {};

#ifdef CHANBASE_SUM_CHECKS_RANGE
__attribute__((no_sanitize("address", "undefined")))
#endif
inline uint32_t BlockSum(const uint8_t* p) {  // 256 bytes
  uint32_t low = 0;
  uint32_t high = 0;
  for (int32_t i = 0; i < 128; ++i) {
    low += static_cast<uint32_t>(std::abs(p[i] - kZeroBytes[i]));
    high += static_cast<uint32_t>(std::abs(p[128 + i] - kZeroBytes[i]));
  }
  return low + high;
}

inline uint32_t ByteSum(const uint8_t* p, int32_t length) {
#ifdef CHANBASE_SUM_CHECKS_RANGE
  // A read of the first byte outside the memory the sum may read, which the
  // sanitizer reports as it reports any other.
  if (length > 0) {
    const void* bad = __asan_region_is_poisoned(
        const_cast<uint8_t*>(p), static_cast<std::size_t>(length));
    if (bad != nullptr) (void)*static_cast<const volatile uint8_t*>(bad);
  }
#endif
  uint32_t sum = 0;
  int32_t i = 0;
  for (; length - i >= 256; i += 256) sum += BlockSum(p + i);
  for (; i < length; ++i) sum += p[i];
  return sum;
}

// The checksum that a byte sum of the whole payload gives.
inline uint16_t ChecksumOfSum(uint32_t byteSum) {
  return static_cast<uint16_t>(byteSum + CHANBASE_CHECKSUM_SEED);
}

// The checksum of length payload bytes.
uint16_t CalcChecksum(const uint8_t* payload, int32_t length);

}  // namespace chanbase

#endif  // CHANBASE_CHECKSUM_H_
