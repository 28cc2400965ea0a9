#include "Verbs.h"

namespace chanbase_cli {

EditVerbs AddEditVerbs(CLI::App* app, EditArgs* a,
                       const std::function<void(CLI::App*)>& first) {
  EditVerbs v;
  auto start = [&](CLI::App* cmd) {
    if (first) first(cmd);
    return cmd;
  };
  v.sort = start(app->add_subcommand(
      "sort", "Sort all programs, or those of one satellite, by a key."));
  v.sort->add_option("--by", a->key, "id, name, tp, sat or flag (bit 6)")
      ->required()
      ->type_name("KEY")
      ->check(CLI::IsMember({"id", "name", "tp", "sat", "flag"}));
  v.sort
      ->add_option("--sat", a->sat,
                   "sort only the programs of satellite ID, in their places")
      ->type_name("ID");

  v.del = start(app->add_subcommand(
      "delete",
      "Delete a satellite, a transponder, programs, or the programs a "
      "filter picks."));
  v.del
      ->add_option("--sat", a->sat,
                   "satellite ID, with its programs and transponders; with "
                   "a filter, only its programs are looked at")
      ->type_name("ID");
  v.del
      ->add_option("--tp", a->tp,
                   "transponder ID, with its programs; with a filter, only "
                   "its programs are looked at")
      ->type_name("ID");
  v.del->add_option("--prog", a->progs, "program IDs")
      ->expected(1, -1)
      ->type_name("ID");
  v.del->add_option("--type", a->type, "filter: programs of service type N")
      ->type_name("N");
  v.del
      ->add_option("--name", a->glob,
                   "filter: programs whose name, as list shows it, matches "
                   "GLOB")
      ->type_name("GLOB");
  v.del->add_flag("--duplicates", a->duplicates,
                  "programs that repeat the name of an earlier program on "
                  "the same transponder (see: chanbase dupes)");
  v.del->footer(
      "GLOB is shell-style: * any text, ? one character, [abc], [a-z],\n"
      "[!abc]; quote it so the shell leaves it alone. It matches the name as\n"
      "'chanbase list' shows it under the same --encoding (\\\\ and \\xNN\n"
      "included); [*] and [?] match those characters themselves. --type and\n"
      "--name together pick programs that match both.\n");

  v.move = start(app->add_subcommand("move", "Move programs to where another program or a visible index stands."));
  v.move->add_option("--prog", a->progs, "program IDs to move")
      ->required()
      ->type_name("ID")
      ->expected(1, -1);
  v.move->add_option("--to", a->toId, "program ID to move them to")
      ->type_name("ID");
  v.move->add_option("--to-index", a->toIndex, "visible index to move them to")
      ->type_name("N");
  v.move->footer(
      "The programs keep their order and go where the target\n"
      "stands: a single program moved to index N ends up at\n"
      "index N.\n");

  v.rename = start(app->add_subcommand("rename", "Rename a program."));
  v.rename->add_option("--prog", a->prog, "program ID")
      ->required()
      ->type_name("ID");
  v.rename
      ->add_option("NAME", a->name,
                   "new name, 1 to 63 bytes; \\\\, \\\" and \\xNN type a "
                   "backslash, a double quote and any byte")
      ->required()
      ->type_name("");
  v.rename->footer(
      "NAME is typed as names are shown: \\\\ for a backslash, \\\" or \" for a\n"
      "double quote, \\xNN for the byte NN as it is (a DVB table selector\n"
      "such as \\x05 too); every other character is written by --encoding,\n"
      "byte for byte under the default. A backslash that starts none of\n"
      "these is refused. Bytes behind the name's NUL stay as they were.\n");
  return v;
}

EditStep ParsedStep(const EditVerbs& v, const EditArgs& a) {
  if (*v.sort) return SortStep(a);
  if (*v.del) return DeleteStep(a);
  if (*v.move) return MoveStep(a);
  if (*v.rename) return RenameStep(a);
  return EditStep();
}

}  // namespace chanbase_cli
