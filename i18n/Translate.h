// The words a person reads, in their language: every message of the tool
// is English in the source and looked up in the catalog of the language
// chosen (po/*.po, compiled into the build), English where the catalog has
// no entry. How to mark a message is in po/README.md.
//
// Placeholders are named, {file} or {n}, so a translation may put them in
// any order; "{{" and "}}" stand for literal braces. A value is inserted as
// given: a name or a path is escaped before it becomes an argument.
//
// The language is the process's, set once at start (the tool from the
// environment, a host through ChanbaseToolSetLanguage); like the library,
// one thread at a time.
#ifndef CHANBASE_I18N_TRANSLATE_H_
#define CHANBASE_I18N_TRANSLATE_H_

#include <initializer_list>
#include <string>
#include <type_traits>

namespace chanbase_i18n {

// A placeholder's value: text, or an integer written in plain digits (the
// tool's counts and numbers read the same in every language).
struct Arg {
  Arg(const char* name_, std::string value_)
      : name(name_), value(std::move(value_)) {}
  Arg(const char* name_, const char* value_) : name(name_), value(value_) {}
  template <typename T,
            typename = std::enable_if_t<std::is_integral<T>::value &&
                                        !std::is_same<T, bool>::value>>
  Arg(const char* name_, T number) : name(name_), value(std::to_string(number)) {}

  const char* name;
  std::string value;
};
using Args = std::initializer_list<Arg>;

// The message in the language chosen; the pointer stays valid for good.
const char* Tr(const char* msgid);
// The same with its placeholders filled.
std::string Tr(const char* msgid, Args args);
// A message whose English could mean two things, told apart by a context
// the translator sees ("sort key", "list").
const char* TrC(const char* context, const char* msgid);
std::string TrC(const char* context, const char* msgid, Args args);
// A message about n things, in the form the language's plural rule picks
// for n; {n} is n, and args fill the rest.
std::string TrN(const char* one, const char* many, unsigned long n,
                Args args = {});

// Marks a message for the catalog where it is written (a table of labels)
// and leaves it English; Tr translates it where it is used.
constexpr const char* TrNoop(const char* msgid) { return msgid; }

// A pattern's placeholders filled, without a lookup: for text that is
// already translated.
std::string Fill(const char* pattern, Args args);

// Chooses the language by a tag ("de", "de_DE.UTF-8", "de-AT", "pt_BR"):
// the catalog of the tag, else of its language alone. Returns false, and
// English, when there is none; "en", "C" and "POSIX" are English and true.
bool SetLanguage(const char* tag);
// The language in use: "en" or a catalog's code.
const char* Language();

// The language as Debian's programs take it from the environment: the
// first of LC_ALL, LC_MESSAGES and LANG that is set names the locale; under
// any locale but C (and POSIX, or none), LANGUAGE's list, separated by
// colons, comes first; English where none of them has a catalog. Returns
// the code SetLanguage would choose. Arguments are the variables' values,
// null for unset.
std::string LanguageFor(const char* language, const char* lcAll,
                        const char* lcMessages, const char* lang);
// SetLanguage(LanguageFor(the process's environment)).
void SetLanguageFromEnvironment();

}  // namespace chanbase_i18n

#endif  // CHANBASE_I18N_TRANSLATE_H_
