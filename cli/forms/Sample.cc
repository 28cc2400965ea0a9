/*
 * Describes the sample command on a CommandForm: one output path, one overwrite flag and the help
 * around them. The returned closure runs it with whatever parsing has stored by then.
 */
#include "Sample.h"

#include <memory>
#include <string>

#include "Commands.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineSample(CommandForm* form) {
  form->about = Tr("Write a small synthetic database to try the tool on.");
  struct Args {
    std::string out;
    bool force = false;
  };
  // Shared with the closure, because the form is given addresses inside it that must outlive this
  // function.
  const auto a = std::make_shared<Args>();
  form->Argument("OUT", &a->out, Tr("file to write"));
  form->Flag("--force", &a->force, Tr("replace OUT when it exists"));
  form->footer =
      Tr("The database is synthetic, made up by the tool: 3 satellites, 5\n"
         "transponders and 12 named programs (service type 1 for TV, 2 for "
         "radio,\n"
         "by this sample's convention) with a valid checksum. It is no "
         "receiver's\n"
         "real channel list.\n");
  return [a] { return RunSample(a->out, a->force); };
}

}  // namespace chanbase_cli
