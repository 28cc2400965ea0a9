/*
 * Reads a whole file into memory and takes the header's numbers straight from its bytes, so that
 * even a damaged file can be described. ReadFileFacts works in stages: the header is read only if
 * the file is long enough for it, and the checksum and trailer only if the payload lies inside the
 * file. LimitProblems then words the limits that those facts break.
 */
#include "FileFacts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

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
  // A negative length also leaves payloadInside false, so it is tested first; otherwise it would
  // be told as a payload that ends beyond the file.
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

bool ReadFileFacts(const std::string& path, FileFacts* facts,
                   std::string* error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  // Tested before the open, as opening a named pipe would wait for a writer. A link to a regular
  // file passes, because status() follows links.
  if (!std::filesystem::is_regular_file(status)) {
    *error = std::filesystem::is_directory(status) ? "it is a directory"
                                                   : "not a regular file";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  // The library reads no file whose length a signed 32-bit number cannot
  // hold; neither does the tool, so a huge file costs no memory.
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  std::size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before the insert: 2147483647 bytes still pass, one more does not.
    if (bytes.size() + n >
        static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it needs f
  // still open.
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    *error = "read error";
    return false;
  }
  if (tooLarge) {
    *error = "larger than 2 GiB, far beyond any channel database";
    return false;
  }

  // Filled apart and copied at the end, so a failed call leaves *facts untouched.
  FileFacts out;
  out.fileLength = static_cast<int64_t>(bytes.size());
  out.hasHeader = out.fileLength >= CHANBASE_HEADER_SIZE;
  if (out.hasHeader) {
    const uint8_t* h = bytes.data();
    out.storedChecksum = ChanbaseLoadLE16(h + CHANBASE_CHECKSUM_OFFSET);
    const uint32_t length = ChanbaseLoadLE32(h + CHANBASE_PAYLOAD_LENGTH_OFFSET);
    // Keeps the bits as they are: FF FF FF FF becomes -1, not a huge length.
    std::memcpy(&out.payloadLength, &length, sizeof length);
    // Summed in 64 bits, as a length near the 32-bit maximum plus the header would overflow.
    const int64_t end = CHANBASE_HEADER_SIZE + int64_t{out.payloadLength};
    out.payloadInside = out.payloadLength >= 0 && end <= out.fileLength;
    if (out.payloadInside) {
      out.computedChecksum = ChanbaseChecksum(
          h + CHANBASE_HEADER_SIZE, static_cast<std::size_t>(out.payloadLength));
      // Takes two bytes at most, fewer when the file ends sooner: with 3 bytes behind the payload,
      // trailer gets 2 and bytesBehindTrailer is 1; with 1 byte, they are 1 and 0.
      for (int64_t i = end; i < end + 2 && i < out.fileLength; ++i)
        out.trailer.push_back(bytes[static_cast<std::size_t>(i)]);
      out.bytesBehindTrailer =
          out.fileLength - end - static_cast<int64_t>(out.trailer.size());
      out.longLayout = !out.trailer.empty() && out.trailer[0] != 0;
    }
  }
  *facts = out;
  return true;
}

}  // namespace chanbase_cli
