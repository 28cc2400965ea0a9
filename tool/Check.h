// What would go wrong with a database on the receiver or at its next save,
// one finding per line.
#ifndef CHANBASE_CLI_CHECK_H_
#define CHANBASE_CLI_CHECK_H_

#include <string>
#include <vector>

#include "Database.h"
#include "FileFacts.h"

namespace chanbase_cli {

// Problems of the file itself: its checksum and the format's limits.
std::vector<std::string> FileProblems(const FileFacts& facts);

// Problems of the records of a loaded database.
std::vector<std::string> RecordProblems(const Database& db);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_CHECK_H_
