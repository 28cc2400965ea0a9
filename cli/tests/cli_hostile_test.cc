// Hostile and unlucky surroundings: paths that are no regular file or turn
// into one that is not, huge files, full disks, file-size limits, hostile
// file names, dangling links and edits of one file at once.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DbImage.h"
#include "chanbase/ChanbaseFormat.h"
#include "Fixture.h"
#include "Run.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHANBASE_CLI_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CHANBASE_CLI_ASAN 1
#endif

namespace chanbase_cli_test {
namespace {

using namespace chanbase_test;
using Strings = std::vector<std::string>;

// Every command that reads FILE, with @ for it.
const std::vector<Strings>& ReadingCommands() {
  static const std::vector<Strings> commands = {
      {"info", "@"},
      {"list", "@", "progs"},
      {"tree", "@"},
      {"check", "@"},
      {"export", "@", "--format", "json"},
      {"delete", "@", "--prog", "0", "--in-place"},
      {"rename", "@", "--prog", "0", "X", "-o", "out"}};
  return commands;
}

Strings With(Strings args, const std::string& file) {
  for (std::string& a : args)
    if (a == "@") a = file;
  return args;
}

TEST(Input, AnythingButARegularFileIsRefusedAtOnce) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("dir"));
  struct Case {
    const char* path;
    const char* reason;
  };
  std::vector<Case> cases = {{"dir", "it is a directory"}};
#ifdef _WIN32
  cases.push_back({"NUL", "not a regular file"});
#else
  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0600));
  cases.push_back({"fifo", "not a regular file"});
  cases.push_back({"/dev/null", "not a regular file"});
#endif
  RunOptions quick;
  quick.timeoutSeconds = 20;
  for (const auto& c : cases) {
    for (const Strings& command : ReadingCommands()) {
      // NUL.lock names the device too: an in-place edit of NUL fails at its
      // lock, before it reads anything.
      if (std::string(c.path) == "NUL" && command.back() == "--in-place")
        continue;
      const Outcome o = Chanbase(dir, With(command, c.path), quick);
      EXPECT_EQ(2, o.status) << command[0] << " " << c.path << "\n" << o;
      EXPECT_TRUE(Contains(o.err, std::string("chanbase: cannot read ") +
                                      c.path + ": " + c.reason))
          << o;
    }
  }
}

// A sparse file of 3 GB: no room on disk, and no database is that long.
void MakeHugeFile(const std::string& path) {
  ASSERT_TRUE(WriteFile(path, {}));
  std::filesystem::resize_file(path, 3ULL << 30);
}

// A gigabyte of address space, as a memory limit gives it: the sanitizers
// reserve more than that for themselves, so they run without one.
RunOptions MemoryLimit() {
  RunOptions limited;
#if !defined(CHANBASE_CLI_ASAN) && !defined(_WIN32)
  limited.limits = "ulimit -v 1048576";
#endif
  limited.timeoutSeconds = 20;
  return limited;
}

// The path is a file and a FIFO by turns while the tool runs: the file it
// checks must be the file it reads, or it waits on the FIFO for good. The
// file is one the tool refuses by its length, so that only the tool's own
// reading is raced, not the library's load.
TEST(Input, APathThatTurnsIntoAFifoNeverHoldsTheTool) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in its file system";
#else
  TempDir dir;
  MakeHugeFile(dir.File("huge"));
  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0600));
  const std::string path = dir.File("path"), next = dir.File("next");
  ASSERT_EQ(0, symlink("huge", path.c_str()));
  std::atomic<bool> stop{false};
  std::thread flipper([&] {
    for (bool fifo = true; !stop; fifo = !fifo) {
      if (symlink(fifo ? "fifo" : "huge", next.c_str()) == 0)
        rename(next.c_str(), path.c_str());
    }
  });
  int fifos = 0, huge = 0;
  for (int i = 0; i < 100 && !HasFailure(); ++i) {
    const Outcome o = Chanbase(dir, {"info", "path"}, MemoryLimit());
    EXPECT_EQ(2, o.status) << o;
    fifos += Contains(o.err, "not a regular file");
    huge += Contains(o.err, "2 GiB or more");
  }
  stop = true;
  flipper.join();
  RecordProperty("fifos", fifos);
  RecordProperty("huge", huge);
