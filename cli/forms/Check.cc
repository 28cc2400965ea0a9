/*
 * Sets up the check command: one file argument, the help text, and a closure that hands the parsed
 * path to RunCheck.
 */
#include <memory>
#include <string>

#include "Commands.h"
#include "Inspect.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineCheck(CommandForm* form) {
  form->about =
      Tr("Report what would go wrong on the receiver or at the next save.");
  const auto file = AddFile(form);
  // Scripts depend on these statuses: 1 means the file was read and has problems, 2 that it could
  // not be read, so keep the text and RunCheck in step.
  form->footer = Tr(
      "One line per problem: a checksum mismatch, broken format limits, a\n"
      "payload length that leaves region bytes outside the checksum,\n"
      "transponders and programs whose satellite or transponder is gone (a\n"
      "save drops them), programs of service types other than 1 and 2 (a save\n"
      "leaves them out), repeated program numbers, program names without\n"
      "their NUL, programs that lookups by node ID cannot reach.\n"
      "Exit status: 0 clean, 1 problems found, 2 the file cannot be read.\n");
  return [file] { return RunCheck(*file); };
}

}  // namespace chanbase_cli
