// The library's operations timed through the exports on one file, the same
// code natively and in WebAssembly, so the editor's benchmark sets the two
// side by side on the same data.
#ifndef CHANBASE_WEB_OPSTIMER_H_
#define CHANBASE_WEB_OPSTIMER_H_

#include <string>
#include <vector>

namespace chanbase_web {

struct OpTime {
  std::string name;
  double seconds;  // the fastest of several repetitions
};

// Loads file again and again; out is where the saves go.
std::vector<OpTime> TimeOps(const std::string& file, const std::string& out);

}  // namespace chanbase_web

#endif  // CHANBASE_WEB_OPSTIMER_H_
