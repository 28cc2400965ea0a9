/*
 * Describes the reorder command on a CommandForm and hands back the closure that runs it. The
 * options are bound by address to a shared Args, which are filled only when the command line is
 * parsed, after DefineReorder has returned. The closure therefore reads them at its call, not when
 * it is made.
 */
#include "Reorder.h"

#include <memory>
#include <string>

#include "Commands.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineReorder(CommandForm* form) {
  form->about =
      Tr("Put the programs in the order of another file or of a table.");
  struct Args {
    SaveOptions save;
    std::string like, order;
  };
  const auto a = std::make_shared<Args>();
  a->save.Add(form);
  form->Value("--like", &a->like, Tr("take the order of the file REF"), "REF");
  form->Value("--order", &a->order,
              Tr("take the order of a table: the CSV export of a file, or one "
                 "column of names"),
              "TABLE.csv");
  form->footer =
      std::string(Tr(
          "The programs of FILE that match one of the reference take its\n"
          "order, ahead of the others, which keep their own order behind\n"
          "them. With --like a program matches by its name together with the\n"
          "bytes of its transponder and satellite, which a rescan repeats in\n"
          "other slots under other node IDs, and then by name alone where the\n"
          "name is unique in both files. With --order it matches by name: the\n"
          "table's exact name bytes when it has them, and the n-th time a "
          "name\n"
          "comes names FILE's n-th program of that name. The tool lists the\n"
          "programs of the reference that FILE lacks and, with --like, those\n"
          "matched by name alone.\n")) +
      Tr(kSaveHelp);
  // The copy of the shared pointer in the closure keeps Args alive, or the addresses given to the
  // form would dangle. Both references are passed on, so choosing between them is left to
  // RunReorder.
  return [a] { return RunReorder(a->save.Parsed(), a->like, a->order); };
}

}  // namespace chanbase_cli
