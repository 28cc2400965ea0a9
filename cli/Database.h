// The tool's view of the one database the library holds: the used records
// of the three lists by visible index, read through the exports as any host
// reads them, and the lookups the subcommands need on top.
#ifndef CHANBASE_CLI_DATABASE_H_
#define CHANBASE_CLI_DATABASE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "chanbase/Chanbase.h"

namespace chanbase_cli {

class Database {
 public:
  // LoadDBFromFile, then the used records; the library's result code.
  int32_t Load(const std::string& path);
  // Reads the used records again, after an edit.
  void Refresh();
  // Records copied out of the library before, in visible order.
  void Assign(std::vector<SatNodeParam> sats, std::vector<TPNodeParam> tps,
              std::vector<ProgNodeParam> progs);

  const std::vector<SatNodeParam>& sats() const { return sats_; }
  const std::vector<TPNodeParam>& tps() const { return tps_; }
  const std::vector<ProgNodeParam>& progs() const { return progs_; }

  // Visible index of the used record with that node ID, or -1. Satellite
  // IDs are one byte in the library, so the tool refuses wider ones itself
  // rather than let 256 name satellite 0.
  int SatIndex(int64_t id) const;
  int TPIndex(int64_t id) const;
  // Visible indexes of every used program with that node ID.
  std::vector<int> ProgIndexes(int64_t id) const;


  int TPsOfSat(int32_t satId) const;
  int ProgsOfSat(int32_t satId) const;
  int ProgsOfTP(int32_t tpId) const;

 private:
  std::vector<SatNodeParam> sats_;
  std::vector<TPNodeParam> tps_;
  std::vector<ProgNodeParam> progs_;
};

// A node ID or index typed by the user: decimal digits only, below 10^9.
bool ParseNumber(const std::string& text, int64_t* value);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_DATABASE_H_
