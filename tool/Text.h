// The tool's words made of bytes and numbers: a record's name, a path or an
// argument made safe to print, hex, a count with its noun, and what the
// library's result codes and the tool's own whole-file writes mean, in
// words. Only strings: nothing here prints (Console.h does).
#ifndef CHANBASE_CLI_TEXT_H_
#define CHANBASE_CLI_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "Names.h"
#include "chanbase/Chanbase.h"

namespace chanbase_cli {

// A program's name up to its NUL, or the whole field without one.
std::string NameBytes(const ProgNodeParam& prog);

// Text from outside the tool, a path or an argument, escaped as a name is:
// a hostile file name cannot retitle or clear the terminal. Of a text
// longer than any path only its start is shown (QuoteText).
std::string Shown(const std::string& text);

// A program's name up to its NUL, shown by the setting (Names.h). A name
// that fills the whole field without a NUL is shown in full and
// *terminated is false.
std::string ProgName(const ProgNodeParam& prog, bool* terminated = nullptr,
                     NameEncoding encoding = NameEncoding::kBytes);
// ProgName in double quotes.
std::string Quoted(const ProgNodeParam& prog,
                   NameEncoding encoding = NameEncoding::kBytes);

// Lowercase hex digits of the bytes, without separators.
std::string Hex(const uint8_t* bytes, std::size_t length);
// A 16-bit value as 0x and four uppercase hex digits.
std::string Hex16(unsigned v);

// What the library's result code means for a load or a save, in words.
std::string ExplainLoad(int32_t result);
std::string ExplainSave(int32_t result);
// What a whole-file write of the tool's own (ChanbaseWriteFileAtomic, as
// for a backup) came to, in words.
std::string ExplainWrite(int result);
// For every other export: what a refusal (5) means to a host.
std::string ExplainEdit(int32_t result);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_TEXT_H_
