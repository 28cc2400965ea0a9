/*
 * Declares the apply command on a form and returns the closure that runs it. Parsing fills the
 * bound storage between those two moments, so nothing is read from it until the closure is called.
 * FILE and the output options come from the save options, TABLE and the flag from here.
 */
#include "Apply.h"

#include <memory>
#include <string>

#include "Commands.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineApply(CommandForm* form) {
  form->about =
      Tr("Apply a table exported from FILE and edited in a spreadsheet.");
  struct Args {
    SaveOptions save;
    std::string table;
    bool keepMissing = false;
  };
  // The form gets raw pointers into this block, and the closure's copy keeps it alive after
  // return.
  const auto a = std::make_shared<Args>();
  // Goes before TABLE so that FILE is the first positional argument.
  a->save.Add(form);
  form->Argument("TABLE", &a->table, Tr("the edited CSV export of FILE"));
  form->Flag("--keep-missing", &a->keepMissing,
             Tr("keep the programs whose rows were removed, behind the others, "
                "instead of deleting them"));
  form->footer =
      std::string(Tr(
          "TABLE is what 'chanbase export FILE --format csv' wrote, edited:\n"
          "the order of its program rows becomes the program order, a changed\n"
          "name (or name_bytes, the exact bytes in hex) renames, and a "
          "removed\n"
          "row deletes its program. Rows are matched by the id column, so the\n"
          "table must come from FILE as it is now. A ' that export put before\n"
          "a name starting with =, +, - or @ is taken off. A row that names "
          "no\n"
          "program of FILE, a repeated row, a name that does not fit, or a\n"
          "change of any other column is refused with its line number before\n"
          "anything changes. Satellite and transponder rows change "
          "nothing.\n")) +
      Tr(kSaveHelp);
  // Parsed() is called inside the closure because the options are still unset while the form is
  // being built.
  return [a] { return RunApply(a->save.Parsed(), a->table, a->keepMissing); };
}

}  // namespace chanbase_cli
