#include "Backup.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "Console.h"
#include "EditLock.h"
#include "Platform.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFile.h"
#include "chanbase/ChanbaseTemporary.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What is at the backup's place, when it is no regular file; empty for a
// regular file or nothing at all.
std::string NotAFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || st.type() == fs::file_type::not_found ||
      st.type() == fs::file_type::regular)
    return "";
  if (st.type() == fs::file_type::directory) return Tr("a directory");
  if (st.type() == fs::file_type::symlink) return Tr("a link");
  return Tr("no regular file");
}

}  // namespace

int CheckBackup(const std::string& file, const std::string& suffix) {
  auto refuse = [&](const std::string& why) {
    PrintError(Tr("--backup={suffix}: {reason}",
                  {{"suffix", Shown(suffix)}, {"reason", why}}));
    return static_cast<int>(kExitUnreadable);
  };
  if (suffix.empty())
    return refuse(Tr("needs a suffix, such as --backup=.orig"));
  if (suffix.find_first_of(platform::kDirectorySeparators) !=
      std::string::npos)
    return refuse(
        Tr("a suffix holds no directory separator; the backup "
           "stays beside FILE"));
  const std::string backup = file + suffix;
  // The lock goes when the edit ends and a save removes the temporary
  // files of earlier ones: a backup under such a name would not last.
  if (EndsWith(suffix, ".lock") || backup == LockPathFor(file))
    return refuse(Tr("that is the name of a lock file, which an edit removes"));
  if (suffix.find(CHANBASE_TEMPORARY_MARK) != std::string::npos)
    return refuse(
        Tr("that is the name of a temporary file, which a save "
           "removes"));
  const std::string what = NotAFile(backup);
  if (!what.empty()) {
    // TRANSLATORS: {what} is "a directory", "a link" or "no regular file".
    PrintError(Tr("{file} is {what}, not a backup; nothing was changed",
                  {{"file", Shown(backup)}, {"what", what}}));
    return kExitFailed;
  }
  return kExitOk;
}

int KeepBackup(const std::string& file, const std::string& suffix) {
  const std::string backup = file + suffix;
  auto fail = [&](const std::string& why) {
    PrintError(
        Tr("cannot keep the original as {file}: {reason}; nothing was "
           "written",
           {{"file", Shown(backup)}, {"reason", why}}));
    return static_cast<int>(kExitFailed);
  };
  // Asked again: the place may have changed since the check.
  const std::string what = NotAFile(backup);
  if (!what.empty()) return fail(Tr("it is {what}", {{"what", what}}));
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(backup, ec))) {
    PrintError(Tr("note: {file} exists and is kept as it is",
                  {{"file", Shown(backup)}}));
    return kExitOk;
  }
  // FILE is locked and was read whole a moment ago: it is read again
  // rather than kept, so that the backup is the file's own bytes.
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(std::strerror(errno));
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (in.bad()) return fail(Tr("FILE cannot be read"));
  const int result = ChanbaseWriteFileAtomic(
      backup.c_str(), bytes.data(), bytes.size(), file.c_str());
  if (result != CHANBASE_WRITE_OK) return fail(ExplainWrite(result));
  PrintError(Tr("kept the original as {file}", {{"file", Shown(backup)}}));
  return kExitOk;
}

}  // namespace chanbase_cli
