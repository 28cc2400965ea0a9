// What reorder --like tells beside its line, as fields: the counts and the
// lists its report names, for a front end that shows them its own way.
#ifndef CHANBASE_TOOL_ORDERREPORT_H_
#define CHANBASE_TOOL_ORDERREPORT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace chanbase_cli {

struct OrderReport {
  std::string summary;  // the report's first line
  std::size_t matched = 0;
  std::size_t byNameAlone = 0;
  // Programs that matched none of the reference's: behind the others, the
  // last of the list.
  std::size_t following = 0;
  // The reference's programs the database lacks, and those matched by name
  // alone, a line each as the report lists them.
  std::vector<std::string> lacking;
  std::vector<std::string> nameOnly;
};

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_ORDERREPORT_H_
