#include "EditLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Console.h"
#include "Platform.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

namespace {

constexpr char kSuffix[] = ".lock";
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
constexpr std::size_t kNameMax = 255;  // bytes of one name, on either system

std::string Hex32(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
  return buf;
}

int Busy(const std::string& path, const std::string& lockPath) {
  PrintError(
      Tr("{file} is being edited by another chanbase, which holds "
         "{lock}; nothing was changed, try again when it is done",
         {{"file", Shown(path)}, {"lock", Shown(lockPath)}}));
  return kExitFailed;
}

// Only a regular file is edited in place; anything else is refused before
// a lock file is made beside it, with the words the load would use.
bool NotAFile(const std::string& path) {
  const std::string reason = platform::WhyNoRegularFile(path);
  if (reason.empty()) return false;
  PrintError(Tr("cannot read {file}: {reason}",
                {{"file", Shown(path)}, {"reason", reason}}));
  return true;
}

int CannotLock(const std::string& path, const std::string& lockPath,
               const std::string& reason) {
  PrintError(Tr(
      "cannot lock {file} for the edit: {lock}: {reason}",
      {{"file", Shown(path)}, {"lock", Shown(lockPath)}, {"reason", reason}}));
  return kExitFailed;
}

}  // namespace

std::string LockPathFor(const std::string& path) {
  namespace fs = std::filesystem;
  std::string target = path;
  // A save replaces what a link points to, so the lock is taken there: an
  // edit through the link and one of the file itself exclude each other.
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    const fs::path resolved = fs::canonical(path, ec);
    if (!ec) target = resolved.string();
  }
  const std::size_t slash =
      target.find_last_of(platform::kDirectorySeparators);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string base = target.substr(start);
  if (base.size() + kSuffixLength > kNameMax) {
    // Any name that exists can be edited: a long one keeps its start and a
    // hash of the whole, which tells it from others that start alike.
    uint32_t hash = 2166136261u;
    for (unsigned char c : base) hash = (hash ^ c) * 16777619u;
    base = base.substr(0, kNameMax - kSuffixLength - 9) + "~" + Hex32(hash);
  }
  return target.substr(0, start) + base + kSuffix;
}

EditLock::~EditLock() { Release(); }

int EditLock::Acquire(const std::string& path) {
  Release();
  if (NotAFile(path)) return kExitUnreadable;
  const std::string lockPath = LockPathFor(path);
  std::string why;
  switch (platform::TakeLockFile(lockPath, &lock_, &why)) {
    case platform::LockOutcome::kHeld:
      lockPath_ = lockPath;
      return kExitOk;
    case platform::LockOutcome::kBusy:
      return Busy(path, lockPath);
    case platform::LockOutcome::kRefused:
      break;
  }
  return CannotLock(path, lockPath, why);
}

void EditLock::Release() {
  platform::DropLockFile(lockPath_, &lock_);
  lockPath_.clear();
}

}  // namespace chanbase_cli
