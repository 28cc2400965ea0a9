// The load's and the save's checksum against the rule as the public format
// header writes it plainly: the vector-shaped sums must agree with it for
// every length and every start, whatever the bytes.
#include "Checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chanbase/ChanbaseFormat.h"

namespace chanbase {
namespace {

TEST(Checksum, IsTheSeedPlusTheByteSumModulo65536) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(0x017B, CalcChecksum(abc, 3));
  EXPECT_EQ(0x55, CalcChecksum(abc, 0));
  // Past 8421504 bytes of 0xFF a signed 32-bit sum would overflow.
  const std::vector<uint8_t> big(9000000, 0xFF);
  EXPECT_EQ((85 + 255ull * big.size()) % 65536,
            CalcChecksum(big.data(), static_cast<int32_t>(big.size())));
}

TEST(Checksum, AgreesWithThePlainSumForEveryLengthAndStart) {
  // Lengths around the 256-byte blocks and the 16-byte steps inside them,
  // from starts that are not aligned; bytes at both ends of their range.
  std::vector<uint8_t> bytes(2048 + 64);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  bytes[7] = 0xFF;
  bytes[8] = 0;
  for (int32_t start = 0; start < 33; ++start) {
    for (int32_t length = 0; length <= 2048; ++length) {
      const uint8_t* p = bytes.data() + start;
      ASSERT_EQ(ChanbaseChecksum(p, static_cast<std::size_t>(length)),
                CalcChecksum(p, length))
          << "start " << start << ", length " << length;
    }
  }
}

}  // namespace
}  // namespace chanbase
