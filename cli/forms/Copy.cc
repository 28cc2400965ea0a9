/*
 * Builds the copy command, which takes programs from a second file into FILE. The form binds its
 * options to a shared block, parsing fills that block, and the returned closure passes the values
 * to RunCopy. Which records are reused or added is decided there, not here.
 */
#include "Copy.h"

#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineCopy(CommandForm* form) {
  form->about =
      Tr("Copy programs of another file, with their transponders and "
         "satellites.");
  struct Args {
    SaveOptions save;
    std::string from;
    std::vector<std::string> progs;
  };
  const auto a = std::make_shared<Args>();
  a->save.Add(form);
  form->Value("--from", &a->from, Tr("the file to copy from"), "OTHER", true);
  // The vector keeps the IDs as text in the order given, and that order is the result's: 7 then 3
  // puts 7 ahead of 3 behind FILE's own programs.
  form->Values("--prog", &a->progs, Tr("program IDs in OTHER"), "ID", true);
  form->footer =
      std::string(Tr(
          "The programs are added behind FILE's, in the order given, through\n"
          "the library's AddNode. Each brings its transponder and satellite:\n"
          "where FILE has a satellite with the same bytes, or a transponder\n"
          "with the same bytes on that satellite, that one is used, otherwise\n"
          "the record is added too. When a list of FILE has no room for all\n"
          "that the copy adds (200 satellites, 3000 transponders, 4000\n"
          "programs), nothing is changed. IDs are those of 'chanbase list\n"
          "OTHER progs'.\n")) +
      Tr(kSaveHelp);
  return [a] { return RunCopy(a->save.Parsed(), a->from, a->progs); };
}

}  // namespace chanbase_cli
