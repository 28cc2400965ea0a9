/*
 * Builds the list command, binding the file, the kind of record, two filters and the name encoding
 * to a shared block that the closure unpacks for RunList.
 */
#include <memory>
#include <string>

#include "Commands.h"
#include "Inspect.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineList(CommandForm* form) {
  form->about =
      Tr("List satellites, transponders or programs by visible index.");
  struct Args {
    std::string file, what, sat, tp;
    NameEncoding encoding = NameEncoding::kBytes;
  };
  const auto a = std::make_shared<Args>();
  AddFileArgument(form, &a->file);
  form->Choice("WHAT", &a->what, Tr("sats, tps or progs"), "",
               {"sats", "tps", "progs"});
  // Both filters stay text here, so turning an ID into a number is left to RunList, and they are
  // registered whichever WHAT is chosen.
  form->Value("--sat", &a->sat, Tr("only records of satellite ID"), "ID");
  form->Value("--tp", &a->tp, Tr("only programs of transponder ID"), "ID");
  AddEncodingOption(form, &a->encoding);
  return [a] { return RunList(a->file, a->what, a->sat, a->tp, a->encoding); };
}

}  // namespace chanbase_cli
