// The tool's copy of the one database the library holds: the used records
// of the three lists by visible index, read through the exports as any host
// reads them and read again after each edit, with the lookups by node ID
// and the owner counts the workflows need; the opening of a file every
// workflow does, with its error lines (OpenDatabase); and node IDs as a
// user types them (ParseNumber, ResolveId).
#ifndef CHANBASE_CLI_DATABASE_H_
#define CHANBASE_CLI_DATABASE_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileFacts.h"
#include "chanbase/Chanbase.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {

class Database {
 public:
  // LoadDBFromFile, then the used records; the library's result code.
  int32_t Load(const std::string& path);
  // Reads the used records again, after an edit.
  void Refresh();
  // What an edit of one kind leaves to read again, so that a run of small
  // edits costs what they do: after OrderChanged (the programs moved, no
  // record changed, none came or went) progs() reads the order again the
  // next time it is asked for; after ProgReplaced (UpdateNodeParam put rec
  // in place of the record under its node ID) it holds rec there.
  void OrderChanged() { progsStale_ = true; }
  void ProgReplaced(const ProgNodeParam& rec);
  // Records copied out of the library before, in visible order.
  void Assign(std::vector<SatNodeParam> sats, std::vector<TPNodeParam> tps,
              std::vector<ProgNodeParam> progs);

  const std::vector<SatNodeParam>& sats() const { return sats_; }
  const std::vector<TPNodeParam>& tps() const { return tps_; }
  const std::vector<ProgNodeParam>& progs() const {
    if (progsStale_) ReadProgs();
    return progs_;
  }
  // The used programs, and whether one bears id, without their order.
  std::size_t ProgCount() const { return progs_.size(); }
  bool HasProg(int64_t id) const;
  // The used program that bears id, without its order: false if none does.
  bool ProgByID(int64_t id, ProgNodeParam* rec) const;

  // Visible index of the used record with that node ID, or -1. Satellite
  // IDs are one byte in the library, so the tool refuses wider ones itself
  // rather than let 256 name satellite 0.
  int SatIndex(int64_t id) const;
  int TPIndex(int64_t id) const;
  // The loader gives every program a node ID of its own, and so do the
  // edits: one index answers (the first that bears it).
  int ProgIndex(int64_t id) const;

  int TPsOfSat(int32_t satId) const;
  int ProgsOfSat(int32_t satId) const;
  int ProgsOfTP(int32_t tpId) const;

 private:
  std::vector<SatNodeParam> sats_;
  std::vector<TPNodeParam> tps_;
  mutable std::vector<ProgNodeParam> progs_;
  mutable bool progsStale_ = false;
  // ProgIndex by node ID, made anew with the programs' order.
  mutable std::unordered_map<int32_t, int> progAt_;
  void IndexOwners();
  void ReadProgs() const;
  void IndexProgs() const;

  // SatIndex and TPIndex by node ID, made anew with the records.
  std::vector<int> satAt_ = std::vector<int>(CHANBASE_SAT_SLOT_COUNT, -1);
  std::vector<int> tpAt_ = std::vector<int>(CHANBASE_TP_SLOT_COUNT, -1);
};

// Opening FILE as every command does, each step printing why it failed:
// kExitOk, or the status to exit with. ReadFactsOrFail reads the header
// facts; LoadOrFail loads FILE into the library and *db, and for a refused
// file says which of the facts broke the format.
int ReadFactsOrFail(const std::string& path, FileFacts* facts);
int LoadOrFail(const std::string& path, const FileFacts& facts, Database* db);
// Both, one after the other.
int OpenDatabase(const std::string& path, FileFacts* facts, Database* db);

// A node ID or index typed by the user: decimal digits only, below 10^9.
bool ParseNumber(const std::string& text, int64_t* value);
// ParseNumber, or kExitUnreadable after "bad WHAT '...'" was printed.
int ParseOrFail(const std::string& text, const char* what, int64_t* value);

// The used record of list (LIST_SAT, LIST_TP or LIST_PROG) whose node ID the
// user typed: kExitOk with its *id and, when index is given, its visible
// index; or the exit status after the reason was printed, which points to
// 'chanbase list' for the IDs there are.
int ResolveId(const Database& db, int32_t list, const std::string& text,
              int32_t* id, int* index = nullptr);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_DATABASE_H_