#endif
}

TEST(Input, AHugeFileIsRefusedWithoutReadingIt) {
  TempDir dir;
  MakeHugeFile(dir.File("huge"));
  for (const Strings& command : ReadingCommands()) {
    const Outcome o = Chanbase(dir, With(command, "huge"), MemoryLimit());
    EXPECT_EQ(2, o.status) << command[0] << "\n" << o;
    EXPECT_TRUE(Contains(o.err,
                         "cannot read huge: it is 3221225472 bytes long, "
                         "2 GiB or more, which no channel database can be"))
        << o;
    EXPECT_FALSE(Contains(o.err, "bad_alloc")) << o;
  }
  // Exactly 2 GiB is one byte too many, and said so.
  ASSERT_TRUE(WriteFile(dir.File("two"), {}));
  std::filesystem::resize_file(dir.File("two"), 2ULL << 30);
  const Outcome o = Chanbase(dir, {"info", "two"}, MemoryLimit());
  EXPECT_TRUE(Contains(o.err, "cannot read two: it is 2147483648 bytes long, "
                              "2 GiB or more"))
      << o;
  std::filesystem::remove(dir.File("two"));
  EXPECT_EQ(Strings{"huge"}, dir.Entries());
}

// As cat and sort do: output lost on a full disk is a failed command.
TEST(Output, AFullDiskBehindStdoutFailsEveryCommandThatPrints) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full on Windows";
#else
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const std::vector<Strings> commands = {
      {"info", "f"},
      {"list", "f", "progs"},
      {"tree", "f"},
      {"check", "f"},
      {"export", "f", "--format", "json"},
      {"export", "f", "--format", "csv"},
      {"sample", "new"},
      {"delete", "f", "--prog", "0", "-o", "out"},
      {"--help"},
      {"info", "--help"}};
  RunOptions full;
  full.stdoutPath = "/dev/full";
  for (const Strings& command : commands) {
    const Outcome o = Chanbase(dir, command, full);
    EXPECT_EQ(1, o.status) << command[0] << "\n" << o;
    EXPECT_TRUE(Contains(o.err, "chanbase: cannot write the output: ")) << o;
  }
  // What did not depend on stdout still took place.
  EXPECT_EQ((Strings{"f", "new", "out"}), dir.Entries());
#endif
}

TEST(Output, AFileSizeLimitFailsTheSaveAndLeavesNothingBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit on Windows";
#else
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const std::vector<uint8_t> before = ReadFile(dir.File("f"));
  RunOptions limited;
  limited.limits = "ulimit -f 200";  // 100 kB, far below a database
  const std::vector<Strings> commands = {
      {"delete", "f", "--prog", "0", "-o", "out"},
      {"delete", "f", "--prog", "0", "--in-place"},
      {"sample", "new"}};
  for (const Strings& command : commands) {
    const Outcome o = Chanbase(dir, command, limited);
    EXPECT_EQ(1, o.status) << command.back() << "\n" << o;
    EXPECT_TRUE(Contains(o.err, "chanbase: cannot ")) << o;
  }
  const Outcome o = Chanbase(dir, commands[0], limited);
  EXPECT_TRUE(Contains(o.err, "cannot save out: the write fell short (a full "
                              "disk or a file-size limit?)"))
      << o;
  EXPECT_EQ(before, ReadFile(dir.File("f")));
  EXPECT_EQ(Strings{"f"}, dir.Entries());
#endif
}

