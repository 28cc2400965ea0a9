// What the tool reads from a database file by itself, beside the library:
// the header, the checksum over the payload, the trailer, and whether the
// file meets the format's limits. It tells what a failed load cannot.
#ifndef CHANBASE_CLI_FILEFACTS_H_
#define CHANBASE_CLI_FILEFACTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace chanbase_cli {

struct FileFacts {
  int64_t fileLength = 0;
  bool hasHeader = false;  // the file holds the 6 header bytes
  uint16_t storedChecksum = 0;
  int32_t payloadLength = 0;      // N, as the header stores it, signed
  bool payloadInside = false;     // 0 <= N and 6 + N <= length
  uint16_t computedChecksum = 0;  // meaningful when payloadInside
  std::vector<uint8_t> trailer;   // the 0 to 2 bytes behind the payload
  int64_t bytesBehindTrailer = 0;
  bool longLayout = false;  // first trailer byte present and nonzero

  bool ChecksumMatches() const {
    return payloadInside && storedChecksum == computedChecksum;
  }
  // The limits the library needs, one sentence each; empty when met.
  std::vector<std::string> LimitProblems() const;
};

// Reads the file at path. False with *error set (the system's reason) when
// it cannot be read at all: missing, not a regular file, unreadable.
bool ReadFileFacts(const std::string& path, FileFacts* facts,
                   std::string* error);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_FILEFACTS_H_
