// Bad inputs, each a row: odd files and odd things named like the target,
// read-only places, full and read-only file systems, hostile typing and a
// huge environment. Each must end as intended, never crash, hang or write.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_harness.h"
#include "screen_checks.h"
#include "sample_target.h"
#include "target_fixture.h"

namespace vantor {
namespace {

using testing::ReadFileBytes;
using testing::RunOptions;
using testing::RunProgram;
using testing::RunResult;
using testing::ScratchDir;
using testing::StampOf;
using testing::WriteFileBytes;

const std::string kNotFound = "Zumo.exe   not found...";
const std::string kPrompt = "Enter BRISKO version 3.x filename:";

// Enter on the sort choice, down to Exit, leave, write.
const std::string kTypicalRun = "\r" + testing::Times(7, testing::kDown) + "\ry";

RunOptions In(const ScratchDir& dir) {
  RunOptions options;
  options.directory = dir.path();
  options.environment = {"PATH="};
  return options;
}

// Things named like the target that are not a file: looked up, refused, and
// the prompt comes; Enter on the empty field ends the run. Nothing hangs.
TEST(BadInput, NotAFileIsNotFound) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
  } cases[] = {
      {"a directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"a symlink loop", [](const std::string& p) { ASSERT_EQ(symlink(p.c_str(), p.c_str()), 0); }},
      {"a device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
      {"a read-only file",
       [](const std::string& p) {
         WriteFileBytes(p, sample::SampleTargetBytes());
         ASSERT_EQ(chmod(p.c_str(), 0444), 0);
       }},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    c.make(dir / "ZUMO.EXE");
    RunResult r = RunProgram({}, "\r", In(dir));
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.screen;
    EXPECT_NE(r.screen.find(kNotFound), std::string::npos) << c.what << "\n" << r.screen;
    EXPECT_NE(r.screen.find(kPrompt), std::string::npos) << c.what;
  }
}

TEST(BadInput, EmptyTruncatedAndTooShortFiles) {
  const std::string sample = sample::SampleTargetBytes();
  struct Case {
    const char* what;
    std::string bytes;
    int exitCode;
    const char* shows;
  } cases[] = {
      {"empty", "", 0, "Zumo.exe   is wrong version of Brisko..."},
      {"399 bytes", std::string(399, 'x'), 0, "Zumo.exe   is wrong version of Brisko..."},
      {"cut 200 bytes after COLORS=", testing::BuildTarget([] {
         testing::TargetShape s;
         s.size = 1000;
         s.blockFromEnd = 200;
         return s;
       }()).bytes,
       100, "Runtime error 100 at 0003:"},
      {"cut in the middle", sample.substr(0, sample.size() / 2), 0,
       "Zumo.exe   is wrong version of Brisko..."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFileBytes(dir / "ZUMO.EXE", c.bytes);
    RunResult r = RunProgram({}, kTypicalRun, In(dir));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.screen;
    EXPECT_NE(r.screen.find(c.shows), std::string::npos) << c.what << "\n" << r.screen;
    EXPECT_EQ(ReadFileBytes(dir / "ZUMO.EXE"), c.bytes) << c.what << ": the file was written";
  }
}

// Files that 32-bit positions cannot address are refused as too large to
// be a Brisko program file, and never patched at a wrong offset.
TEST(BadInput, SparseFilesOfTwoGibibytesAndMore) {
  for (long long size : {1LL << 31, (1LL << 32) + 4096}) {
    ScratchDir dir;
    const std::string path = dir / "ZUMO.EXE";
    const std::string sample = sample::SampleTargetBytes();
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // The sample's bytes at the very end, where the defaults would be found
    // if the size were taken modulo 2^32.
    ASSERT_EQ(pwrite(fd, sample.data(), sample.size(), size - static_cast<long long>(sample.size())),
              static_cast<ssize_t>(sample.size()));
    close(fd);
    testing::FileStamp before = StampOf(path);
    RunResult r = RunProgram({}, kTypicalRun, In(dir));
    EXPECT_EQ(r.exitCode, 0) << size << "\n" << r.screen;
    EXPECT_NE(r.screen.find("Zumo.exe   is too large to be a Brisko program file."), std::string::npos)
        << r.screen;
    EXPECT_EQ(StampOf(path), before);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size);
    std::string tail(sample.size(), '\0');
    fd = open(path.c_str(), O_RDONLY);
    ASSERT_EQ(pread(fd, tail.data(), tail.size(), size - static_cast<long long>(sample.size())),
              static_cast<ssize_t>(sample.size()));
    close(fd);
    EXPECT_EQ(tail, sample);
  }
}

// A read-only directory does not stop an in-place patch: the file itself is
// writable, and nothing is created.
TEST(BadInput, ReadOnlyDirectoryStillPatchesInPlace) {
  ScratchDir dir;
  const std::string sub = dir / "RO";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  WriteFileBytes(sub + "/ZUMO.EXE", sample::SampleTargetBytes());
  ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
  RunOptions options = In(dir);
  options.directory = sub;
  RunResult r = RunProgram({}, kTypicalRun, options);
  EXPECT_EQ(r.exitCode, 0) << r.screen;
  EXPECT_NE(ReadFileBytes(sub + "/ZUMO.EXE"), sample::SampleTargetBytes());
}

// Mounting needs root and a kernel that lets us: skip with a clear message
// where the machine does not allow it.
class MountedDir {
 public:
  explicit MountedDir(const std::string& path, const char* options) : path_(path) {
    mkdir(path.c_str(), 0755);
    mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
  }
  ~MountedDir() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool Remount(unsigned long flags) {
    return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | flags, nullptr) == 0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(BadInput, ReadOnlyFileSystemIsAnAccessError) {
  ScratchDir dir;
  MountedDir fs(dir / "fs", "size=1m");
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
  const std::string path = dir / "fs/ZUMO.EXE";
  WriteFileBytes(path, sample::SampleTargetBytes());
  ASSERT_TRUE(fs.Remount(MS_RDONLY));
  RunOptions options = In(dir);
  options.directory = dir / "fs";
  RunResult r = RunProgram({}, "\r", options);
  // The open for reading and writing fails, so the file counts as absent.
  EXPECT_EQ(r.exitCode, 0) << r.screen;
  EXPECT_NE(r.screen.find(kNotFound), std::string::npos) << r.screen;
  EXPECT_EQ(ReadFileBytes(path), sample::SampleTargetBytes());
}

TEST(BadInput, FullFileSystemStillPatchesInPlace) {
  ScratchDir dir;
  MountedDir fs(dir / "fs", "size=64k");
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
  const std::string path = dir / "fs/ZUMO.EXE";
  WriteFileBytes(path, sample::SampleTargetBytes());
  // Fill what is left.
  WriteFileBytes(dir / "fs/FILLER", std::string(128 * 1024, 'f'));
  RunOptions options = In(dir);
  options.directory = dir / "fs";
  testing::FileStamp before = StampOf(path);
  RunResult r = RunProgram({}, kTypicalRun, options);
  EXPECT_EQ(r.exitCode, 0) << r.screen;
  std::string after = ReadFileBytes(path);
  EXPECT_EQ(after.size(), sample::SampleTargetBytes().size());
  EXPECT_NE(after, sample::SampleTargetBytes());
  EXPECT_EQ(StampOf(path), before);
}

// Typing at the prompt: control characters are ignored, a long name is held
// to the field's twelve characters.
TEST(BadInput, HostileTypingAtThePrompt) {
  ScratchDir dir;
  std::string keys = std::string("\x01\x02\x07\t") + std::string(200, 'Z') + "\r" + "\r";
  RunResult r = RunProgram({}, keys, In(dir));
  EXPECT_EQ(r.exitCode, 0) << r.screen;
  EXPECT_NE(r.screen.find("ZZZZZZZZZZZZ.EXE not found..."), std::string::npos) << r.screen;
  EXPECT_EQ(r.screen.find("ZZZZZZZZZZZZZ"), std::string::npos) << r.screen;
}

// A 64 KiB PATH and an environment above 32 KiB: the strings are kept below
// 32 KiB with PATH first, so the target is still found along PATH.
TEST(BadInput, HugePathAndEnvironment) {
  ScratchDir dir;
  const std::string bin = dir / "BIN";
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  WriteFileBytes(bin + "/ZUMO.EXE", sample::SampleTargetBytes());
  std::string path = "PATH=" + bin;
  while (path.size() < 64 * 1024) path += ":/nonexistent/directory/of/some/length";
  RunOptions options = In(dir);
  options.environment = {path, "BIG=" + std::string(40000, 'x'), "HOME=/root"};
  const std::string work = dir / "WORK";
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  options.directory = work;
  RunResult r = RunProgram({}, "\x1b", options);
  EXPECT_EQ(r.exitCode, 0) << r.screen;
  EXPECT_EQ(r.screen.find("not found"), std::string::npos) << r.screen;
}

}  // namespace
}  // namespace vantor
