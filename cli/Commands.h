// The subcommands of the chanbase tool, as the tool's table in main.cc
// names them. Each command's Define (in forms/; the editing verbs' in
// Verbs.cc, edit's in Script.cc beside the script it parses) writes into
// the form its line of help, its arguments, options and footer, bound to
// state of its own, and returns what runs the command once the line is
// parsed: the workflow's Run, declared in the tool's rules (tool/).
#ifndef CHANBASE_CLI_COMMANDS_H_
#define CHANBASE_CLI_COMMANDS_H_

#include <functional>

#include "CommandForm.h"

namespace chanbase_cli {

using CommandRun = std::function<int()>;
using CommandDefine = CommandRun (*)(CommandForm* form);

CommandRun DefineInfo(CommandForm* form);
CommandRun DefineList(CommandForm* form);
CommandRun DefineTree(CommandForm* form);
CommandRun DefineCheck(CommandForm* form);
CommandRun DefineExport(CommandForm* form);
CommandRun DefineSample(CommandForm* form);
// sort, delete, move and rename, by form->name (Verbs.h).
CommandRun DefineEditVerb(CommandForm* form);
CommandRun DefineReorder(CommandForm* form);
CommandRun DefineApply(CommandForm* form);
CommandRun DefineCopy(CommandForm* form);
CommandRun DefineEdit(CommandForm* form);
CommandRun DefineDiff(CommandForm* form);
CommandRun DefineDupes(CommandForm* form);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_COMMANDS_H_
