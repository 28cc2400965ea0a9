// The load and the save against what a file system can hold at a path: a
// pipe, a file the caller may not write, a file of another owner, names as
// long as a name can be, leftovers of saves that were killed, and saves
// killed at any moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

#include "DbImage.h"
#include "Fixture.h"
#include "Walk.h"
#include "chanbase/Chanbase.h"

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

TEST_F(Files, ASaveRemovesTheLeftoversOfDeadSavesOfItsTargetOnly) {
  const std::string dead = std::to_string(DeadProcess());
  const std::string live = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  const std::string target = dir_.File("db");
  ASSERT_TRUE(WriteFile(target, {'o', 'l', 'd'}));
  const Strings kept = {
      "db.tmp-" + live + "-3",  // a save that may still be running
      "db.tmp-" + self + "-9",  // this process's own name
      "other.tmp-" + dead + "-1",  // another target's
      "db.tmp-" + dead + "-x", "db.tmp-" + dead, "db.tmp-" + dead + "-1.bak",
      "db.tmp-sample"};
  for (const std::string& name : kept) ASSERT_TRUE(WriteFile(dir_.File(name), {'k'}));
  for (const char* n : {"-1", "-22"})
    ASSERT_TRUE(WriteFile(dir_.File("db.tmp-" + dead + n), {'d'}));
  ASSERT_EQ(RESULT_OK, SaveDBToFile(target.c_str()));
  Strings expected = kept;
  for (const char* n : {"db", "saved", "source"}) expected.push_back(n);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, dir_.Entries());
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

}  // namespace
}  // namespace chanbase_test
