#include "FileFacts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "Platform.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

std::vector<std::string> FileFacts::LimitProblems() const {
  std::vector<std::string> out;
  if (fileLength < CHANBASE_MIN_FILE_LENGTH)
    out.push_back("the file is " + std::to_string(fileLength) +
                  " bytes long, shorter than the " +
                  std::to_string(CHANBASE_MIN_FILE_LENGTH) +
                  " bytes that the header and the three regions need");
  if (!hasHeader) return out;
  if (payloadLength < 0)
    out.push_back("the header's payload length " +
                  std::to_string(payloadLength) + " is negative");
  else if (!payloadInside)
    out.push_back("the payload of " + std::to_string(payloadLength) +
                  " bytes ends at offset " +
                  std::to_string(CHANBASE_HEADER_SIZE + int64_t{payloadLength}) +
                  ", beyond the file's end at " + std::to_string(fileLength));
  return out;
}

namespace {

// Reads exactly length bytes, or fails: the file is shorter than it was.
bool ReadExactly(std::FILE* f, uint8_t* into, std::size_t length) {
  return std::fread(into, 1, length, f) == length;
}

}  // namespace

bool ReadFileFacts(const std::string& path, FileFacts* facts,
                   std::string* error) {
  FileFacts out;
  std::FILE* f = platform::OpenRegularFile(path, &out.fileLength, error);
  if (f == nullptr) return false;
  // The library loads no file whose length a signed 32-bit number cannot
  // hold, so the tool does not read one either. Below that only what the
  // format uses is read, the header, the payload and the trailer, and the
  // payload only to sum it: a file with a huge tail costs no memory.
  if (out.fileLength > std::numeric_limits<int32_t>::max()) {
    std::fclose(f);
    *error = "it is " + std::to_string(out.fileLength) +
             " bytes long, 2 GiB or more, which no channel database can be";
    return false;
  }
  bool ok = true;
  out.hasHeader = out.fileLength >= CHANBASE_HEADER_SIZE;
  if (out.hasHeader) {
    uint8_t h[CHANBASE_HEADER_SIZE];
    ok = ReadExactly(f, h, sizeof h);
    out.storedChecksum = ChanbaseLoadLE16(h + CHANBASE_CHECKSUM_OFFSET);
    const uint32_t length = ChanbaseLoadLE32(h + CHANBASE_PAYLOAD_LENGTH_OFFSET);
    std::memcpy(&out.payloadLength, &length, sizeof length);
    const int64_t end = CHANBASE_HEADER_SIZE + int64_t{out.payloadLength};
    out.payloadInside = ok && out.payloadLength >= 0 && end <= out.fileLength;
    if (out.payloadInside) {
      // Summed piece by piece: each piece's checksum less the seed is its
      // byte sum, modulo 65536 as the whole.
      uint16_t sum = CHANBASE_CHECKSUM_SEED;
      uint8_t buf[65536];
      for (int64_t left = out.payloadLength; ok && left > 0;) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<int64_t>(left, static_cast<int64_t>(sizeof buf)));
        ok = ReadExactly(f, buf, n);
        sum = static_cast<uint16_t>(sum + ChanbaseChecksum(buf, n) -
                                    CHANBASE_CHECKSUM_SEED);
        left -= static_cast<int64_t>(n);
      }
      out.computedChecksum = sum;
      const std::size_t trailer =
          static_cast<std::size_t>(std::min<int64_t>(2, out.fileLength - end));
      out.trailer.resize(trailer);
      if (ok) ok = ReadExactly(f, out.trailer.data(), trailer);
      out.bytesBehindTrailer =
          out.fileLength - end - static_cast<int64_t>(trailer);
      out.longLayout = !out.trailer.empty() && out.trailer[0] != 0;
    }
  }
  std::fclose(f);
  if (!ok) {
    *error = "read error: the file ended early or could not be read";
    return false;
  }
  *facts = out;
  return true;
}

}  // namespace chanbase_cli
