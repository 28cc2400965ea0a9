// The load and the save against what a file system can hold at a path: a
// pipe, a file the caller may not write, a file of another owner, names as
// long as a name can be, leftovers of saves that were killed, and saves
// killed at any moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

#include "DbImage.h"
#include "Fixture.h"
#include "Walk.h"
#include "chanbase/Chanbase.h"
#include "chanbase/ChanbaseFile.h"

namespace chanbase_test {
namespace {

using Strings = std::vector<std::string>;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = WriteImage(dir_, "source", SmallDatabase());
    ASSERT_EQ(RESULT_OK, LoadDBFromFile(source_.c_str()));
    saved_ = dir_.File("saved");
    ASSERT_EQ(RESULT_OK, SaveDBToFile(saved_.c_str()));
    savedBytes_ = ReadFile(saved_);
  }

  TempDir dir_;
  std::string source_;
  std::string saved_;
  std::vector<uint8_t> savedBytes_;
};

#ifndef _WIN32
// Runs f in a child process, as an unprivileged user when the tests run as
// root, and returns its exit status, or -1 when it did not exit (a signal,
// the alarm of a hang).
template <class F>
int InChild(F f, bool unprivileged) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
    if (unprivileged && geteuid() == 0 &&
        (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(99);
    _exit(f());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// The ID of a process that has ended.
unsigned long DeadProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return static_cast<unsigned long>(pid);
}

TEST_F(Files, APipeIsRefusedWithoutWaitingForAWriter) {
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0666));
  EXPECT_EQ(RESULT_OPEN_FAILED,
            InChild([&] { return LoadDBFromFile(fifo.c_str()); }, false));
  // Nor is a pipe replaced by a save.
  EXPECT_EQ(RESULT_OPEN_FAILED, SaveDBToFile(fifo.c_str()));
  struct stat st;
  ASSERT_EQ(0, lstat(fifo.c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ((Strings{"fifo", "saved", "source"}), dir_.Entries());
}

TEST_F(Files, ANewFileKeepsTheOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  ASSERT_EQ(0, chown(source_.c_str(), 65534, 65534));
  ASSERT_EQ(0, chmod(source_.c_str(), 02640));
  ASSERT_EQ(RESULT_OK, SaveDBToFile(source_.c_str()));
  struct stat st;
  ASSERT_EQ(0, stat(source_.c_str(), &st));
  EXPECT_EQ(65534u, st.st_uid);
  EXPECT_EQ(65534u, st.st_gid);
  EXPECT_EQ(02640u, st.st_mode & 07777);
  EXPECT_EQ(savedBytes_, ReadFile(source_));
}

// Every name the file system takes can be saved, and the leftovers of
// killed saves of it are found however the temporary name was cut.
TEST_F(Files, EveryNameThatCanExistCanBeSavedAndCleanedUp) {
  const unsigned long dead = DeadProcess();
  for (const size_t length : {1u, 200u, 229u, 230u, 243u, 244u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string base(length, 'n');
    const std::string target = dir_.File(base);
    ASSERT_TRUE(WriteFile(target, {'o', 'l', 'd'}));
    // What a save killed in process `dead` left: the same name as a live
    // save uses, with the base cut where the whole name would be too long.
    const std::string suffix = ".tmp-" + std::to_string(dead) + "-1";
    const std::string leftover =
        dir_.File(base.substr(0, std::min(length, 255 - suffix.size())) + suffix);
    ASSERT_TRUE(WriteFile(leftover, {'x'}));
    EXPECT_EQ(RESULT_OK, SaveDBToFile(target.c_str()));
    EXPECT_EQ(savedBytes_, ReadFile(target));
    EXPECT_EQ((Strings{base, "saved", "source"}), dir_.Entries());
    std::remove(target.c_str());
  }
}

// A leftover is told by its lock, not by the process ID in its name: a
// save removes the regular files of this user named for its target whose
// lock it takes without waiting, whichever process wrote them, and keeps
// everything else of such a name: a save still writing (its lock held, in
// whatever process or PID namespace), a link, a directory, a pipe, another
// user's file.
TEST_F(Files, ASaveRemovesOnlyTheUnlockedLeftoversOfItsTarget) {
  const std::string dead = std::to_string(DeadProcess());
  const std::string target = dir_.File("db");
  ASSERT_TRUE(WriteFile(target, {'o', 'l', 'd'}));
  for (const std::string& pid :
       {dead, std::to_string(getppid()), std::to_string(getpid())})
    ASSERT_TRUE(WriteFile(dir_.File("db.tmp-" + pid + "-1"), {'d'}));
  Strings kept = {"other.tmp-" + dead + "-1", "db.tmp-" + dead + "-x",
                  "db.tmp-" + dead, "db.tmp-" + dead + "-1.bak",
                  "db.tmp-sample"};
  for (const std::string& name : kept)
    ASSERT_TRUE(WriteFile(dir_.File(name), {'k'}));
  const auto name = [&](int n) { return "db.tmp-" + dead + "-" + std::to_string(n); };
  ASSERT_TRUE(WriteFile(dir_.File(name(2)), {'b'}));
  const int busy = open(dir_.File(name(2)).c_str(), O_RDONLY);
  ASSERT_EQ(0, flock(busy, LOCK_EX));
  ASSERT_EQ(0, symlink("saved", dir_.File(name(3)).c_str()));
  ASSERT_EQ(0, mkdir(dir_.File(name(4)).c_str(), 0755));
  ASSERT_EQ(0, mkfifo(dir_.File(name(5)).c_str(), 0644));
  for (int n = 2; n <= 5; ++n) kept.push_back(name(n));
  if (geteuid() == 0) {
    ASSERT_TRUE(WriteFile(dir_.File(name(6)), {'u'}));
    ASSERT_EQ(0, chown(dir_.File(name(6)).c_str(), 65534, 65534));
    kept.push_back(name(6));
  }

  ASSERT_EQ(RESULT_OK, SaveDBToFile(target.c_str()));
  close(busy);
  Strings expected = kept;
  for (const char* n : {"db", "saved", "source"}) expected.push_back(n);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, dir_.Entries());
  EXPECT_EQ(savedBytes_, ReadFile(dir_.File("saved")));  // where the link led
}

// A save killed with SIGKILL at random moments, over and over: the target
// is always one of the two whole files the saves alternate between, and
// the next save removes what the killed ones left.
TEST_F(Files, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  DbImage other = SmallDatabase();
  other.SetProg(7, MakeProg("Seven", 0, 0, 1, 7, 2));
  const std::string otherPath = WriteImage(dir_, "other", other);
  ASSERT_EQ(RESULT_OK, LoadDBFromFile(otherPath.c_str()));
  const std::string saved2 = dir_.File("saved2");
  ASSERT_EQ(RESULT_OK, SaveDBToFile(saved2.c_str()));
  const std::vector<uint8_t> bytes2 = ReadFile(saved2);
  ASSERT_NE(savedBytes_, bytes2);

  const std::string target = dir_.File("target");
  ASSERT_TRUE(WriteFile(target, savedBytes_));
  std::mt19937 rng(12);
  size_t midSave = 0;
  for (int round = 0; round < 150; ++round) {
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      for (;;) {
        for (const std::string& from : Strings{saved_, saved2}) {
          if (LoadDBFromFile(from.c_str()) != RESULT_OK ||
              SaveDBToFile(target.c_str()) != RESULT_OK)
            _exit(1);
        }
        if (write(ready[1], "s", 1) != 1) _exit(1);
      }
    }
    ASSERT_GT(pid, 0);
    close(ready[1]);
    // Once the child saves, the kill comes at any moment of the next ones.
    char c;
    ASSERT_EQ(1, read(ready[0], &c, 1)) << "the saving child failed";
    close(ready[0]);
    const timespec pause = {0, static_cast<long>(rng() % 4000000)};
    nanosleep(&pause, nullptr);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed";
    const std::vector<uint8_t> now = ReadFile(target);
    ASSERT_TRUE(now == savedBytes_ || now == bytes2) << "round " << round;
    // A kill in the middle of a save leaves its temporary file, which the
    // next child's first save removes: never more than one is there.
    const size_t leftovers = dir_.Entries().size() - 5;
    ASSERT_LE(leftovers, 1u) << "round " << round;
    midSave += leftovers;
  }
  EXPECT_GT(midSave, 0u);

  ASSERT_EQ(RESULT_OK, LoadDBFromFile(saved_.c_str()));
  ASSERT_EQ(RESULT_OK, SaveDBToFile(target.c_str()));
  EXPECT_EQ(savedBytes_, ReadFile(target));
  EXPECT_EQ((Strings{"other", "saved", "saved2", "source", "target"}),
            dir_.Entries());
}
// The tool's whole-file write is the save's sequence: under a file-size
// limit it says so, and neither the target nor a temporary file is left
// changed; the new file takes the owner and mode of the file named for it.
TEST_F(Files, AWholeFileWriteFailsWholeAndKeepsTheOwnerAndMode) {
  const std::string target = dir_.File("db.bak");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFile(target, old));
  const std::vector<uint8_t> big(64 * 1024, 'b');
  EXPECT_EQ(CHANBASE_WRITE_TOO_BIG, InChild([&] {
              signal(SIGXFSZ, SIG_IGN);
              const rlimit limit = {4096, 4096};
              if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 98;
              return ChanbaseWriteFileAtomic(target.c_str(), big.data(),
                                             big.size(), nullptr);
            }, false));
  EXPECT_EQ(old, ReadFile(target));
  EXPECT_EQ((Strings{"db.bak", "saved", "source"}), dir_.Entries());

  if (geteuid() == 0) {
    ASSERT_EQ(0, chown(source_.c_str(), 65534, 65534));
  }
  ASSERT_EQ(0, chmod(source_.c_str(), 0604));
  ASSERT_EQ(CHANBASE_WRITE_OK,
            ChanbaseWriteFileAtomic(target.c_str(), big.data(), big.size(),
                                    source_.c_str()));
  EXPECT_EQ(big, ReadFile(target));
  struct stat st;
  ASSERT_EQ(0, stat(target.c_str(), &st));
  EXPECT_EQ(0604u, st.st_mode & 07777);
  if (geteuid() == 0) {
    EXPECT_EQ(65534u, st.st_uid);
    EXPECT_EQ(65534u, st.st_gid);
  }
}
#endif  // !_WIN32

