/*
 * Defines the editing verbs in one table, kVerbs, which pairs each name with the function that
 * adds its options and the one that makes an EditStep from the filled EditArgs. The table serves
 * two routes. DefineEditVerb builds a command of its own, with FILE and the save options, that
 * runs one step through RunEdit. AddEditVerbs builds the same verbs as subcommands for script
 * lines; there PlainStep is tried first, and ParsedStep follows a full parse when PlainStep gave
 * an empty step.
 */
#include "Verbs.h"

#include <memory>
#include <utility>

#include "CommandLine.h"
#include "Commands.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;
using chanbase_i18n::TrNoop;

namespace {

void AddSortOptions(CommandForm* form, EditArgs* a) {
  form->Choice("--by", &a->key, Tr("id, name, tp, sat or flag (bit 6)"), "KEY",
               {"id", "name", "tp", "sat", "flag"});
  form->Value("--sat", &a->sat,
              Tr("sort only the programs of satellite ID, in their places"),
              "ID");
}

// Nothing here ties the options to each other, so every combination reaches DeleteStep as it was
// typed.
void AddDeleteOptions(CommandForm* form, EditArgs* a) {
  form->Value("--sat", &a->sat,
              Tr("satellite ID, with its programs and transponders; with a "
                 "filter, only its programs are looked at"),
              "ID");
  form->Value("--tp", &a->tp,
              Tr("transponder ID, with its programs; with a filter, only its "
                 "programs are looked at"),
              "ID");
  form->Values("--prog", &a->progs, Tr("program IDs"), "ID");
  form->Value("--type", &a->type, Tr("filter: programs of service type N"),
              "N");
  form->Value("--name", &a->glob,
              Tr("filter: programs whose name, as list shows it, matches GLOB"),
              "GLOB");
  form->Flag("--duplicates", &a->duplicates,
             Tr("programs that repeat the name of an earlier program on the "
                "same transponder (see: chanbase dupes)"));
  form->footer = Tr(
      "GLOB is shell-style: * any text, ? one character, [abc], [a-z],\n"
      "[!abc]; quote it so the shell leaves it alone. It matches the name as\n"
      "'chanbase list' shows it under the same --encoding (\\\\ and \\xNN\n"
      "included); [*] and [?] match those characters themselves. --type and\n"
      "--name together pick programs that match both.\n");
}

// The three targets go to fields of their own and none excludes another here, so MoveStep sees
// each one that was given.
void AddMoveOptions(CommandForm* form, EditArgs* a) {
  form->Values("--prog", &a->progs, Tr("program IDs to move"), "ID", true);
  form->Value("--to", &a->toId, Tr("program ID to move them to"), "ID");
  form->Value("--to-index", &a->toIndex, Tr("visible index to move them to"),
              "N");
  form->Value(
      "--to-number", &a->toNumber,
      Tr("number in the TV or Radio list the first of them gets, or top "
         "or bottom"),
      "N");
  form->Value("--list", &a->list,
              Tr("the list --to-number counts in: tv or radio (default: the "
                 "programs' own)"),
              "LIST");
  form->footer =
      Tr("The programs keep their order and go where the target\n"
         "stands: a single program moved to index N ends up at\n"
         "index N. With --to-number they go together to number N of\n"
         "the TV or the Radio list, as the saved file numbers them;\n"
         "past the last number, to the last.\n");
}

// --prog fills the single a->prog here, while delete and move fill the list a->progs. The filters
// share their fields with delete.
void AddRenameOptions(CommandForm* form, EditArgs* a) {
  // Either --prog ID NAME, or --replace FROM TO over the programs the
  // filters pick: the step says which is missing.
  form->options[form->Value("--prog", &a->prog, Tr("program ID"), "ID")].required =
      false;
  // Argument returns the option's index, as Value does. With NAME or --prog required, a line such
  // as rename --replace HD UHD could not be parsed, since it gives neither.
  form->options[form->Argument("NAME", &a->name,
                               Tr("new name, 1 to 63 bytes; \\\\, \\\" and "
                               "\\xNN type a backslash, a double quote and "
                               "any byte"))]
      .required = false;
  form->Values("--replace", &a->replace,
               Tr("find FROM in the names and put TO in its place, every time"),
               "FROM TO");
  form->Flag("--regex", &a->regex,
             Tr("with --replace: FROM is a regular expression; $1 to $9 in TO "
             "stand for its groups"));
  form->Flag("--ignore-case", &a->ignoreCase,
             Tr("with --replace: FROM finds its letters in either case"));
  form->Flag("--skip-refused", &a->skipRefused,
             Tr("with --replace: leave a name whose new text is refused as it "
             "is, and rename the others"));
  form->Value("--sat", &a->sat, Tr("with --replace: only programs of satellite ID"),
              "ID");
  form->Value("--tp", &a->tp,
              Tr("with --replace: only programs of transponder ID"), "ID");
  form->Value("--type", &a->type,
              Tr("with --replace: only programs of service type N"), "N");
  form->Value("--name", &a->glob,
              Tr("with --replace: only programs whose name, as list shows it, "
              "matches GLOB"),
              "GLOB");
  form->footer =
      Tr("NAME is typed as names are shown: \\\\ for a backslash, \\\" or \" for a\n"
      "double quote, \\xNN for the byte NN as it is (a DVB table selector\n"
      "such as \\x05 too); every other character is written by --encoding,\n"
      "byte for byte under the default. A backslash that starts none of\n"
      "these is refused. Bytes behind the name's NUL stay as they were.\n"
      "--replace works on the names as list shows them under --encoding,\n"
      "and types each result back as NAME is typed: FROM as plain text is\n"
      "typed so too, TO always. A result over 63 bytes, or with a character\n"
      "the encoding has no byte for, is refused with the reason.\n");
}

// The about text is kept untranslated, marked by TrNoop; Tr turns it into the user's language
// where a form is filled.
struct Verb {
  const char* name;
  const char* about;
  void (*addOptions)(CommandForm* form, EditArgs* args);
  EditStep (*step)(const EditArgs& args);
};

// The order of the rows matters: AddEditVerbs hands the subcommands over by position, and
// PlainStep takes forms[k] and kVerbs[k] as the same verb.
const Verb kVerbs[] = {
    {"sort", TrNoop("Sort all programs, or those of one satellite, by a key."),
     AddSortOptions, SortStep},
    {"delete",
     TrNoop("Delete a satellite, a transponder, programs, or the programs a "
            "filter picks."),
     AddDeleteOptions, DeleteStep},
    {"move",
     TrNoop("Move programs to where another program or a visible index "
            "stands."),
     AddMoveOptions, MoveStep},
    {"rename", TrNoop("Rename a program."), AddRenameOptions, RenameStep},
};

}  // namespace

