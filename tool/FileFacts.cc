#include "FileFacts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "Platform.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

std::vector<std::string> FileFacts::LimitProblems() const {
  std::vector<std::string> out;
  if (fileLength < CHANBASE_MIN_FILE_LENGTH)
    out.push_back(
        TrN("the file is {n} byte long, shorter than the {min} "
            "bytes that the header and the three regions need",
            "the file is {n} bytes long, shorter than the {min} "
            "bytes that the header and the three regions need",
            static_cast<unsigned long>(fileLength),
            {{"min", CHANBASE_MIN_FILE_LENGTH}}));
  if (!hasHeader) return out;
  if (payloadLength < 0)
    out.push_back(Tr("the header's payload length {length} is negative",
                     {{"length", payloadLength}}));
  else if (!payloadInside)
    out.push_back(
        TrN("the payload of {n} byte ends at offset {end}, beyond "
            "the file's end at {length}",
            "the payload of {n} bytes ends at offset {end}, beyond "
            "the file's end at {length}",
            static_cast<unsigned long>(payloadLength),
            {{"end", CHANBASE_HEADER_SIZE + int64_t{payloadLength}},
             {"length", fileLength}}));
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
    *error =
        Tr("it is {n} bytes long, 2 GiB or more, which no channel "
           "database can be",
           {{"n", out.fileLength}});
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
    *error = Tr("read error: the file ended early or could not be read");
    return false;
  }
  *facts = out;
  return true;
}

}  // namespace chanbase_cli
