/*
 * Turns one contiguous payload into its checksum; an empty one gives 0x55.
 */
#include "Checksum.h"

namespace chanbase {

uint16_t CalcChecksum(const uint8_t* payload, int32_t length) {
  return ChecksumOfSum(ByteSum(payload, length));
}

}  // namespace chanbase
