/*
 * Declares the diff command, binding two files and the reading options to one shared block that
 * RunDiff receives once parsing has filled it. Unlike the editing commands it takes no save
 * options, since it only reports.
 */
#include <memory>
#include <string>

#include "Commands.h"
#include "Compare.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineDiff(CommandForm* form) {
  form->about = Tr("List the records that differ between two database files.");
  struct Args {
    std::string a, b;
    bool lists = false;
    NameEncoding encoding = NameEncoding::kBytes;
  };
  const auto a = std::make_shared<Args>();
  // A must be registered before B: a record only in the first file is reported as removed, one
  // only in the second as added, so swapping these two lines would reverse the report.
  form->Argument("A", &a->a, Tr("database file"));
  form->Argument("B", &a->b, Tr("database file"));
  form->Flag("--lists", &a->lists,
             Tr("say each difference as the editor does: programs by name "
                "and by TV or Radio number, names read by --encoding"));
  // Names start out as kBytes; the choice matters for the names that --lists prints.
  AddEncodingOption(form, &a->encoding);
  form->footer = Tr(
      "Records are matched by their bytes and those of their satellite and\n"
      "transponder, not by node ID, which every save renumbers; program\n"
      "numbers and references, which a save rewrites, are not compared.\n"
      "Each line names the kind, what happened (removed, added, renamed,\n"
      "changed with the byte offsets, moved), the visible index and the node\n"
      "ID (of A for what A holds, of B for what B holds). A move is reported\n"
      "for the records outside the longest run that keeps its order.\n"
      "Exit status: 0 the same records in the same order, 1 they differ, 2\n"
      "a file cannot be read.\n");
  return [a] { return RunDiff(a->a, a->b, a->lists, a->encoding); };
}

}  // namespace chanbase_cli