// A target the caller may not write is refused as a plain open for
// writing refuses it, and stays as it was.
TEST_F(Files, ATargetTheCallerMayNotWriteIsRefusedAndKept) {
  const std::string target = dir_.File("readonly");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFile(target, old));
#ifdef _WIN32
  ASSERT_EQ(0, _chmod(target.c_str(), _S_IREAD));
  EXPECT_EQ(RESULT_OPEN_FAILED, SaveDBToFile(target.c_str()));
  _chmod(target.c_str(), _S_IREAD | _S_IWRITE);
#else
  ASSERT_EQ(0, chmod(target.c_str(), 0444));
  // The directory lets anyone create files, so only the file's own
  // permission can refuse the save.
  ASSERT_EQ(0, chmod(dir_.path().c_str(), 0777));
  EXPECT_EQ(RESULT_OPEN_FAILED, InChild([&] {
              if (LoadDBFromFile(source_.c_str()) != RESULT_OK) return 98;
              return static_cast<int>(SaveDBToFile(target.c_str()));
            }, true));
  struct stat st;
  ASSERT_EQ(0, stat(target.c_str(), &st));
  EXPECT_EQ(0444u, st.st_mode & 07777);
  chmod(dir_.path().c_str(), 0700);
#endif
  EXPECT_EQ(old, ReadFile(target));
  EXPECT_EQ((Strings{"readonly", "saved", "source"}), dir_.Entries());
}