TEST(Output, ADanglingLinkCountsAsAnExistingFile) {
#ifdef _WIN32
  GTEST_SKIP() << "links need privileges on Windows";
#else
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  ASSERT_EQ(0, symlink("nowhere", dir.File("link").c_str()));
  const Strings edit = {"delete", "f", "--prog", "0", "-o", "link"};
  Outcome o = Chanbase(dir, edit);
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "link exists; add --force to replace it")) << o;
  struct stat st;
  ASSERT_EQ(0, lstat(dir.File("link").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  o = Chanbase(dir, {"sample", "link"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "link exists; add --force to replace it")) << o;
  ASSERT_EQ(0, lstat(dir.File("link").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  Strings forced = edit;
  forced.push_back("--force");
  o = Chanbase(dir, forced);
  EXPECT_EQ(0, o.status) << o;
#endif
}

// Escaped as names are, no byte of a path reaches the terminal raw.
TEST(Messages, ShowPathsEscapedAsNames) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names hold no control characters";
#else
  TempDir dir;
  const std::string evil = "\x1b]0;owned\x07\x1b[2J\\\"db";
  const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J\\\\\\\"db";
  WriteImage(dir, "f", SmallDatabase());
  WriteImage(dir, evil, SmallDatabase());
  const struct {
    Strings args;
    const char* line;
  } cases[] = {
      {{"info", "missing" + evil}, "cannot read missing"},
      {{"info", evil}, "file          "},
      {{"check", evil}, ""},
      {{"delete", "f", "--prog", "0", "-o", evil}, "chanbase: "},
      {{"delete", "f", "--prog", "0", "-o", "new" + evil}, "wrote new"},
      {{"delete", "f", "--prog", "0", "-o", "no/" + evil}, "cannot save no/"},
      {{"info", "f", evil}, "not expected: "},
      {{evil}, "chanbase: '"},
      {{"list", "f", evil}, "WHAT: "},
      {{"list", "f", "progs", "--sat", evil}, "bad satellite ID '"},
      {{"apply", "f", "missing" + evil, "-o", "out"}, "cannot read missing"},
      {{"reorder", "f", "--order", evil, "-o", "out"}, "chanbase: "},
      {{"reorder", "f", "--like", evil, "-o", "out"}, "programs of "},
      {{"apply", "f", evil + ".csv", "-o", "out", "--force"}, "Applied "},
      {{"copy", "f", "--from", evil, "--prog", "0", "-o", "out", "--force"},
       "Copied 1 program from "},
  };
  const Outcome e = Chanbase(dir, {"export", "f", "--format", "csv"});
  ASSERT_TRUE(WriteFile(dir.File(evil + ".csv"),
                        std::vector<uint8_t>(e.out.begin(), e.out.end())));
  for (const auto& c : cases) {
    const Outcome o = Chanbase(dir, c.args);
    const std::string all = o.out + o.err;
    EXPECT_EQ(std::string::npos, all.find_first_of("\x1b\x07")) << o;
    EXPECT_TRUE(Contains(all, c.line + shown))
        << c.args[0] << " " << c.args.back() << "\n"
        << o;
  }
#endif
}

// The lock that an in-place edit holds, taken as another edit would; the
// file stays when it is let go, as after an edit that was killed.
class HeldLock {
 public:
#ifdef _WIN32
  explicit HeldLock(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr)) {}
  ~HeldLock() {
    if (held()) CloseHandle(handle_);
  }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
#else
  explicit HeldLock(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CREAT, 0600)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
#endif
};

TEST(InPlace, AnEditRefusesWhileAnotherHoldsTheFile) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const std::vector<uint8_t> before = ReadFile(dir.File("f"));
  {
    HeldLock other(dir.File("f.lock"));
    ASSERT_TRUE(other.held());
    Outcome o = Chanbase(dir, {"delete", "f", "--prog", "0", "--in-place"});
    EXPECT_EQ(1, o.status) << o;
    EXPECT_TRUE(Contains(o.err,
                         "chanbase: f is being edited by another chanbase, "
                         "which holds f.lock; nothing was changed"))
        << o;
    EXPECT_EQ("", o.out);
    EXPECT_EQ(before, ReadFile(dir.File("f")));
    // Reading, and writing elsewhere, need no lock.
    EXPECT_EQ(0, Chanbase(dir, {"check", "f"}).status);
    o = Chanbase(dir, {"delete", "f", "--prog", "0", "-o", "out"});
    EXPECT_EQ(0, o.status) << o;
  }
  // A lock file left behind by a killed edit holds nothing; it stays, as
  // the edit did not make it.
  ASSERT_EQ((Strings{"f", "f.lock", "out"}), dir.Entries());
  const Outcome o = Chanbase(dir, {"delete", "f", "--prog", "0", "--in-place"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_EQ((Strings{"f", "f.lock", "out"}), dir.Entries());
}

TEST(InPlace, AnEditThroughALinkTakesTheLockOfTheFileItReplaces) {
#ifdef _WIN32
  GTEST_SKIP() << "links need privileges on Windows";
#else
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  ASSERT_EQ(0, symlink("f", dir.File("link").c_str()));
  HeldLock other(dir.File("f.lock"));
  ASSERT_TRUE(other.held());
  const Outcome o =
      Chanbase(dir, {"delete", "link", "--prog", "0", "--in-place"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "is being edited by another chanbase")) << o;
#endif
}

TEST(InPlace, ANameOfAnyLengthCanBeEdited) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows paths end at 260 characters";
#else
  TempDir dir;
  const std::string longest(255, 'n');
  WriteImage(dir, longest, SmallDatabase());
  const Outcome o =
      Chanbase(dir, {"delete", longest, "--prog", "0", "--in-place"});
  // The save of such a name is the library's; the lock must not be what
  // stands in the way.
  EXPECT_FALSE(Contains(o.err, "cannot lock")) << o;
  EXPECT_FALSE(Contains(o.err, "File name too long")) << o;
#endif
}

// An in-place edit locks only a regular file, and only through a regular
// lock file that it opens without waiting; it removes no lock file that it
// did not make.
TEST(InPlace, OnlyARegularFileIsLockedAndNoOtherLockIsRemoved) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const std::vector<uint8_t> before = ReadFile(dir.File("f"));
  std::filesystem::create_directory(dir.File("d"));
  ASSERT_TRUE(WriteFile(dir.File("d/.lock"), {'m', 'i', 'n', 'e'}));
  RunOptions quick;
  quick.timeoutSeconds = 20;
  for (const char* target : {"d", "d/"}) {
    const Outcome o = Chanbase(
        dir, {"sort", target, "--by", "name", "--in-place"}, quick);
    EXPECT_EQ(2, o.status) << o;
    EXPECT_TRUE(Contains(o.err, std::string("chanbase: cannot read ") +
                                    target + ": it is a directory"))
        << o;
    EXPECT_EQ((Strings{"d", "f"}), dir.Entries()) << target;
    EXPECT_EQ((std::vector<uint8_t>{'m', 'i', 'n', 'e'}),
              ReadFile(dir.File("d/.lock")));
  }

  // A link is not followed: O_NOFOLLOW says so in its words.
  const std::map<std::string, std::string> reasons = {
      {"a directory", "not a regular file"},
      {"a FIFO", "not a regular file"},
      {"a link to another file", "Too many levels of symbolic links"}};
  for (const NotAFile& c : NotRegularFiles()) {
    c.make(dir.File("f.lock"));
    const Outcome o =
        Chanbase(dir, {"delete", "f", "--prog", "0", "--in-place"}, quick);
    EXPECT_EQ(1, o.status) << c.what << "\n" << o;
    EXPECT_TRUE(Contains(o.err, "chanbase: cannot lock f for the edit: "
                                "f.lock: " + reasons.at(c.what)))
        << c.what << "\n" << o;
    EXPECT_EQ(before, ReadFile(dir.File("f"))) << c.what;
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::exists(
        std::filesystem::symlink_status(dir.File("f.lock"), ec)))
        << c.what;
    RemoveAll(dir.File("f.lock"));
  }
}

