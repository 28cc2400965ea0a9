#include "Reading.h"

#include <cstdint>

#include "Charsets.h"

namespace chanbase_cli {

std::string ReadableName(const std::string& bytes, NameEncoding encoding) {
  std::string shown = ShowName(bytes, encoding, false);
  if (encoding != NameEncoding::kAuto) return shown;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  std::size_t selector = 0;
  const Charset table = DvbCharset(p, bytes.size(), &selector);
  if (selector == 0 || table.kind == Charset::kAscii) return shown;
  // The selector shows as its bytes escaped, first.
  const std::string prefix = Escape(p, selector, false);
  if (shown.compare(0, prefix.size(), prefix) != 0) return shown;
  // Hidden only where the text types back to the same bytes without it:
  // a person who keeps the text keeps the name.
  std::string readable = shown.substr(prefix.size());
  const TypedName back = ParseTypedName(readable, encoding, bytes);
  return back.ok() && back.bytes == bytes ? readable : shown;
}

std::string AutoTableName(const std::string& bytes) {
  std::size_t selector = 0;
  const Charset table = DvbCharset(
      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &selector);
  switch (table.kind) {
    case Charset::kIso8859: return "ISO/IEC 8859-" + std::to_string(table.part);
    case Charset::kIso6937: return "ISO/IEC 6937";
    case Charset::kUtf8: return "UTF-8";
    case Charset::kUcs2: return "UCS-2";
    case Charset::kAscii: break;
  }
  return "not read";
}

}  // namespace chanbase_cli
