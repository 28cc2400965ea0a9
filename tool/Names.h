// Program names as people read and type them: the one rule for showing a
// name's bytes as text, and the one grammar for typing a name back, for the
// tool's output and arguments, its tables and scripts, and the page.
//
// A name is bytes: the library gives them no meaning. An encoding setting
// says how to read them as text:
//   kBytes   printable ASCII as itself, every other byte escaped; typed text
//            is taken byte for byte. The tool's default, and the form every
//            name can always be typed back in.
//   kAuto    DVB's rules: a leading selector byte picks the table (0x01 to
//            0x0B ISO/IEC 8859 parts 5 to 15, 0x10 with two bytes naming a
//            part, 0x11 UCS-2 big-endian, 0x15 UTF-8; the tables of 0x12 to
//            0x14 and the reserved selectors are not read: their bytes above
//            0x7F stay escaped); without one, valid UTF-8 reads as UTF-8 and
//            any other name as the default table, ISO/IEC 6937 with its
//            non-spacing accents 0xC1 to 0xCF before the letter they sit on.
//   kUtf8    UTF-8.
//   kLatin1  ISO/IEC 8859-1.
//
// Shown text is valid UTF-8 in which a backslash and (when quote is true) a
// double quote stand as \\ and \", and every byte that does not decode, or
// decodes to a character that would act on a terminal or hide itself
// (controls, invisible spaces and marks, private use), stands as \xNN.
// The selector byte itself is shown escaped.
//
// The grammar of typed text, under every setting:
//   \\ a backslash, \" a double quote, \xNN (two hex digits, either case) the
//   byte NN as it is, written into the name unencoded; every other character
//   is written by the setting. A backslash that starts none of these is
//   refused, as is a raw control character (U+0000 to U+001F, U+007F, and
//   under the decoding settings U+0080 to U+009F): such a byte is typed as
//   \xNN. A raw " is itself.
// Under kAuto, text behind a selector typed as \xNN is written in the table
// it selects; text without one in the table that `like` (the name it
// replaces) is read in: behind like's selector in its table, when the text
// has characters beyond ASCII that the table holds; else UTF-8 or the
// default table (the default table when like is empty or has a selector),
// or else in the other, whichever kAuto reads back as written; a name
// neither gives is refused. The same text can come from
// either table, and this choice is what makes it type back.
// So every name shown under a setting types back to the same bytes under
// that setting, given the name it was shown for.
//
// A new name is 1 to 63 bytes without a zero byte: the field holds 64 bytes
// and the name ends at its NUL.
//
// The page's form, for people who type what they see rather than a
// command's argument: shown text in which a backslash and a double quote
// are themselves and each byte that does not decode is the mark \xNN, set
// apart from the text. Typed in this form, \xNN is the byte NN as it is,
// except \x5c (either case), a backslash; every other backslash and every
// other character is itself. A backslash of the name that would read as a
// mark (one before x and two hex digits) shows as the mark \x5c, so this
// form too types back to the bytes it shows.
#ifndef CHANBASE_CLI_NAMES_H_
#define CHANBASE_CLI_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chanbase_cli {

enum class NameEncoding { kBytes, kAuto, kUtf8, kLatin1 };

// "bytes", "auto", "utf-8" and "latin-1" (also without the dash, any case);
// false for any other text.
bool ParseNameEncoding(const std::string& text, NameEncoding* encoding);
// The encoding a code of the C face stands for (CHANBASE_TOOL_ENCODING_*
// of ChanbaseTool.h), every front end's one numbering; false for another.
bool NameEncodingOfCode(int32_t code, NameEncoding* encoding);
// The first spelling above.
const char* NameEncodingName(NameEncoding encoding);
// The spellings, for help texts: "bytes, auto, utf-8 or latin-1", a
// message of the catalog (Tr() it where it is shown).
extern const char* const kNameEncodings;

// The bytes shown as text by the setting (see above). In a table whose
// cells are quoted already (a CSV field) a double quote may stay as it is:
// quote = false.
std::string ShowName(const uint8_t* bytes, std::size_t length,
                     NameEncoding encoding, bool quote = true);
std::string ShowName(const std::string& bytes, NameEncoding encoding,
                     bool quote = true);
// ShowName under kBytes.
std::string Escape(const uint8_t* bytes, std::size_t length,
                   bool quote = true);

// A message that may hold shown names (UTF-8), safe for a terminal: a line
// feed and every character that a shown name may hold as itself stay,
// every other byte stands as \xNN; a backslash stays as it is. So a name
// reads the same on stderr as on stdout.
std::string TerminalSafe(const std::string& text);

// Text from outside the tool (a path, an argument, a table's cell, typed
// text) as a message quotes it: escaped as under kBytes, and of text longer
// than any path, only its first kMaxQuoted bytes and how long it was, so
// that a cell of megabytes makes no line of megabytes.
constexpr std::size_t kMaxQuoted = 4096;
std::string QuoteText(const std::string& text);

// What typed text stands for: the bytes, or why it is refused. The problem
// starts with "the new name".
struct TypedName {
  std::string bytes;
  std::string problem;  // empty when the text is accepted
  bool ok() const { return problem.empty(); }
};

// The value of a hex digit of either case (of \xNN), or -1.
int HexDigit(char c);

// The byte of a mark \xNN at text[i], or -1 when none starts there.
int MarkAt(const std::string& text, std::size_t i);

// The grammar of typed text: the escapes above, or the page's form.
enum class TypedForm { kEscaped, kAsRead };

// The grammar alone, for a name looked up rather than written: any number
// of bytes, a zero byte included. like: the bytes of the name it stands
// for or replaces, which picks kAuto's table for text without a selector.
TypedName ReadTypedText(const std::string& text, NameEncoding encoding,
                        const std::string& like = std::string(),
                        TypedForm form = TypedForm::kEscaped);
// The grammar and the rule of a new name.
TypedName ParseTypedName(const std::string& text,
                         NameEncoding encoding = NameEncoding::kBytes,
                         const std::string& like = std::string(),
                         TypedForm form = TypedForm::kEscaped);

// Shown text (ShowName without quote escapes) in the page's form: its text
// and its marks in turn, text first (empty before a leading mark), so a
// name without a mark is one part. Joined, they are the text to type.
std::vector<std::string> AsReadParts(const std::string& shown);
std::string AsReadText(const std::string& shown);
// Text typed in the page's form as the escapes type it: the same name, for
// the rules that read typed text by the escapes (a replace's text).
std::string EscapedOfAsRead(const std::string& typed);
// The rule of a new name for bytes that come as bytes (a name_bytes cell):
// empty, or the problem.
std::string NewNameProblem(const std::string& bytes);

// Text folded to one case: lowercase for the Latin, Greek and Cyrillic
// letters that have a case; accents stay (a search drops them as well:
// SearchKey of Fold.h).
std::string FoldForSearch(const std::string& text);
// Whether the name holds the typed query, case folded and its accents
// dropped on both sides (SearchKey of Fold.h), in its text shown
// by the setting in the page's form, or in its escaped form under kBytes
// (so \\, \xff and \" find what they stand for). An empty query holds.
bool NameMatchesSearch(const std::string& bytes, const std::string& query,
                       NameEncoding encoding);
// Whether the name's shown text (without quote escapes) starts with the
// typed text, case folded: a list's type-to-find.
bool NameStartsWith(const std::string& bytes, const std::string& typed,
                    NameEncoding encoding);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_NAMES_H_
