// Why a file did not open, for a person: what the file is, in a sentence
// ("not a channel database: ...", "damaged: ..."), and the details behind
// it, the library's reason first. The editor shows the sentence in its alert
// and the details beneath; a host that loads files asks the same.
#ifndef CHANBASE_TOOL_REFUSAL_H_
#define CHANBASE_TOOL_REFUSAL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace chanbase_cli {

struct Refusal {
  std::string sentence;
  // ExplainLoad's words for the result, then what the file breaks (or the
  // system's reason when it cannot be read at all).
  std::vector<std::string> details;
};

// For the file at path that LoadDBFromFile refused with result. Only a
// file of the right shape whose checksum fails is called damaged.
Refusal WhyRefused(const std::string& path, int32_t result);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_REFUSAL_H_
