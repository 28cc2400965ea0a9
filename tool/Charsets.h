// The character tables that names are read in, one character at a time,
// and DVB's choice of a table by a name's first bytes. Names.h builds the
// showing and the typing of names on these.
#ifndef CHANBASE_CLI_CHARSETS_H_
#define CHANBASE_CLI_CHARSETS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace chanbase_cli {

struct Charset {
  enum Kind {
    kAscii,    // ASCII only: every byte above 0x7F has no character
    kIso8859,  // ISO/IEC 8859, the part in `part`
    kIso6937,  // DVB's default table: ISO/IEC 6937
    kUtf8,
    kUcs2,     // UCS-2 big-endian, the Basic Multilingual Plane
  };
  Kind kind = kAscii;
  int part = 0;
};

// The character that starts at bytes[0] (length > 0): the number of bytes
// it takes with *cp set, or 0 when none starts there (a byte the table
// leaves empty, a broken sequence, an accent on nothing it takes).
std::size_t DecodeChar(const Charset& charset, const uint8_t* bytes,
                       std::size_t length, uint32_t* cp);

// Appends the bytes of cp in the table; false when the table has none.
bool EncodeChar(const Charset& charset, uint32_t cp, std::string* out);

// DVB's choice for a name: a selector (0x01 to 0x1F) picks a table and is
// *selector bytes long (1, or 3 for 0x10 with its two bytes); without one
// (*selector 0) valid UTF-8 holding a byte above 0x7F is UTF-8 and
// everything else ISO/IEC 6937. A selector of a table not read here gives
// kAscii.
Charset DvbCharset(const uint8_t* bytes, std::size_t length,
                   std::size_t* selector);

// Whether the whole of the bytes is well-formed UTF-8.
bool IsUtf8(const uint8_t* bytes, std::size_t length);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_CHARSETS_H_