// What a tool's whole-file write makes, replaces and refuses, and the
// temporary files it tells apart for the tool's report.
TEST_F(Files, AWholeFileWriteMakesOrReplacesAFileOrRefusesWhole) {
  const std::string target = dir_.File("db.bak");
  const std::vector<uint8_t> bytes = {1, 2, 3, 4};
  EXPECT_EQ(CHANBASE_WRITE_OK, ChanbaseWriteFileAtomic(
                                   target.c_str(), bytes.data(), bytes.size(),
                                   nullptr));
  EXPECT_EQ(bytes, ReadFile(target));
  EXPECT_EQ(CHANBASE_WRITE_OK,
            ChanbaseWriteFileAtomic(target.c_str(), nullptr, 0, nullptr));
  EXPECT_TRUE(ReadFile(target).empty());
  EXPECT_EQ(CHANBASE_WRITE_CANNOT_CREATE,
            ChanbaseWriteFileAtomic(dir_.File("none/db.bak").c_str(),
                                    bytes.data(), bytes.size(), nullptr));
  // A directory at the name stays one.
  EXPECT_EQ(CHANBASE_WRITE_CANNOT_CREATE,
            ChanbaseWriteFileAtomic(dir_.path().c_str(), bytes.data(),
                                    bytes.size(), nullptr));
  EXPECT_EQ((Strings{"db.bak", "saved", "source"}), dir_.Entries());

  // A leftover of a write of db.bak, and one that a write still holds.
  const std::string left = dir_.File("db.bak.tmp-7-1");
  const std::string busy = dir_.File("db.bak.tmp-7-2");
  ASSERT_TRUE(WriteFile(left, {'x'}));
  ASSERT_TRUE(WriteFile(busy, {'y'}));
#ifdef _WIN32
  FILE* held = _fsopen(busy.c_str(), "rb", _SH_DENYRW);
#else
  const int held = open(busy.c_str(), O_RDONLY);
  ASSERT_EQ(0, flock(held, LOCK_EX));
#endif
  std::vector<std::pair<std::string, int>> found;
  ChanbaseFindTemporaryFiles(
      target.c_str(),
      [](const char* name, unsigned long pid, int state, void* context) {
        EXPECT_EQ(7u, pid);
        static_cast<std::vector<std::pair<std::string, int>>*>(context)
            ->emplace_back(name, state);
      },
      &found);
  std::sort(found.begin(), found.end());
  const std::vector<std::pair<std::string, int>> expected = {
      {"db.bak.tmp-7-1", CHANBASE_TEMPORARY_LEFTOVER},
      {"db.bak.tmp-7-2", CHANBASE_TEMPORARY_IN_USE}};
  EXPECT_EQ(expected, found);
  ASSERT_EQ(CHANBASE_WRITE_OK, ChanbaseWriteFileAtomic(
                                   target.c_str(), bytes.data(), bytes.size(),
                                   nullptr));
#ifdef _WIN32
  std::fclose(held);
#else
  close(held);
#endif
  EXPECT_EQ((Strings{"db.bak", "db.bak.tmp-7-2", "saved", "source"}),
            dir_.Entries());
}

}  // namespace
}  // namespace chanbase_test