// A table's memory is in proportion to its size: a row of commas is a
// cell each, and a table of nothing else no table of a channel list.
TEST(Input, ATableOfCommasIsRefusedInLittleMemory) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  ASSERT_TRUE(WriteFile(dir.File("t.csv"),
                        std::vector<uint8_t>(63u << 20, ',')));
  for (const Strings& command :
       {Strings{"apply", "f", "t.csv", "-o", "out"},
        Strings{"reorder", "f", "--order", "t.csv", "-o", "out"}}) {
    const Outcome o = Chanbase(dir, command, MemoryLimit());
    EXPECT_EQ(1, o.status) << command[0] << "\n" << o;
    EXPECT_TRUE(Contains(o.err, "t.csv: line 1: more than 256 cells in one "
                                "row"))
        << o;
  }
  EXPECT_EQ((Strings{"f", "t.csv"}), dir.Entries());
}

// An edit script is read to a bound, as the tables are, and each line is
// parsed as it comes: an endless one cannot take the machine's memory.
TEST(Script, AnEndlessScriptStopsAtTheBound) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/zero";
#else
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  RunOptions fromZero = MemoryLimit();
  fromZero.stdinPath = "/dev/zero";
  for (const char* script : {"/dev/zero", "-"}) {
    const Outcome o = Chanbase(
        dir, {"edit", "f", "--script", script, "-o", "out"}, fromZero);
    EXPECT_EQ(2, o.status) << script << "\n" << o;
    EXPECT_TRUE(Contains(o.err, "larger than 4 MiB")) << o;
    EXPECT_EQ(Strings{"f"}, dir.Entries());
  }

  // yes | chanbase edit f --script -: the first line is no edit, and the
  // tool says so without waiting for the end of the stream.
  ASSERT_EQ(0, mkfifo(dir.File("yes").c_str(), 0600));
  std::atomic<bool> stop{false};
  std::thread yes([&] {
    std::signal(SIGPIPE, SIG_IGN);
    int fd = -1;
    while (fd < 0 && !stop) {
      fd = open(dir.File("yes").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string lines(65536, '\n');
    std::string ys;
    for (char c : lines) ys += std::string("y") + c;
    while (fd >= 0 && !stop)
      if (write(fd, ys.data(), ys.size()) < 0 && errno != EAGAIN) break;
    if (fd >= 0) close(fd);
  });
  RunOptions fromYes = MemoryLimit();
  fromYes.stdinPath = dir.File("yes");
  const Outcome o =
      Chanbase(dir, {"edit", "f", "--script", "-", "-o", "out"}, fromYes);
  stop = true;
  yes.join();
  EXPECT_EQ(2, o.status) << o;
  EXPECT_TRUE(Contains(o.err, "standard input: line 1: 'y' is no edit")) << o;
#endif
}

// The work of one script is bounded by its count of edits, which is said
// before the first edit runs.
TEST(Script, HoldsAtMostTenThousandEdits) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  for (const int edits : {10000, 10001}) {
    std::string script;
    for (int i = 0; i < edits; ++i) script += "sort --by id\n";
    WriteFile(dir.File("s.txt"),
              std::vector<uint8_t>(script.begin(), script.end()));
    const Outcome o =
        Chanbase(dir, {"edit", "f", "--script", "s.txt", "-n"});
    if (edits == 10000) {
      EXPECT_EQ(0, o.status) << o.err.substr(0, 300);
      continue;
    }
    EXPECT_EQ(2, o.status) << o.err.substr(0, 300);
    EXPECT_TRUE(Contains(o.err, "chanbase: s.txt: line 10001: more than "
                                "10000 edits in one script; split it into "
                                "several; nothing was written"))
        << o.err.substr(0, 300);
  }
}

