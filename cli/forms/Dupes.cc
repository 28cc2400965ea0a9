/*
 * Sets up the dupes command, whose closure shares ownership of the path string that the form fills
 * through a raw pointer.
 */
#include <memory>
#include <string>

#include "Commands.h"
#include "Compare.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineDupes(CommandForm* form) {
  form->about =
      Tr("List the programs with the same name on the same transponder.");
  const auto file = std::make_shared<std::string>();
  AddFileArgument(form, file.get());
  // In a group of three, that delete would remove the second and third.
  form->footer = Tr(
      "'chanbase delete FILE --duplicates' keeps the first of each group.\n");
  return [file] { return RunDupes(*file); };
}

}  // namespace chanbase_cli
