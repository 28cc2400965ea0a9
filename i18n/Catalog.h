// The compiled catalogs, one per language, as po/compile.py writes them
// into the build (Catalogs.cc). Private to Translate.cc and its test.
#ifndef CHANBASE_I18N_CATALOG_H_
#define CHANBASE_I18N_CATALOG_H_

namespace chanbase_i18n {

// A message: its key (the msgid, or msgctxt, '\4' and the msgid, as
// gettext keys them) and its translated forms, one unless plural.
struct CatalogEntry {
  const char* key;
  int formCount;
  const char* forms[4];
};

// A language: its code as the catalog's Language header gives it ("de",
// "pt_BR"), the plural rule of its Plural-Forms header, which maps a count
// to the index of a form, and its entries sorted by key in byte order.
struct Catalog {
  const char* language;
  int formCount;
  unsigned long (*plural)(unsigned long n);
  const CatalogEntry* entries;
  int entryCount;
};

extern const Catalog kCatalogs[];
extern const int kCatalogCount;

}  // namespace chanbase_i18n

#endif  // CHANBASE_I18N_CATALOG_H_