// Many in-place edits of one file at once, each renaming its own program:
// each either lands or is refused, and every one that said it landed is in
// the file at the end.
TEST(InPlace, EditsRacingOnOneFileLoseNoUpdate) {
  TempDir dir;
  ASSERT_EQ(0, Chanbase(dir, {"sample", "db"}).status);
  const std::size_t programs = NamesIn(dir.File("db")).size();
  ASSERT_EQ(12u, programs);
  int landed = 0, refused = 0;
  for (int round = 0; round < 6; ++round) {
    std::vector<Running> runs;
    for (std::size_t p = 0; p < programs; ++p)
      runs.push_back(Start(dir, {"rename", "db", "--prog", std::to_string(p),
                                 "R" + std::to_string(round) + "-" +
                                     std::to_string(p),
                                 "--in-place"}));
    std::vector<Outcome> outcomes;
    for (const Running& r : runs) outcomes.push_back(Finish(r));
    const Strings names = NamesIn(dir.File("db"));
    ASSERT_EQ(programs, names.size());
    for (std::size_t p = 0; p < programs; ++p) {
      const Outcome& o = outcomes[p];
      const std::string name =
          "R" + std::to_string(round) + "-" + std::to_string(p);
      if (o.status == 0) {
        ++landed;
        EXPECT_EQ(name, names[p]) << "round " << round << ": " << o;
      } else {
        ++refused;
        EXPECT_EQ(1, o.status) << o;
        EXPECT_TRUE(Contains(o.err, "is being edited by another chanbase"))
            << o;
        EXPECT_NE(name, names[p]);
      }
    }
    EXPECT_EQ(Strings{"db"}, dir.Entries());
  }
  EXPECT_GT(landed, 0);
  RecordProperty("refused", refused);
}

