/*
 * Looks up messages in the chosen language's catalog and fills their named placeholders. One
 * pointer to the current catalog is the only state: the language setters change it and each lookup
 * reads it, so a language must be chosen before the first message is fetched, or the text comes
 * out in English. Language tags are reduced to a catalog code first, both when a caller names a
 * language and when the environment does.
 */
#include "Translate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Catalog.h"

namespace chanbase_i18n {

namespace {

// Null means English: lookups then miss and callers fall back to the msgid.
const Catalog* current = nullptr;

const Catalog* Find(const std::string& code) {
  for (int i = 0; i < kCatalogCount; ++i)
    if (code == kCatalogs[i].language) return &kCatalogs[i];
  return nullptr;
}

// Binary search over the half-open range [low, high). It relies on the entries being sorted in
// strcmp order; an entry out of order could be missed.
const CatalogEntry* Lookup(const char* key) {
  if (current == nullptr) return nullptr;
  int low = 0;
  int high = current->entryCount;
  while (low < high) {
    const int mid = low + (high - low) / 2;
    const int order = std::strcmp(current->entries[mid].key, key);
    if (order == 0) return &current->entries[mid];
    if (order < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return nullptr;
}

std::string Key(const char* context, const char* msgid) {
  std::string key = context;
  key += '\4';
  key += msgid;
  return key;
}

// "de_DE.UTF-8@euro", "de-de" -> "de_DE"; "C" and "POSIX" stay as they are.
std::string Normalized(const char* tag) {
  std::string s(tag);
  s = s.substr(0, s.find_first_of(".@"));
  std::string out;
  bool territory = false;
  for (char c : s) {
    if (c == '-' || c == '_') {
      territory = true;
      out += '_';
    } else if (c >= 'A' && c <= 'Z' && !territory) {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z' && territory) {
      out += static_cast<char>(c - 'a' + 'A');
    } else {
      out += c;
    }
  }
  return out;
}

bool PlainC(const char* locale) {
  return locale == nullptr || *locale == '\0' || std::strcmp(locale, "C") == 0 ||
         std::strcmp(locale, "POSIX") == 0;
}

// The catalog's code for a tag, "en" for English, or "" for none.
std::string CodeFor(const char* tag) {
  // An empty tag counts as English here, so callers that need to skip empty tags must do so
  // themselves.
  if (PlainC(tag)) return "en";
  const std::string full = Normalized(tag);
  const std::string language = full.substr(0, full.find('_'));
  // English is settled before the catalogs are searched, as it needs none: "en_GB" gives "en".
  // "de_AT" without a catalog of its own falls through to "de".
  if (language == "en") return "en";
  if (Find(full) != nullptr) return full;
  if (Find(language) != nullptr) return language;
  return "";
}

}  // namespace

const char* Tr(const char* msgid) {
  const CatalogEntry* e = Lookup(msgid);
  return e != nullptr ? e->forms[0] : msgid;
}

std::string Tr(const char* msgid, Args args) { return Fill(Tr(msgid), args); }

const char* TrC(const char* context, const char* msgid) {
  const CatalogEntry* e = Lookup(Key(context, msgid).c_str());
  return e != nullptr ? e->forms[0] : msgid;
}

std::string TrC(const char* context, const char* msgid, Args args) {
  return Fill(TrC(context, msgid), args);
}

std::string TrN(const char* one, const char* many, unsigned long n, Args args) {
  const char* pattern = n == 1 ? one : many;
  if (const CatalogEntry* e = Lookup(one)) {
    // A hit in Lookup implies that current is set. A form index beyond the entry's forms keeps the
    // English pattern.
    const unsigned long form = current->plural(n);
    if (form < static_cast<unsigned long>(e->formCount)) pattern = e->forms[form];
  }
  std::string filled;
  const std::string count = std::to_string(n);
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (std::strncmp(p, "{n}", 3) == 0) {
      filled += count;
      p += 2;
    } else {
      filled += *p;
      // Doubled braces are copied as a pair, so "{{n}}" isn't taken for the count and Fill still
      // sees the escape.
      if ((*p == '{' && p[1] == '{') || (*p == '}' && p[1] == '}')) filled += *++p;
    }
  }
  return Fill(filled.c_str(), args);
}

std::string Fill(const char* pattern, Args args) {
  std::string out;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if ((*p == '{' && p[1] == '{') || (*p == '}' && p[1] == '}')) {
      out += *p++;
      continue;
    }
    const char* close = *p == '{' ? std::strchr(p, '}') : nullptr;
    const Arg* found = nullptr;
    if (close != nullptr) {
      const std::string name(p + 1, close);
      for (const Arg& a : args)
        if (name == a.name) found = &a;
    }
    // An unknown name or an unclosed brace stays in the text as written. Inserted values aren't
    // scanned again, so braces in them are harmless.
    if (found == nullptr) {
      out += *p;
    } else {
      out += found->value;
      p = close;
    }
  }
  return out;
}

bool SetLanguage(const char* tag) {
  const std::string code = CodeFor(tag);
  // An unknown tag also drops the language chosen before.
  current = code.empty() || code == "en" ? nullptr : Find(code);
  return !code.empty();
}

const char* Language() { return current != nullptr ? current->language : "en"; }

std::string LanguageFor(const char* language, const char* lcAll,
                        const char* lcMessages, const char* lang) {
  const char* locale = nullptr;
  for (const char* v : {lcAll, lcMessages, lang})
    if (locale == nullptr && v != nullptr && *v != '\0') locale = v;
  if (PlainC(locale)) return "en";
  if (language != nullptr) {
    const std::string list(language);
    std::size_t start = 0;
    while (start <= list.size()) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      const std::string item = list.substr(start, end - start);
      // Empty items, as in "de::fr", are skipped because CodeFor would read them as English and
      // end the search.
      if (!item.empty()) {
        const std::string code = CodeFor(item.c_str());
        if (!code.empty()) return code;
      }
      start = end + 1;
    }
  }
  const std::string code = CodeFor(locale);
  return code.empty() ? "en" : code;
}

void SetLanguageFromEnvironment() {
  SetLanguage(LanguageFor(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                          std::getenv("LC_MESSAGES"), std::getenv("LANG"))
                  .c_str());
}

}  // namespace chanbase_i18n
