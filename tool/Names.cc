/*
 * Converts program names between their stored bytes and text that a person reads or types. For
 * showing, ShowName decodes by the chosen encoding and writes whatever cannot stand as itself as
 * \xNN; AsReadText turns that into the form with plain backslashes. For typing, Tokenize splits
 * the text into raw bytes and characters, the characters are encoded, and NewNameProblem applies
 * the field's limits. Auto picks its table from the bytes themselves, so a new name is accepted
 * only if it would be read back by the table it was written in. Search compares folded forms of
 * the shown text.
 */
#include "Names.h"

#include <cctype>
#include <vector>

#include "Charsets.h"
#include "Fold.h"
#include "Translate.h"
#include "chanbase/ChanbaseTool.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

constexpr std::size_t kMaxName = 63;  // the 64-byte field less its NUL

// Whether a character may stand as itself in shown text: not one that acts
// on a terminal, and not one that shows as nothing (so a name cannot pass
// for another).
bool Shows(uint32_t cp) {
  // The plain space passes, but the no-break space at 0xA0 and the soft hyphen at 0xAD do not: one
  // looks like a space and the other like nothing, so two different names could look the same.
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD) return false;
  // Spaces, the default-ignorable code points (variation selectors among
  // them) and the blank braille pattern, which shows as a space.
  if (cp == 0x034F || cp == 0x061C || cp == 0x115F || cp == 0x1160 ||
      cp == 0x17B4 || cp == 0x17B5 || (cp >= 0x180B && cp <= 0x180F) ||
      (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
      (cp >= 0x205F && cp <= 0x206F) || cp == 0x2800 || cp == 0x3000 ||
      cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF ||
      cp == 0xFFA0 || (cp >= 0xFFF0 && cp <= 0xFFFF) ||
      (cp >= 0x1BCA0 && cp <= 0x1BCA3) || (cp >= 0x1D173 && cp <= 0x1D17A))
    return false;
  // Noncharacters, private use, and the tags and variation selectors of
  // plane 14 on.
  if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return false;
  if ((cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xE0000) return false;
  return true;
}

// The marks that reorder the text around them: typed as themselves they
// would make a name show as another.
bool ReordersText(uint32_t cp) {
  // Shows refuses each of these too, so when a message names such a mark through ShownChar, it
  // appears as its escaped bytes and cannot reorder the message.
  return cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void AppendUtf8(uint32_t cp, std::string* out) {
  EncodeChar(Charset{Charset::kUtf8, 0}, cp, out);
}

void AppendEscaped(uint8_t b, std::string* out) {
  static const char kDigits[] = "0123456789abcdef";
  *out += "\\x";
  *out += kDigits[b >> 4];
  *out += kDigits[b & 15];
}

// Auto has no fixed table and falls through to ASCII here. Callers have to treat it apart:
// ShowName replaces the value with what DvbCharset finds, and ReadTypedText goes to EncodeAuto
// instead.
Charset FixedCharset(NameEncoding encoding) {
  if (encoding == NameEncoding::kUtf8) return Charset{Charset::kUtf8, 0};
  if (encoding == NameEncoding::kLatin1) return Charset{Charset::kIso8859, 1};
  return Charset{Charset::kAscii, 0};
}

// One unit of typed text: a byte to write as it is (typed as \xNN, or any
// byte under kBytes), or a character to write by the setting.
struct Token {
  // A value with isByte set goes out unchanged, past any table, and fits in one byte. Otherwise it
  // is a code point that the table may lack.
  bool isByte;
  uint32_t value;
};

const uint8_t* Data(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string ShownChar(uint32_t cp) {
  std::string utf8;
  AppendUtf8(cp, &utf8);
  return "\"" + ShowName(utf8, NameEncoding::kUtf8) + "\"";
}

// Splits typed text into tokens by the grammar; false with *problem.
bool Tokenize(const std::string& text, NameEncoding encoding, TypedForm form,
              std::vector<Token>* tokens, std::string* problem) {
  const Charset utf8{Charset::kUtf8, 0};
  std::size_t position = 0;  // in characters, from 1, for the messages
  for (std::size_t i = 0; i < text.size();) {
    ++position;
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == '\\' && form == TypedForm::kAsRead) {
      // In this form no backslash is an error. One that starts no mark is a backslash character,
      // and so is \x5c, which is how the form spells a backslash that would otherwise begin a
      // mark; any other mark is a raw byte. The step is 4 for a mark and 1 for a lone backslash.
      const int byte = MarkAt(text, i);
      if (byte == '\\' || byte < 0)
        tokens->push_back({false, '\\'});
      else
        tokens->push_back({true, static_cast<uint32_t>(byte)});
      i += byte < 0 ? 1 : 4;
      continue;
    }
    if (c == '\\') {
      // Pairs are tried before marks, so two backslashes followed by x41 mean one backslash and
      // the text x41, not a backslash and the byte 0x41. At the end of the text next is NUL, which
      // matches neither pair.
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (next == '\\' || next == '"') {
        tokens->push_back({false, static_cast<uint32_t>(next)});
        i += 2;
        continue;
      }
      const int byte = MarkAt(text, i);
      if (byte >= 0) {
        tokens->push_back({true, static_cast<uint32_t>(byte)});
        i += 4;
        continue;
      }
      *problem =
          Tr("the new name has a backslash at character {position} that "
             "starts none of \\\\, \\\" and \\xNN; type \\\\ for a "
             "backslash",
             {{"position", position}});
      return false;
    }
    // Under kBytes each byte is a unit of its own and need not be UTF-8, so these defaults stand.
    // For the other encodings the decoder replaces both.
    uint32_t cp = c;
    std::size_t n = 1;
    if (encoding != NameEncoding::kBytes) {
      n = DecodeChar(utf8, Data(text) + i, text.size() - i, &cp);
      if (n == 0) {
        *problem =
            Tr("the new name is not UTF-8 text at character "
               "{position}; type such a byte as \\xNN",
               {{"position", position}});
        return false;
      }
    }
    // The range 0x80 to 0x9F is refused only for decoded characters. Under kBytes such a value can
    // be part of a UTF-8 sequence: "É" is C3 89, and refusing 0x89 would refuse the letter.
    if (cp < 0x20 || cp == 0x7F ||
        (encoding != NameEncoding::kBytes && cp >= 0x80 && cp <= 0x9F)) {
      *problem =
          Tr("the new name \"{name}\" holds a control character; type "
             "such a byte as \\xNN",
             {{"name", QuoteText(text)}});
      return false;
    }
    if (encoding != NameEncoding::kBytes && ReordersText(cp)) {
      *problem =
          Tr("the new name holds {char}, a mark that reorders the text "
             "around it; type such a character as its bytes, \\xNN "
             "each",
             {{"char", ShownChar(cp)}});
      return false;
    }
    // Under kBytes a typed byte is written as it is.
    tokens->push_back({encoding == NameEncoding::kBytes, cp});
    i += n;
  }
  return true;
}

// The tokens written in the table; false with the character it lacks.
bool Encode(const Charset& charset, const std::vector<Token>& tokens,
            std::size_t from, std::string* out, uint32_t* lacking) {
  // On failure *out keeps what was written so far. Callers either encode into a scratch string or
  // clear the result afterwards.
  for (std::size_t k = from; k < tokens.size(); ++k) {
    if (tokens[k].isByte) {
      *out += static_cast<char>(tokens[k].value);
    } else if (!EncodeChar(charset, tokens[k].value, out)) {
      *lacking = tokens[k].value;
      return false;
    }
  }
  return true;
}

// Auto's writing of a name: after a selector typed as bytes, in its table;
// without one, in the default table or UTF-8, whichever reads back as
// written, the table `like` is read in first.
bool EncodeAuto(const std::vector<Token>& tokens, const std::string& like,
                std::string* out, std::string* problem) {
  // Collects at most three bytes and stops at the first token that is a character. A selector
  // therefore has to be typed as \xNN marks, and ordinary text cannot select a table by accident.
  std::string lead;
  for (std::size_t k = 0; k < tokens.size() && k < 3 && tokens[k].isByte; ++k)
    lead += static_cast<char>(tokens[k].value);
  std::size_t selector;
  const Charset chosen = DvbCharset(Data(lead), lead.size(), &selector);
  uint32_t lacking = 0;
  // A typed selector is binding: if its table lacks a character the name is refused, with no other
  // table tried. The selector's bytes are tokens too, so Encode writes them in front.
  if (selector > 0) {
    if (Encode(chosen, tokens, 0, out, &lacking)) return true;
    *problem =
        Tr("the new name holds {char}, which the table that its first "
           "byte selects cannot write",
           {{"char", ShownChar(lacking)}});
    return false;
  }
  std::size_t likeSelector;
  const Charset likeCharset =
      DvbCharset(Data(like), like.size(), &likeSelector);
  // A name read by its selector's table keeps the selector and the table
  // for text beyond ASCII (ASCII reads alike in every table, and stays as
  // typed), when the text fits the table and no zero byte would end it.
  bool beyondAscii = false;
  for (const Token& t : tokens) beyondAscii |= !t.isByte && t.value >= 0x80;
  if (beyondAscii && likeSelector > 0 && likeCharset.kind != Charset::kAscii) {
    // Encodes into a copy that starts with the old name's selector, so *out stays untouched if the
    // table lacks a character and the default tables are tried next.
    std::string bytes = like.substr(0, likeSelector);
    if (Encode(likeCharset, tokens, 0, &bytes, &lacking) &&
        bytes.find('\0') == std::string::npos) {
      *out = bytes;
      return true;
    }
  }
  // The old name's own reading goes first, so that an edit keeps its way of writing when both
  // tables would do. UTF-8 leads only if like was read as UTF-8.
  const bool likeUtf8 = likeCharset.kind == Charset::kUtf8;
  const Charset utf8{Charset::kUtf8, 0}, iso6937{Charset::kIso6937, 0};
  const Charset order[2] = {likeUtf8 ? utf8 : iso6937,
                            likeUtf8 ? iso6937 : utf8};
  uint32_t firstLacking = 0;
  for (const Charset& c : order) {
    std::string bytes;
    if (!Encode(c, tokens, 0, &bytes, &lacking)) {
      // The message below speaks of the default table, so just the character that table lacks is
      // kept, in whichever order the two were tried.
      if (c.kind == Charset::kIso6937) firstLacking = lacking;
      continue;
    }
    std::size_t s;
    // Bytes below 0x80 read alike in both tables, so a name made of them needs no proof. With a
    // higher byte, the table that auto would choose for the result has to be the one it was
    // written in; otherwise the name would show as something else, and the next table gets its
    // turn.
    bool high = false;
    for (char b : bytes) high |= static_cast<uint8_t>(b) >= 0x80;
    if (!high || DvbCharset(Data(bytes), bytes.size(), &s).kind == c.kind) {
      *out = bytes;
      return true;
    }
  }
  *problem =
      firstLacking != 0
          ? Tr("the new name cannot be written so that auto reads it back the "
               "same: {char} is not in DVB's default table, and its bytes "
               "typed as \\xNN are not UTF-8; choose utf-8, or start it with "
               "a table's selector byte",
               {{"char", ShownChar(firstLacking)}})
          : Tr("the new name cannot be written so that auto reads it back the "
               "same: in the default table it would read as UTF-8, and its "
               "bytes typed as \\xNN are not UTF-8; choose utf-8, or start it "
               "with a table's selector byte");
  return false;
}

// Maps one code point to one: ASCII, accented Latin, Greek and Cyrillic capitals. Whatever falls
// through the ranges comes back unchanged.
uint32_t Lower(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  // 0xC0 to 0xDE are capitals 32 below their small letters, except 0xD7, the multiplication sign,
  // which has no case.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  // Setting the low bit turns 0x100 into 0x101 and leaves 0x101 alone. 0x130 and 0x131, the dotted
  // capital and the dotless small i, are not a pair of each other and are kept out.
  if (c >= 0x100 && c <= 0x137 && c != 0x130 && c != 0x131)
    return c | 1;  // pairs, the capital even
  if (c == 0x130) return 'i';
  // Here the parity is reversed: 0x139 becomes 0x13A, and the even small letters stay. 0x138 and
  // 0x149 are in neither kind of range, as they have no partner beside them.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1) != 0 ? c + 1 : c;  // pairs, the capital odd
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  // Plain Greek capitals lie 32 below their small letters; 0x3A2 is a gap in the block. The
  // accented ones have other distances, for instance 0x388 + 37 = 0x3AD and 0x38E + 63 = 0x3CD.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  // Cyrillic has two distances: 0x401 + 80 = 0x451 for the letters in front of the basic alphabet,
  // and 0x410 + 32 = 0x430 for the alphabet itself.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  return c;
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int MarkAt(const std::string& text, std::size_t i) {
  // A mark needs four characters, so i + 3 must still lie inside the text. The x has to be small,
  // while the digits may be of either case: \xE9 gives 14 * 16 + 9 = 233. The result is 0 to 255,
  // or -1 for no mark.
  if (i + 3 >= text.size() || text[i] != '\\' || text[i + 1] != 'x') return -1;
  const int high = HexDigit(text[i + 2]), low = HexDigit(text[i + 3]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// TRANSLATORS: the four values of --encoding, typed as they stand; only
// the words between them are the language's.
const char* const kNameEncodings =
    chanbase_i18n::TrNoop("bytes, auto, utf-8 or latin-1");

bool ParseNameEncoding(const std::string& text, NameEncoding* encoding) {
  // Hyphens and case are dropped before comparing, so "UTF-8", "utf8" and "Latin-1" are all
  // accepted. An unknown word leaves *encoding as it was.
  std::string t;
  for (char c : text)
    if (c != '-') t += static_cast<char>(std::tolower(static_cast<uint8_t>(c)));
  if (t == "bytes") *encoding = NameEncoding::kBytes;
  else if (t == "auto") *encoding = NameEncoding::kAuto;
  else if (t == "utf8") *encoding = NameEncoding::kUtf8;
  else if (t == "latin1") *encoding = NameEncoding::kLatin1;
  else return false;
  return true;
}

// Takes an integer code, which can hold any value, so an unknown one is refused and *encoding is
// left alone.
bool NameEncodingOfCode(int32_t code, NameEncoding* encoding) {
  switch (code) {
    case CHANBASE_TOOL_ENCODING_BYTES:
      *encoding = NameEncoding::kBytes;
      return true;
    case CHANBASE_TOOL_ENCODING_AUTO:
      *encoding = NameEncoding::kAuto;
      return true;
    case CHANBASE_TOOL_ENCODING_UTF8:
      *encoding = NameEncoding::kUtf8;
      return true;
    case CHANBASE_TOOL_ENCODING_LATIN1:
      *encoding = NameEncoding::kLatin1;
      return true;
    default:
      return false;
  }
}

const char* NameEncodingName(NameEncoding encoding) {
  switch (encoding) {
    case NameEncoding::kBytes: return "bytes";
    case NameEncoding::kAuto: return "auto";
    case NameEncoding::kUtf8: return "utf-8";
    case NameEncoding::kLatin1: return "latin-1";
  }
  // Reached only by a value outside the enumeration.
  return "bytes";
}

std::string ShowName(const uint8_t* bytes, std::size_t length,
                     NameEncoding encoding, bool quote) {
  std::string out;
  out.reserve(length);
  std::size_t i = 0;
  Charset charset = FixedCharset(encoding);
  // DvbCharset sets i behind the selector. Those bytes are no text but are still part of the name,
  // so they are shown as marks in front; typed back, they select the same table again.
  if (encoding == NameEncoding::kAuto) {
    charset = DvbCharset(bytes, length, &i);
    for (std::size_t k = 0; k < i; ++k) AppendEscaped(bytes[k], &out);
  }
  while (i < length) {
    uint32_t cp = 0;
    std::size_t n = DecodeChar(charset, bytes + i, length - i, &cp);
    if (n > 0 && Shows(cp)) {
      // A backslash of the name is doubled whatever quote says, so that it cannot be taken for the
      // start of a mark. A quotation mark needs this only where the caller puts the name in
      // quotes.
      if (cp == '\\' || (cp == '"' && quote)) out += '\\';
      AppendUtf8(cp, &out);
    } else {
      // A unit of a two-byte table is escaped whole, so that the units
      // behind it are read where they start.
      if (n == 0) n = charset.kind == Charset::kUcs2 && length - i >= 2 ? 2 : 1;
      // Also reached by a character that was decoded but does not show, and then its whole
      // sequence is escaped: a zero-width space in UTF-8 comes out as \xe2\x80\x8b.
      for (std::size_t k = 0; k < n; ++k) AppendEscaped(bytes[i + k], &out);
    }
    i += n;
  }
  return out;
}

std::string ShowName(const std::string& bytes, NameEncoding encoding,
                     bool quote) {
  return ShowName(Data(bytes), bytes.size(), encoding, quote);
}

std::string Escape(const uint8_t* bytes, std::size_t length, bool quote) {
  return ShowName(bytes, length, NameEncoding::kBytes, quote);
}

std::string QuoteText(const std::string& text) {
  // The limit counts bytes before escaping, so the quoted part can print longer than kMaxQuoted.
  // {n} gives the full length of the text, not what was left out.
  if (text.size() <= kMaxQuoted) return Escape(Data(text), text.size());
  return Tr("{start}... ({n} bytes)",
            {{"start", Escape(Data(text), kMaxQuoted)}, {"n", text.size()}});
}

std::string TerminalSafe(const std::string& text) {
  const Charset utf8{Charset::kUtf8, 0};
  std::string out;
  out.reserve(text.size());
  // Differs from ShowName in leaving line feeds and backslashes as they are, since this is for
  // whole messages. The result therefore cannot be turned back into the original bytes.
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    std::size_t n = DecodeChar(utf8, Data(text) + i, text.size() - i, &cp);
    if (n > 0 && (cp == '\n' || Shows(cp))) {
      out.append(text, i, n);
    } else {
      if (n == 0) n = 1;
      for (std::size_t k = 0; k < n; ++k)
        AppendEscaped(static_cast<uint8_t>(text[i + k]), &out);
    }
    i += n;
  }
  return out;
}

TypedName ReadTypedText(const std::string& text, NameEncoding encoding,
                        const std::string& like, TypedForm form) {
  TypedName name;
  std::vector<Token> tokens;
  if (!Tokenize(text, encoding, form, &tokens, &name.problem)) return name;
  uint32_t lacking = 0;
  if (encoding == NameEncoding::kAuto) {
    EncodeAuto(tokens, like, &name.bytes, &name.problem);
  } else if (!Encode(FixedCharset(encoding), tokens, 0, &name.bytes,
                     &lacking)) {
    name.problem =
        Tr("the new name holds {char}, which {encoding} cannot write",
           {{"char", ShownChar(lacking)},
            {"encoding", NameEncodingName(encoding)}});
  }
  // A failed Encode may have left the first part of the name in bytes. Clearing it keeps the rule
  // that a result with a problem carries no bytes.
  if (!name.ok()) name.bytes.clear();
  return name;
}

std::string NewNameProblem(const std::string& bytes) {
  // An empty return means the name is acceptable, and the first rule broken is the one reported.
  // The length is that of the encoded bytes, not of what was typed: 63 pass and 64 do not.
  if (bytes.empty()) return Tr("the new name is empty");
  if (bytes.size() > kMaxName)
    return Tr(
        "the new name is {n} bytes long; the field holds {max} bytes and "
        "its NUL",
        {{"n", bytes.size()}, {"max", kMaxName}});
  if (bytes.find('\0') != std::string::npos)
    return Tr("the new name holds a zero byte (\\x00), which would end it");
  return "";
}

TypedName ParseTypedName(const std::string& text, NameEncoding encoding,
                         const std::string& like, TypedForm form) {
  TypedName name = ReadTypedText(text, encoding, like, form);
  // The field's rules are applied only to a name that could be read, so an earlier problem is not
  // overwritten.
  if (name.ok()) name.problem = NewNameProblem(name.bytes);
  if (!name.ok()) name.bytes.clear();
  return name;
}

std::vector<std::string> AsReadParts(const std::string& shown) {
  // Plain text stands at even positions and marks at odd ones. Each mark therefore opens a new
  // text part behind it, which may stay empty, as the first part does when the text begins with a
  // mark.
  std::vector<std::string> parts(1);
  const auto mark = [&](const std::string& m) {
    parts.push_back(m);
    parts.emplace_back();
  };
  for (std::size_t i = 0; i < shown.size();) {
    if (shown[i] != '\\' || i + 1 == shown.size()) {
      parts.back() += shown[i++];
      continue;
    }
    if (MarkAt(shown, i) >= 0) {
      mark(shown.substr(i, 4));
      i += 4;
      continue;
    }
    // An escaped character: itself, unless it is a backslash that the
    // text behind it would make a mark of.
    const char c = shown[i + 1];
    i += 2;
    // i is already behind the pair here. If the shown text has two backslashes and then x41, a
    // single backslash in the result would form \x41 and be read as a byte, so it is spelled \x5c.
    // Before anything else it becomes a plain backslash.
    if (c != '\\') {
      parts.back() += c;
    } else if (i + 2 < shown.size() && shown[i] == 'x' &&
               HexDigit(shown[i + 1]) >= 0 && HexDigit(shown[i + 2]) >= 0) {
      mark("\\x5c");
    } else {
      parts.back() += '\\';
    }
  }
  // Drops the empty text behind a closing mark. The positions of the other parts do not change, so
  // even and odd keep their meaning.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

std::string AsReadText(const std::string& shown) {
  std::string out;
  for (const std::string& part : AsReadParts(shown)) out += part;
  return out;
}

std::string EscapedOfAsRead(const std::string& typed) {
  std::string out;
  out.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size();) {
    // The way back from the as-read form: marks are kept, while a lone backslash and the mark \x5c
    // both become a doubled one. Quotation marks stay bare, as the escaped grammar takes them that
    // way too.
    const int byte = MarkAt(typed, i);
    if (byte >= 0 && byte != '\\') {
      out.append(typed, i, 4);
      i += 4;
    } else if (typed[i] == '\\') {
      out += "\\\\";
      i += byte < 0 ? 1 : 4;
    } else {
      out += typed[i++];
    }
  }
  return out;
}

std::string FoldForSearch(const std::string& text) {
  const Charset utf8{Charset::kUtf8, 0};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp;
    const std::size_t n = DecodeChar(utf8, Data(text) + i, text.size() - i, &cp);
    // Bytes that are not UTF-8 are copied as they are, so two names that differ in them stay
    // different. A folded letter can be shorter than the original, as 0x130 becomes a one-byte i,
    // so offsets in the result do not fit the input.
    if (n == 0) {
      out += text[i++];
      continue;
    }
    AppendUtf8(Lower(cp), &out);
    i += n;
  }
  return out;
}

bool NameMatchesSearch(const std::string& bytes, const std::string& query,
                       NameEncoding encoding) {
  // Accents dropped too (Fold.h), as people search.
  const std::string q = SearchKey(query);
  // Tested after folding, so a query made up of nothing but dropped marks matches every name, as
  // an empty one does.
  if (q.empty()) return true;
  // The query is looked for in two forms of the name: as it reads under the encoding, and with its
  // bytes escaped. The second lets a typed \xe9 find that byte even where the encoding shows it as
  // a letter, and folding makes \xE9 work as well.
  return SearchKey(AsReadText(ShowName(bytes, encoding, false))).find(q) !=
             std::string::npos ||
         SearchKey(ShowName(bytes, NameEncoding::kBytes)).find(q) !=
             std::string::npos;
}

bool NameStartsWith(const std::string& bytes, const std::string& typed,
                    NameEncoding encoding) {
  // Accents count here, unlike in NameMatchesSearch, because only case is folded. A name shorter
  // than the typed text compares unequal, and an empty text is the start of any name.
  const std::string t = FoldForSearch(typed);
  return FoldForSearch(ShowName(bytes, encoding, false)).compare(0, t.size(),
                                                                 t) == 0;
}

}  // namespace chanbase_cli
