/*
 * Builds the strings the tool shows, from raw record bytes, numbers and result codes. Program
 * names are cut at their NUL within the fixed field, and ProgName and Quoted then pass them
 * through ShowName, while NameBytes returns them raw. The Explain functions each translate one
 * family of codes; those for the library's codes add the number through WithCode, except on
 * success.
 */
#include "Text.h"

#include <cstdio>
#include <cstring>

#include "Translate.h"
#include "chanbase/ChanbaseFile.h"

namespace chanbase_cli {

std::string Shown(const std::string& text) { return QuoteText(text); }

std::string NameBytes(const ProgNodeParam& prog) {
  // The search is bounded by the field because a name may fill it without a NUL, where strlen
  // would read on into the next fields.
  const void* nul = std::memchr(prog.Name, 0, sizeof prog.Name);
  return std::string(prog.Name, nul ? static_cast<std::size_t>(
                                          static_cast<const char*>(nul) -
                                          prog.Name)
                                    : sizeof prog.Name);
}

std::string ProgName(const ProgNodeParam& prog, bool* terminated,
                     NameEncoding encoding) {
  const void* nul = std::memchr(prog.Name, 0, sizeof prog.Name);
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - prog.Name)
          : sizeof prog.Name;
  // Callers that don't care, such as Quoted, pass null.
  if (terminated != nullptr) *terminated = nul != nullptr;
  return ShowName(reinterpret_cast<const uint8_t*>(prog.Name), length,
                  encoding);
}

std::string Quoted(const ProgNodeParam& prog, NameEncoding encoding) {
  return "\"" + ProgName(prog, nullptr, encoding) + "\"";
}

std::string Hex(const uint8_t* bytes, std::size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * length);
  for (std::size_t i = 0; i < length; ++i) {
    // The bytes are unsigned, so both halves index 0 to 15: 0x3f gives "3f".
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string Hex16(unsigned v) {
  char buf[8];
  // The mask keeps the result at four digits, so the text and its NUL take 7 of the 8 bytes:
  // 0x12345 becomes 0x2345.
  std::snprintf(buf, sizeof buf, "0x%04X", v & 0xFFFFu);
  return buf;
}

namespace {

// Callers mark words with TrNoop, and the lookup happens here, so it must be the untranslated
// message. The sentence around it is translated separately.
std::string WithCode(const char* words, int32_t result) {
  return chanbase_i18n::Tr(
      "{reason} (library result {result})",
      {{"reason", chanbase_i18n::Tr(words)}, {"result", result}});
}

}  // namespace

std::string ExplainLoad(int32_t result) {
  switch (result) {
    case RESULT_OK:
      return chanbase_i18n::Tr("loaded");
    case RESULT_OPEN_FAILED:
      return WithCode(chanbase_i18n::TrNoop("the file cannot be opened"),
                      result);
    case RESULT_READ_FAILED:
      return WithCode(
          chanbase_i18n::TrNoop("the file is not read whole, breaks the "
                                "format's limits or is too "
                                "large for memory"),
          result);
    case RESULT_BAD_CHECKSUM:
      return WithCode(
          chanbase_i18n::TrNoop("checksum mismatch: the file is damaged or not "
                                "a channel database"),
          result);
    default:
      return WithCode(
          chanbase_i18n::TrNoop("the library failed to load the file"), result);
  }
}

std::string ExplainSave(int32_t result) {
  switch (result) {
    case RESULT_OK:
      return chanbase_i18n::Tr("saved");
    case RESULT_OPEN_FAILED:
      return WithCode(
          chanbase_i18n::TrNoop(
              "the file cannot be created or put in place: is the directory "
              "there and writable?"),
          result);
    case RESULT_FAILED:
      return WithCode(
          chanbase_i18n::TrNoop(
              "the write fell short (a full disk or a file-size limit?), or no "
              "database is loaded"),
          result);
    default:
      return WithCode(chanbase_i18n::TrNoop("the library failed to save"),
                      result);
  }
}

// Meant for failures only: CHANBASE_WRITE_OK has no case and would come out as a failed write, so
// KeepBackup tests for it first.
std::string ExplainWrite(int result) {
  switch (result) {
    case CHANBASE_WRITE_CANNOT_CREATE:
      return chanbase_i18n::Tr("no file can be made there");
    case CHANBASE_WRITE_NO_SPACE:
      return chanbase_i18n::Tr("the disk or the quota is full");
    case CHANBASE_WRITE_TOO_BIG:
      return chanbase_i18n::Tr("it passes the file-size limit");
    case CHANBASE_WRITE_CANNOT_REPLACE:
      return chanbase_i18n::Tr("it cannot be put in place");
    default:
      return chanbase_i18n::Tr("a write failed");
  }
}


// One code covers several refusals, so the text lists the possible causes instead of naming one.
std::string ExplainEdit(int32_t result) {
  if (result == RESULT_OK) return chanbase_i18n::Tr("done");
  if (result == RESULT_FAILED)
    return WithCode(
        chanbase_i18n::TrNoop(
            "the library refused: no such record, nothing selected, or an "
            "operation this library does not provide"),
        result);
  return WithCode(chanbase_i18n::TrNoop("the library failed"), result);
}

}  // namespace chanbase_cli
