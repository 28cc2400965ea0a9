#include <memory>
#include <string>

#include "Commands.h"
#include "Inspect.h"
#include "Options.h"

namespace chanbase_cli {

CommandRun DefineList(CommandForm* form) {
  form->about = "List satellites, transponders or programs by visible index.";
  struct Args {
    std::string file, what, sat, tp;
    NameEncoding encoding = NameEncoding::kBytes;
  };
  const auto a = std::make_shared<Args>();
  AddFileArgument(form, &a->file);
  form->Choice("WHAT", &a->what, "sats, tps or progs", "",
               {"sats", "tps", "progs"});
  form->Value("--sat", &a->sat, "only records of satellite ID", "ID");
  form->Value("--tp", &a->tp, "only programs of transponder ID", "ID");
  AddEncodingOption(form, &a->encoding);
  return [a] { return RunList(a->file, a->what, a->sat, a->tp, a->encoding); };
}

}  // namespace chanbase_cli
