// Names as the page shows them to a person under Auto: a receiver never
// shows DVB's table selector, so neither does the page, where hiding it
// loses nothing where the name types back to the same bytes without it
// (Names.h keeps the selector of the name replaced for text beyond ASCII
// that its table holds).
// The tool's own output keeps the selector escaped: it is machine output.
#ifndef CHANBASE_CLI_READING_H_
#define CHANBASE_CLI_READING_H_

#include <string>
#include <vector>

#include "Names.h"

namespace chanbase_cli {

// ShowName without quote escapes, and under kAuto without the leading
// selector when the table it picks is read and the text without it types
// back to the same bytes (ParseTypedName with the name as like: a name of
// ASCII alone, or behind a selector of two bytes, keeps it shown); every
// other name exactly as ShowName shows it.
std::string ReadableName(const std::string& bytes, NameEncoding encoding);

// ReadableName in the page's form (Names.h): its text and its marks in
// turn, text first; joined, the text a person types back.
std::vector<std::string> ReadingParts(const std::string& bytes,
                                      NameEncoding encoding);
std::string ReadingText(const std::string& bytes, NameEncoding encoding);

// The table the setting reads the name in, in a person's words: the
// script or the region it is for, with the standard's name ("Turkish
// (ISO/IEC 8859-9)"), or that the table is not read.
std::string TableWords(const std::string& bytes, NameEncoding encoding);

// The table kAuto reads the name in, by its name: "ISO/IEC 8859-9",
// "UTF-8", "UCS-2", "ISO/IEC 6937" (DVB's default), or empty for the
// tables of 0x12 to 0x14 and the reserved selectors, which are not read.
std::string AutoTableName(const std::string& bytes);

// The setting a file's names read best by, weighed over all of them: Auto,
// unless no name has a selector or reads as UTF-8 with letters beyond
// ASCII, and the names outside ASCII read as Latin-1 more often than as
// DVB's default table. The default table writes its accented letters as a
// non-spacing accent (0xC1 to 0xCF) before the letter; Latin-1 as one byte
// from 0xC0 up, which that table reads as another letter or a stray accent.
// So a byte from 0xC0 up that is no such accent before a letter counts for
// Latin-1, and an accent before a letter for the default table.
NameEncoding WeighedEncoding(const std::vector<std::string>& names);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_READING_H_
