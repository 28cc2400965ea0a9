/*
 * Converts text one character at a time between Unicode code points and the byte tables used by
 * DVB text. DvbCharset looks at the start of a string, picks the table and says how many leading
 * bytes choose it; DecodeChar then reads one character per call and returns the bytes it used,
 * while EncodeChar appends one character to a string. A 0 from decoding or a false from encoding
 * means the table has no such character. ISO 6937 works in both directions from the same two
 * tables, and no state is kept between calls.
 */
#include "Charsets.h"

namespace chanbase_cli {

namespace {

#include "Charsets.inc"

// DVB's default table from 0xA0 on: ISO/IEC 6937 with the euro sign at
// 0xA4, 0 where the table is empty; 0xC1 to 0xCF are the accents, read with
// the letter behind them (kAccents). 0xE0, the ohm sign, reads as the
// capital omega that Unicode normalizes it to, the one keyboards type.
const uint16_t kIso6937Upper[96] = {
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, 0,      0x00A7,
    0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,
    0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,
    0x2014, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,
    0,      0,      0,      0,      0x215B, 0x215C, 0x215D, 0x215E,
    0x03A9, 0x00C6, 0x00D0, 0x00AA, 0x0126, 0,      0x0132, 0x013F,
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0x00AD,
};

// Each accent byte, the letters it takes, and what each becomes, in the
// same order (as UTF-8); before a space most stand alone, as the spacing
// accent. Small g takes the acute, not the cedilla (it is drawn above).
// 0xC9 and 0xCC take none.
struct Accent {
  uint8_t byte;
  // Matched by position: for 0xC8, 'u' is letters[10] and the character at index 10 of results is
  // ü, so the bytes C8 75 read as ü.
  const char* letters;
  const char* results;
};
const Accent kAccents[] = {
    {0xC1, "AEIOUaeiou", u8"ÀÈÌÒÙàèìòù"},
    {0xC2, "ACEILNORSUYZacegilnorsuyz ", u8"ÁĆÉÍĹŃÓŔŚÚÝŹáćéģíĺńóŕśúýź´"},
    {0xC3, "ACEGHIJOSUWYaceghijosuwy", u8"ÂĈÊĜĤÎĴÔŜÛŴŶâĉêĝĥîĵôŝûŵŷ"},
    {0xC4, "AINOUainou", u8"ÃĨÑÕŨãĩñõũ"},
    {0xC5, "AEIOUaeiou ", u8"ĀĒĪŌŪāēīōū¯"},
    {0xC6, "AGUagu ", u8"ĂĞŬăğŭ˘"},
    {0xC7, "CEGIZcegz ", u8"ĊĖĠİŻċėġż˙"},
    {0xC8, "AEIOUYaeiouy ", u8"ÄËÏÖÜŸäëïöüÿ¨"},
    {0xCA, "AUau ", u8"ÅŮåů˚"},
    {0xCB, "CGKLNRSTcklnrst ", u8"ÇĢĶĻŅŖŞŢçķļņŗşţ¸"},
    {0xCD, "OUou ", u8"ŐŰőű˝"},
    {0xCE, "AEIUaeiu ", u8"ĄĘĮŲąęįų˛"},
    {0xCF, "CDELNRSTZcdelnrstz ", u8"ČĎĚĽŇŘŠŤŽčďěľňřšťžˇ"},
};

// A well-formed UTF-8 sequence at bytes[0]: its length, or 0.
std::size_t Utf8Char(const uint8_t* b, std::size_t n, uint32_t* cp) {
  const uint8_t c = b[0];
  std::size_t len;
  uint32_t v, min;
  if (c < 0x80) {
    *cp = c;
    // 0x80 to 0xC1 fall through to the 0 below: they are continuation bytes, or leads that could
    // start only overlong forms.
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    len = 2, v = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, v = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, v = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((b[k] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b[k] & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 gives 0, below the 0x800 a three-byte form must reach),
  // surrogates and values past Unicode's end.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The k-th character of a UTF-8 literal.
uint32_t NthChar(const char* utf8, std::size_t k) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(utf8);
  uint32_t cp = 0;
  for (std::size_t i = 0;; ++i) {
    p += Utf8Char(p, 4, &cp);
    if (i == k) return cp;
  }
}

std::size_t Iso6937Char(const uint8_t* b, std::size_t n, uint32_t* cp) {
  if (b[0] < 0xA0) {
    *cp = b[0];
    return 1;
  }
  if (b[0] < 0xC1 || b[0] > 0xCF) {
    *cp = kIso6937Upper[b[0] - 0xA0];
    return *cp != 0 ? 1 : 0;
  }
  // The accent comes before its letter, so one at the end of the text can't be read.
  if (n < 2) return 0;
  for (const Accent& a : kAccents) {
    if (a.byte != b[0]) continue;
    for (std::size_t k = 0; a.letters[k] != '\0'; ++k)
      if (static_cast<uint8_t>(a.letters[k]) == b[1]) {
        *cp = NthChar(a.results, k);
        return 2;
      }
  }
  // Reached by an accent byte without an entry, or by a letter its accent doesn't take.
  return 0;
}

// The reverse of Iso6937Char: single bytes first, then accent pairs. é (0xE9) isn't in the upper
// table, so it is found under 0xC2 with 'e' and written as C2 65. Empty table slots can't match,
// because cp 0 has already returned.
bool Iso6937Encode(uint32_t cp, std::string* out) {
  if (cp < 0xA0) {
    *out += static_cast<char>(cp);
    return true;
  }
  for (int i = 0; i < 96; ++i)
    if (kIso6937Upper[i] == cp) {
      *out += static_cast<char>(0xA0 + i);
      return true;
    }
  for (const Accent& a : kAccents)
    for (std::size_t k = 0; a.letters[k] != '\0'; ++k)
      if (NthChar(a.results, k) == cp) {
        *out += static_cast<char>(a.byte);
        *out += a.letters[k];
        return true;
      }
  return false;
}

}  // namespace

// Empty input counts as UTF-8.
bool IsUtf8(const uint8_t* bytes, std::size_t length) {
  uint32_t cp;
  for (std::size_t i = 0; i < length;) {
    const std::size_t n = Utf8Char(bytes + i, length - i, &cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Needs a length of at least 1 except for UCS-2, which checks it. *cp may be overwritten even when
// the result is 0, so test the result first.
std::size_t DecodeChar(const Charset& charset, const uint8_t* bytes,
                       std::size_t length, uint32_t* cp) {
  switch (charset.kind) {
    case Charset::kAscii:
      *cp = bytes[0];
      return bytes[0] < 0x80 ? 1 : 0;
    case Charset::kIso8859:
      *cp = bytes[0] < 0xA0 ? bytes[0]
                            : kIso8859Upper[charset.part - 1][bytes[0] - 0xA0];
      // A 0 from the table marks an unassigned byte, but a NUL byte really decodes to 0 and must
      // still count as one byte read.
      return *cp != 0 || bytes[0] == 0 ? 1 : 0;
    case Charset::kIso6937:
      return Iso6937Char(bytes, length, cp);
    case Charset::kUtf8:
      return Utf8Char(bytes, length, cp);
    case Charset::kUcs2:
      if (length < 2) return 0;
      *cp = static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
      return *cp >= 0xD800 && *cp <= 0xDFFF ? 0 : 2;
  }
  return 0;
}

// On false nothing has been appended, so a caller can put a substitute in out.
bool EncodeChar(const Charset& charset, uint32_t cp, std::string* out) {
  switch (charset.kind) {
    case Charset::kAscii:
      if (cp >= 0x80) return false;
      *out += static_cast<char>(cp);
      return true;
    case Charset::kIso8859:
      if (cp < 0xA0) {
        *out += static_cast<char>(cp);
        return true;
      }
      for (int i = 0; i < 96; ++i)
        if (kIso8859Upper[charset.part - 1][i] == cp) {
          *out += static_cast<char>(0xA0 + i);
          return true;
        }
      return false;
    case Charset::kIso6937:
      return Iso6937Encode(cp, out);
    case Charset::kUtf8:
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
      AppendUtf8(cp, out);
      return true;
    case Charset::kUcs2:
      // Two bytes, high one first, hold nothing above 0xFFFF, and surrogate pairs aren't made.
      if (cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
      *out += static_cast<char>(cp >> 8);
      *out += static_cast<char>(cp & 0xFF);
      return true;
  }
  return false;
}

Charset DvbCharset(const uint8_t* bytes, std::size_t length,
                   std::size_t* selector) {
  Charset c;
  *selector = 0;
  const uint8_t first = length > 0 ? bytes[0] : 0;
  if (first >= 0x01 && first <= 0x0B) {
    *selector = 1;
    c.kind = first == 0x08 ? Charset::kAscii : Charset::kIso8859;  // no part 12
    // 0x01 gives part 5 and 0x0B part 15. 0x08 would give 12, which is why it becomes ASCII, where
    // part isn't used.
    c.part = first + 4;
  } else if (first == 0x10) {
    *selector = length >= 3 ? 3 : length;
    const int part = length >= 3 && bytes[1] == 0 ? bytes[2] : 0;
    if (part >= 1 && part <= 15 && part != 12) {
      c.kind = Charset::kIso8859;
      c.part = part;
    }
  } else if (first == 0x11) {
    *selector = 1;
    c.kind = Charset::kUcs2;
  } else if (first == 0x15) {
    *selector = 1;
    c.kind = Charset::kUtf8;
  } else if (first >= 0x01 && first <= 0x1F) {
    *selector = 1;  // 0x12 to 0x14 and the reserved ones: not read here
  } else {
    bool high = false;
    for (std::size_t i = 0; i < length; ++i) high |= bytes[i] >= 0x80;
    // Without a selector, high bytes that form valid UTF-8 are taken as such: C3 A9 is é, while C2
    // 65 fails the check and is read as ISO 6937. Empty or plain ASCII text goes to ISO 6937,
    // which reads those bytes the same way.
    c.kind = high && IsUtf8(bytes, length) ? Charset::kUtf8
                                            : Charset::kIso6937;
  }
  return c;
}

}  // namespace chanbase_cli