TEST(Check, TellsOfAPayloadThatLeavesRegionBytesUnchecked) {
  TempDir dir;
  std::vector<uint8_t> bytes = SmallDatabase().Bytes();
  const uint32_t n = 781000;
  ChanbaseStoreLE32(bytes.data() + CHANBASE_PAYLOAD_LENGTH_OFFSET, n);
  ChanbaseStoreLE16(bytes.data(),
                    ChanbaseChecksum(bytes.data() + CHANBASE_HEADER_SIZE, n));
  ASSERT_TRUE(WriteFile(dir.File("f"), bytes));
  const Outcome o = Chanbase(dir, {"check", "f"});
  EXPECT_EQ(1, o.status) << o;
  EXPECT_TRUE(Contains(o.out,
                       "the header's payload length 781000 ends before the "
                       "regions do, at payload offset 781728: the checksum "
                       "leaves their last 728 bytes unchecked\n"))
      << o;
  EXPECT_TRUE(Contains(o.out, "f: 1 problem found")) << o;
}

TEST(Move, AnIDGivenTwiceCountsOnce) {
  TempDir dir;
  WriteImage(dir, "f", SmallDatabase());
  const Outcome o = Chanbase(
      dir, {"move", "f", "--prog", "3", "3", "03", "--to-index", "0", "-o",
            "out"});
  EXPECT_EQ(0, o.status) << o;
  EXPECT_TRUE(Contains(o.out, "moved 1 program to index 0\n")) << o;
  EXPECT_EQ("Four", NamesIn(dir.File("out"))[0]);
}

// What the README promises: 1 for a file that is there but no database the
// library loads, 2 for one the tool cannot read at all.
TEST(Status, AMalformedFileIsOneAndAnUnreadableOneTwo) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.File("short"), {1, 2, 3, 4, 5, 6, 7}));
  std::vector<uint8_t> bytes = SmallDatabase().Bytes();
  bytes[1000] ^= 1;
  ASSERT_TRUE(WriteFile(dir.File("damaged"), bytes));
  for (const Strings& command : ReadingCommands()) {
    for (const char* file : {"short", "damaged"}) {
      const Outcome o = Chanbase(dir, With(command, file));
      EXPECT_EQ(1, o.status) << command[0] << " " << file << "\n" << o;
    }
    const Outcome o = Chanbase(dir, With(command, "missing"));
    EXPECT_EQ(2, o.status) << command[0] << "\n" << o;
  }
}

}  // namespace
}  // namespace chanbase_cli_test
