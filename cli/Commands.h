// The subcommands of the chanbase tool. Each returns the process's exit
// status and prints its errors to stderr, prefixed with "chanbase: ".
//
// Each command is also defined for the command line beside its Run, as
// the tool's table in main.cc names them: its Define writes into the form
// its line of help, its arguments, options and footer, bound to state of
// its own, and returns what runs the command once the line is parsed.
#ifndef CHANBASE_CLI_COMMANDS_H_
#define CHANBASE_CLI_COMMANDS_H_

#include <functional>
#include <string>
#include <vector>

#include "CommandForm.h"
#include "Console.h"
#include "Database.h"
#include "EditSession.h"
#include "Names.h"
#include "OrderReport.h"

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

int RunInfo(const std::string& path);
int RunList(const std::string& path, const std::string& what,
            const std::string& sat, const std::string& tp,
            NameEncoding encoding = NameEncoding::kBytes);
int RunTree(const std::string& path);
int RunCheck(const std::string& path);
int RunExport(const std::string& path, const std::string& format,
              NameEncoding encoding = NameEncoding::kBytes);
int RunSample(const std::string& out, bool force);

// diff exits 0 when A and B hold the same records in the same order, 1
// when they differ, 2 when either cannot be read.
int RunDiff(const std::string& a, const std::string& b);
int RunDupes(const std::string& path);

int RunApply(const EditTarget& target, const std::string& table,
             bool keepMissing);
int RunReorder(const EditTarget& target, const std::string& like,
               const std::string& order);
int RunCopy(const EditTarget& target, const std::string& from,
            const std::vector<std::string>& progs);
// The same from records copied out of the library before; from names them.
int RunCopyFrom(const EditTarget& target, const Database& other,
                const std::string& from, const std::vector<std::string>& progs);
// reorder --like with the reference's records copied out before.
// report, when given, gets the report's parts.
int RunReorderLike(const EditTarget& target, const Database& ref,
                   const std::string& source, OrderReport* report = nullptr);
int RunScript(const EditTarget& target, const std::string& script);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_COMMANDS_H_