// All the forms write into the one *a, which must outlive the result. A caller that parses several
// lines has to reset it before each: after delete --sat 1, a plain sort would otherwise still see
// satellite 1.
EditVerbs AddEditVerbs(CLI::App* app, EditArgs* a) {
  constexpr std::size_t kCount = sizeof kVerbs / sizeof kVerbs[0];
  // Catches a row added or removed, but not two rows swapped.
  static_assert(kCount == 4, "EditVerbs has a member for each verb");
  CLI::App* cmds[kCount];
  // Sized at once, so the reference taken in the loop stays good; the forms are handed on at the
  // end because PlainStep reads words by them.
  std::vector<CommandForm> forms(kCount);
  std::vector<std::string> names;
  for (std::size_t k = 0; k < kCount; ++k) {
    CommandForm& form = forms[k];
    form.name = kVerbs[k].name;
    form.about = Tr(kVerbs[k].about);
    kVerbs[k].addOptions(&form, a);
    cmds[k] = app->add_subcommand(kVerbs[k].name);
    BuildCommand(cmds[k], form);
    names.push_back(kVerbs[k].name);
  }
  return {cmds[0], cmds[1], cmds[2], cmds[3], std::move(forms),
          std::move(names)};
}

// A CLI::App tests true once it has been parsed, so this finds the subcommand the line used. The
// result is empty when none was.
EditStep ParsedStep(const EditVerbs& v, const EditArgs& a) {
  if (*v.sort) return SortStep(a);
  if (*v.del) return DeleteStep(a);
  if (*v.move) return MoveStep(a);
  if (*v.rename) return RenameStep(a);
  return EditStep();
}

// Gives an empty step for no words, for an unknown verb and for words that ReadPlainWords does not
// take; the caller then turns to the full parser. The forms write to the EditArgs given to
// AddEditVerbs, so a must be that same object: step(a) runs after the read and sees the new values
// only then.
EditStep PlainStep(const EditVerbs& v, const std::vector<std::string>& words,
                   const EditArgs& a) {
  if (words.empty()) return EditStep();
  for (std::size_t k = 0; k < v.forms.size(); ++k)
    if (words[0] == kVerbs[k].name)
      return ReadPlainWords(v.forms[k], words, 1, v.names) ? kVerbs[k].step(a)
                                                           : EditStep();
  return EditStep();
}

// Needs form->name set beforehand, as the verb is looked up by it; a name that is not in the table
// gives nullptr and leaves the form as it was.
CommandRun DefineEditVerb(CommandForm* form) {
  const Verb* verb = nullptr;
  for (const Verb& v : kVerbs)
    if (form->name == v.name) verb = &v;
  if (verb == nullptr) return nullptr;
  struct Args {
    SaveOptions save;
    EditArgs edit;
  };
  // The options point into this object and the returned function shares its ownership, so the
  // values live as long as that function does. The verb can be held as a bare pointer, since
  // kVerbs is static.
  const auto a = std::make_shared<Args>();
  form->about = Tr(verb->about);
  // FILE and the output options first, as every editing command has them.
  a->save.Add(form);
  verb->addOptions(form, &a->edit);
  // Must come after addOptions, which sets a footer for delete, move and rename. Sort sets none
  // and so gets the common help; the notes on saving end all of them.
  form->footer =
      (form->footer.empty() ? std::string(Tr(kCommonHelp)) : form->footer) +
      Tr(kSaveHelp);
  return [a, verb] {
    // Read when the command runs, not when it is defined, as the options have no values before the
    // parse.
    const EditTarget target = a->save.Parsed();
    // --encoding belongs to the save options, so it is copied over before the step is made from
    // a->edit.
    a->edit.encoding = target.encoding;
    return RunEdit(target, verb->step(a->edit));
  };
}

}  // namespace chanbase_cli
