// --encoding: names shown by list and export, and names typed to rename,
// delete --name, apply and reorder --order, read by the setting.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fixture.h"
#include "Run.h"

namespace chanbase_cli_test {
namespace {

using namespace chanbase_test;
using Strings = std::vector<std::string>;

// Names in the tables a receiver may hold them in, by slot.
DbImage Named() {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetTP(0, MakeTP(0, 2));
  const char* names[] = {"Caf\xc3\xa9", "\005Ba\xfe", "M\xc8unchen",
                         "Caf\xe9", "\x1b[2J"};
  for (int i = 0; i < 5; ++i)
    db.SetProg(i, MakeProg(names[i], 0, 0, 1, static_cast<uint16_t>(i),
                           static_cast<uint8_t>(10 + i)));
  return db;
}

void WriteText(const TempDir& dir, const std::string& name,
               const std::string& text) {
  WriteFile(dir.File(name), std::vector<uint8_t>(text.begin(), text.end()));
}

// The name column of 'list progs'.
Strings ListedNames(const std::string& out) {
  const std::size_t column = out.find("name");
  Strings names;
  for (std::size_t at = out.find('\n') + 1; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    names.push_back(out.substr(at + column, end - at - column));
    at = end + 1;
  }
  return names;
}

TEST(Encoding, ListAndExportShowNamesByTheSetting) {
  TempDir dir;
  WriteImage(dir, "f", Named());
  const struct {
    const char* encoding;
    Strings names;
  } cases[] = {
      {"bytes",
       {"Caf\\xc3\\xa9", "\\x05Ba\\xfe", "M\\xc8unchen", "Caf\\xe9",
        "\\x1b[2J"}},
      {"auto", {"Café", "\\x05Baş", "München", "CafØ", "\\x1b[2J"}},
      {"utf-8",
       {"Café", "\\x05Ba\\xfe", "M\\xc8unchen", "Caf\\xe9", "\\x1b[2J"}},
      {"latin-1", {"CafÃ©", "\\x05Baþ", "MÈunchen", "Café", "\\x1b[2J"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    const Outcome o =
        Chanbase(dir, {"list", "f", "progs", "--encoding", c.encoding});
    ASSERT_EQ(0, o.status) << o;
    EXPECT_EQ(c.names, ListedNames(o.out)) << o;

    const Outcome json = Chanbase(
        dir, {"export", "f", "--format", "json", "--encoding", c.encoding});
    ASSERT_EQ(0, json.status) << json;
    Strings inJson;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    for (const auto& p : doc["programs"])
      inJson.push_back(p["name"]);
    EXPECT_EQ(c.names, inJson);
  }
  // Without the option, what the tool always printed: the bytes setting.
  for (const Strings& args :
       {Strings{"list", "f", "progs"}, Strings{"export", "f", "--format", "csv"},
        Strings{"export", "f", "--format", "json"}}) {
    Strings explicitly = args;
    explicitly.insert(explicitly.end(), {"--encoding", "bytes"});
    EXPECT_EQ(Chanbase(dir, args).out, Chanbase(dir, explicitly).out);
  }
  const Outcome bad = Chanbase(dir, {"list", "f", "progs", "--encoding", "koi8-r"});
  EXPECT_EQ(2, bad.status) << bad;
  EXPECT_TRUE(Contains(bad.err, "bytes, auto, utf-8 or latin-1")) << bad;
}

TEST(Encoding, TypedNamesAreWrittenByTheSetting) {
  // Typed in a script, so that the bytes reach the tool as they are on
  // every system.
  const struct {
    const char* encoding;
    std::string line;
    int slot;  // whose name the line sets, or -1 when it is refused
    std::string bytes;  // the name written, or a part of the reason
  } cases[] = {
      {"bytes", "rename --prog 0 'A\\x05\\\\B \\\"q\"'", 0, "A\x05\\B \"q\""},
      {"bytes", "rename --prog 0 'AC\\DC'", -1, "backslash at character 3"},
      {"bytes", "rename --prog 0 'Tür'", 0, "T\xc3\xbcr"},
      {"latin-1", "rename --prog 0 'Tür'", 0, "T\xfcr"},
      {"latin-1", "rename --prog 0 'Жук'", -1,
       "the new name holds \"Ж\", which latin-1 cannot write"},
      {"utf-8", "rename --prog 3 'Tür \\xff'", 3, "T\xc3\xbcr \xff"},
      // auto writes a name in the table the name it replaces is read in.
      {"auto", "rename --prog 0 'Tür'", 0, "T\xc3\xbcr"},
      {"auto", "rename --prog 2 'Tür'", 2, "T\xc8ur"},
      {"auto", "rename --prog 1 '\\x05Başka'", 1, "\x05" "Ba\xfeka"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    WriteImage(dir, "f", Named());
    WriteText(dir, "s.txt", c.line + "\n");
    const Outcome o = Chanbase(dir, {"edit", "f", "--script", "s.txt",
                                     "--encoding", c.encoding, "-o", "out"});
    if (c.slot < 0) {
      EXPECT_EQ(2, o.status) << o;
      EXPECT_TRUE(Contains(o.err, c.bytes)) << o;
      continue;
    }
    ASSERT_EQ(0, o.status) << o;
    EXPECT_EQ(c.bytes, NamesIn(dir.File("out"))[static_cast<std::size_t>(c.slot)]);
  }

  // On the command line the same grammar, and the report by the setting.
  TempDir dir;
  WriteImage(dir, "f", Named());
  const Outcome o = Chanbase(dir, {"rename", "f", "--prog", "3", "Caf\\xe9!",
                                   "--encoding", "latin-1", "-o", "out"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "renamed program 3 \"Café\" to \"Café!\"")) << o;
  EXPECT_EQ("Caf\xe9!", NamesIn(dir.File("out"))[3]);

  // A dry run tells the same on stderr, where the name shows as on stdout.
  const Outcome dry = Chanbase(dir, {"rename", "f", "--prog", "3",
                                     "Café Müsik", "--encoding", "latin-1", "-n"});
  ASSERT_EQ(0, dry.status) << dry;
  EXPECT_TRUE(Contains(dry.err, "dry run: renamed program 3 \"Café\" to "
                                "\"Café Müsik\"; nothing was written"))
      << dry;
}

// Where the save puts a program an edit placed is told with its name by
// the edit's setting, as the edit's own line shows it.
TEST(Encoding, SaveNotesShowNamesByTheSetting) {
  DbImage db;
  db.SetSat(0, MakeSat(1));
  db.SetTP(0, MakeTP(0, 2));
  db.SetProg(0, MakeProg("B", 0, 0, 1, 0, 10));
  db.SetProg(1, MakeProg("Caf\xe9", 0, 0, 2, 1, 11));
  db.SetProg(2, MakeProg("Caf\xe9 3", 0, 0, 3, 12, 12));
  const struct {
    Strings args;
    std::string note;
  } cases[] = {
      {{"move", "f", "--prog", "1", "--to-index", "0", "--encoding", "latin-1"},
       "the save puts \"Café\" at index 1, not 0"},
      {{"edit", "f", "--script", "s.txt", "--encoding", "latin-1"},
       "the save puts \"Café\" at index 1, not 0"},
      {{"move", "f", "--prog", "1", "--to-index", "0"},
       "the save puts \"Caf\\xe9\" at index 1, not 0"},
      // Program 12 is of a type the save leaves out.
      {{"copy", "f", "--from", "f", "--prog", "12", "--encoding", "latin-1"},
       "the save leaves \"Caf\xc3\xa9 3\" out of the file"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteImage(dir, "f", db);
    WriteText(dir, "s.txt", "move --prog 1 --to-index 0\n");
    Strings args = c.args;
    args.push_back("-n");
    const Outcome o = Chanbase(dir, args);
    EXPECT_EQ(0, o.status) << o;
    EXPECT_TRUE(Contains(o.err, c.note)) << o;
  }
}

// A name and a file name typed with accents reach the tool as text on
// every system (on Windows its arguments come as UTF-16, not in the ANSI
// code page), and what it prints to a file is the same bytes everywhere.
TEST(Encoding, TypedArgumentsWithAccentsUnderEverySetting) {
  const struct {
    const char* encoding;
    const char* shown;   // the new name as the report shows it
    const char* listed;  // its bytes, as list --encoding bytes shows them
  } cases[] = {
      {"bytes", "T\\xc3\\xbcr Caf\\xc3\\xa9", "T\\xc3\\xbcr Caf\\xc3\\xa9"},
      {"utf-8", "T\xc3\xbcr Caf\xc3\xa9", "T\\xc3\\xbcr Caf\\xc3\\xa9"},
      {"latin-1", "T\xc3\xbcr Caf\xc3\xa9", "T\\xfcr Caf\\xe9"},
      // The name replaced is in the default table, so the new one is too.
      {"auto", "T\xc3\xbcr Caf\xc3\xa9", "T\\xc8ur Caf\\xc2e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    TempDir dir;
    WriteImage(dir, "f", Named());
    const std::string out = std::string("M\xc3\xa4rz ") + c.encoding + ".db";
    Outcome o = Chanbase(dir, {"rename", "f", "--prog", "3",
                               "T\xc3\xbcr Caf\xc3\xa9", "--encoding",
                               c.encoding, "-o", out});
    ASSERT_EQ(0, o.status) << o;
    EXPECT_TRUE(Contains(o.out, std::string("to \"") + c.shown + "\"\n")) << o;
    EXPECT_TRUE(Contains(o.out, "wrote M\\xc3\\xa4rz " + std::string(c.encoding)))
        << o;
    o = Chanbase(dir, {"list", out, "progs"});
    ASSERT_EQ(0, o.status) << o;
    EXPECT_EQ(c.listed, ListedNames(o.out).at(3));
  }
}

TEST(Encoding, TablesAndGlobsReadNamesByTheSetting) {
  TempDir dir;
  WriteImage(dir, "f", Named());
  // An export under a setting applies back under it unchanged...
  Outcome o = Chanbase(dir, {"export", "f", "--format", "csv", "--encoding",
                             "latin-1"});
  ASSERT_EQ(0, o.status) << o;
  const std::string exported = o.out;
  WriteText(dir, "t.csv", exported);
  o = Chanbase(dir, {"apply", "f", "t.csv", "--encoding", "latin-1", "-n"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out + o.err, "0 renamed")) << o;
  // ...and a name cell changed, its bytes cell emptied, renames by it.
  std::string edited = exported;
  const std::string row = "\"Café\",43 61 66 e9";
  ASSERT_NE(std::string::npos, edited.find(row)) << exported;
  edited.replace(edited.find(row), row.size(), "\"Tür\",");
  WriteText(dir, "t.csv", edited);
  o = Chanbase(dir, {"apply", "f", "t.csv", "--encoding", "latin-1", "-o",
                     "applied"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ("T\xfcr", NamesIn(dir.File("applied"))[3]);

  // reorder --order: a column of names typed by the setting, each the
  // program whose name shows so, whichever table it is in.
  WriteText(dir, "order.csv", "Café\nCafØ\nMünchen\n");
  o = Chanbase(dir, {"reorder", "f", "--order", "order.csv", "--encoding",
                     "auto", "-o", "ordered"});
  ASSERT_EQ(0, o.status) << o;
  const Strings ordered = NamesIn(dir.File("ordered"));
  EXPECT_EQ((Strings{"Caf\xc3\xa9", "Caf\xe9", "M\xc8unchen"}),
            Strings(ordered.begin(), ordered.begin() + 3));
  WriteText(dir, "order.csv", "Caf\\e\n");
  o = Chanbase(dir, {"reorder", "f", "--order", "order.csv", "-o", "x"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "order.csv: line 1: the new name has a backslash"))
      << o;

  // delete --name: the glob matches the name as list shows it.
  o = Chanbase(dir, {"delete", "f", "--name", "Caf?", "--encoding", "utf-8",
                     "-o", "deleted"});
  ASSERT_EQ(0, o.status) << o;
  EXPECT_EQ((Strings{"\x05" "Ba\xfe", "M\xc8unchen", "Caf\xe9", "\x1b[2J"}),
            NamesIn(dir.File("deleted")));
}

}  // namespace
}  // namespace chanbase_cli_test
