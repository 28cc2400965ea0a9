/*
 * Declares the export command: file, format and name encoding go into a shared block that the
 * closure passes to RunExport after parsing.
 */
#include <memory>
#include <string>

#include "Commands.h"
#include "Inspect.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineExport(CommandForm* form) {
  form->about = Tr("Print every used record with its fields, as JSON or CSV.");
  struct Args {
    std::string file, format;
    NameEncoding encoding = NameEncoding::kBytes;
  };
  const auto a = std::make_shared<Args>();
  AddFileArgument(form, &a->file);
  form->Choice("--format", &a->format, Tr("json or csv"), "FORMAT",
               {"json", "csv"});
  AddEncodingOption(form, &a->encoding);
  form->footer = Tr(
      "JSON also carries each record's file bytes in hex. CSV is one table\n"
      "that a spreadsheet opens and saves back for 'chanbase apply': fields\n"
      "quoted as RFC 4180 quotes them, the name with \\\\ and \\xNN as 'list'\n"
      "shows them, and name_bytes, its exact bytes in hex; a name that\n"
      "starts with =, +, - or @ gets a ' in front, so that no spreadsheet\n"
      "runs it as a formula.\n");
  return [a] { return RunExport(a->file, a->format, a->encoding); };
}

}  // namespace chanbase_cli
