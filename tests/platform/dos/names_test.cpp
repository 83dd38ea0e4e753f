// DOS names on the Linux file system: the text rules, the look-up without
// regard to case, and what is refused as not being a file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "memory_files.h"
#include "platform/dos/names.h"
#include "run_harness.h"

namespace vantor {
namespace {

using testing::CatchEnd;
using testing::FreshConsole;
using testing::RowText;
using testing::ScratchDir;
using testing::WriteFileBytes;

// HostTailOf, for a name after a directory, keeps every rule but the
// drive's: "X:" is only text there.
TEST(DosNames, HostPathOfAndHostTailOfApplyTheTextRules) {
  const std::string longName = std::string(75, 'A') + ".EXE";  // 79 characters
  struct Case {
    std::string dos;
    std::string host;
    std::string tail;  // "=": the same as host
  };
  const Case cases[] = {
      {"Zumo.exe  ", "Zumo.exe", "="},                  // trailing blanks do not count
      {"  Zumo.exe", "  Zumo.exe", "="},                // leading ones do
      {"C:\\TOOLS\\ZUMO.EXE", "/TOOLS/ZUMO.EXE", "C:/TOOLS/ZUMO.EXE"},  // drive and separator: the root
      {"c:/tools/zumo.exe", "/tools/zumo.exe", "c:/tools/zumo.exe"},
      {"C:ZUMO.EXE", "ZUMO.EXE", "C:ZUMO.EXE"},         // drive alone: the current directory
      {"C:", ".", "C:"},
      {"C:\\", "/", "C:/"},
      {"sub\\dir\\ZUMO.EXE", "sub/dir/ZUMO.EXE", "="},
      {"..\\ZUMO", "../ZUMO", "="},
      {"1:ZUMO", "1:ZUMO", "="},                        // not a drive letter
      {"dir\\C:ZUMO", "dir/C:ZUMO", "="},               // a drive only at the start
      {longName + "XYZ", longName, "="},                // only 79 characters count
      {std::string(78, 'B') + " X", std::string(78, 'B'), "="},  // cut first, then blanks go
      {std::string("A.EXE\0junk", 10), "A.EXE", "="},   // the name ends at a NUL
      {"   ", "", "="},
      {"", "", "="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostPathOf(c.dos), c.host) << "name: " << c.dos;
    EXPECT_EQ(HostTailOf(c.dos), c.tail == "=" ? c.host : c.tail) << "name: " << c.dos;
  }
}

// Makes the test's scratch directory the current one while it lives.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// The DOS name of an absolute host path, in capitals, with a drive: every
// directory part of it is then in the wrong case.
std::string DosAbsoluteUpper(const std::string& hostPath) {
  std::string out = "C:";
  for (char c : hostPath)
    out += c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return out;
}

ino_t InodeOf(const std::string& path) {
  struct stat st = {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Opens name into f through OpenTargetFile; the error number, 0 when it opened.
int OpenError(DosFile& f, const std::string& name) {
  FreshConsole("");
  const int code = CatchEnd([&] { OpenTargetFile(f, FileName(name)); });
  return code < 0 ? 0 : code;
}

TEST(DosNames, LookUpOnTheFileSystem) {
  ScratchDir dir;
  const std::string longName = std::string(75, 'L') + ".EXE";  // 79 characters
  const std::string tooLong = std::string(76, 'M') + ".EXE";   // 80: never reachable
  WriteFileBytes(dir / "ZUMO.EXE", "top");
  std::filesystem::create_directories(dir / "Sub/Tools");
  WriteFileBytes(dir / "Sub/Tools/zumo.exe", "deep");
  WriteFileBytes(dir / "MULTI.EXE", "1");
  WriteFileBytes(dir / "Multi.Exe", "2");
  WriteFileBytes(dir / "multi.exe", "3");
  WriteFileBytes(dir / longName, "long");
  WriteFileBytes(dir / tooLong, "too long");
  WriteFileBytes(dir / "RO.EXE", "read-only");
  chmod((dir / "RO.EXE").c_str(), 0444);
  std::filesystem::create_directory(dir / "DIR.EXE");
  ASSERT_EQ(mkfifo((dir / "PIPE.EXE").c_str(), 0666), 0);
  std::filesystem::create_symlink("LOOP.EXE", dir / "LOOP.EXE");
  std::filesystem::create_symlink("/dev/null", dir / "NULL.EXE");
  std::filesystem::create_symlink("ZUMO.EXE", dir / "LINK.EXE");
  {
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "SOCK.EXE";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(s);
  }
  InDirectory cwd(dir.path());

  struct Case {
    std::string name;
    int error;             // 0: opens
    std::string expected;  // the file it opens, relative to the scratch directory
  };
  const Case cases[] = {
      {"Zumo.exe  ", 0, "ZUMO.EXE"},
      {"zumo.exe", 0, "ZUMO.EXE"},
      {"ZUMO.EXE", 0, "ZUMO.EXE"},
      {".\\zumo.EXE", 0, "ZUMO.EXE"},
      {"C:ZUMO.EXE", 0, "ZUMO.EXE"},
      {"C:zumo.exe  ", 0, "ZUMO.EXE"},
      {DosAbsoluteUpper(dir / "ZUMO.EXE"), 0, "ZUMO.EXE"},
      {"SUB\\TOOLS\\ZUMO.EXE", 0, "Sub/Tools/zumo.exe"},  // directory parts in the wrong case
      {"c:sub/tools/Zumo.Exe", 0, "Sub/Tools/zumo.exe"},
      {"SUB\\TOOLS\\..\\..\\Zumo.exe", 0, "ZUMO.EXE"},      // ".." keeps its meaning
      {"Multi.Exe", 0, "Multi.Exe"},                        // the exact spelling wins
      {"mULTI.eXE", 0, "MULTI.EXE"},                        // else the first in byte order
      {longName + "XYZ", 0, longName},
      {"LINK.EXE", 0, "ZUMO.EXE"},                          // a link to a file is the file
      {tooLong, kErrorFileNotFound, ""},                    // cut to 79, it names nothing
      {"NOSUCH.EXE", kErrorFileNotFound, ""},
      {"SUB\\NOSUCH.EXE", kErrorFileNotFound, ""},
      {"   ", kErrorFileNotFound, ""},
      {"NODIR\\ZUMO.EXE", kErrorPathNotFound, ""},
      {"SUB\\NODIR\\ZUMO.EXE", kErrorPathNotFound, ""},
      {"ZUMO.EXE\\ZUMO.EXE", kErrorPathNotFound, ""},       // a file is not a directory
      {"C:\\NO-SUCH-DIR-HERE\\ZUMO.EXE", kErrorPathNotFound, ""},
      {"RO.EXE", kErrorAccessDenied, ""},                   // also when run as root
      {"DIR.EXE", kErrorAccessDenied, ""},
      {"sub", kErrorAccessDenied, ""},
      {"PIPE.EXE", kErrorAccessDenied, ""},
      {"SOCK.EXE", kErrorAccessDenied, ""},
      {"LOOP.EXE", kErrorAccessDenied, ""},
      {"NULL.EXE", kErrorAccessDenied, ""},
      {"C:\\DEV\\NULL", kErrorAccessDenied, ""},
  };
  auto file = std::make_unique<DosFile>();
  for (const Case& c : cases) {
    SCOPED_TRACE("name: " + c.name);
    EXPECT_EQ(OpenError(*file, c.name), c.error);
    if (c.error == 0) {
      EXPECT_EQ(IdentityOf(*file).inode, InodeOf(dir / c.expected));
      CloseFile(*file);
    } else {
      EXPECT_EQ(RowText(1).substr(0, 32),
                "Runtime error 00" + std::to_string(c.error) + " at 0001:0000. ");
    }
    EXPECT_EQ(TryOpen(*file, FileName(c.name)), c.error == 0);
    if (c.error == 0) CloseFile(*file);
  }
  EXPECT_EQ(file->fd, -1);  // the refused names left no descriptor behind
}

// Each operation on the target looks its name up again. Within a run the
// name keeps the file it found while that is there, without reading the
// directory; another spelling of the path to it reads the directory once,
// and again only when the directory has changed.
TEST(DosNames, ADirectoryIsReadAgainOnlyWhenItChanged) {
  ScratchDir dir;
  WriteFileBytes(dir / "ZUMO.EXE", "1");
  const std::string name = dir / "Zumo.exe  ";
  const std::string otherSpelling = dir / "./Zumo.exe  ";
  auto f = std::make_unique<DosFile>();
  FreshConsole("");  // one run: what it learns of the directory stays
  auto lookUp = [&](const std::string& asked, const char* expected) {
    testing::ResetCallCounts();
    EXPECT_TRUE(TryOpen(*f, FileName(asked))) << expected;
    EXPECT_EQ(IdentityOf(*f).inode, InodeOf(dir / expected));
    CloseFile(*f);
    return testing::DirectoryCallCount();
  };
  EXPECT_GT(lookUp(name, "ZUMO.EXE"), 0u);
  EXPECT_EQ(lookUp(name, "ZUMO.EXE"), 0u);
  EXPECT_EQ(lookUp(otherSpelling, "ZUMO.EXE"), 0u);  // the directory's match, kept
  // The entry renamed: found under its new name, however soon.
  std::filesystem::rename(dir / "ZUMO.EXE", dir / "zumo.exe");
  EXPECT_GT(lookUp(name, "zumo.exe"), 0u);
  // A second match that sorts first, with the directory's time moved on:
  // the name keeps its file; the other spelling reads the directory again.
  WriteFileBytes(dir / "ZUMO.exe", "2");
  const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), later, 0), 0);
  EXPECT_EQ(lookUp(name, "zumo.exe"), 0u);
  EXPECT_GT(lookUp(otherSpelling, "ZUMO.exe"), 0u);
  EXPECT_EQ(lookUp(otherSpelling, "ZUMO.exe"), 0u);
  // Its file gone, the name follows the rules again, in the changed directory.
  std::filesystem::remove(dir / "zumo.exe");
  EXPECT_GT(lookUp(name, "ZUMO.exe"), 0u);
  EXPECT_EQ(lookUp(name, "ZUMO.exe"), 0u);
  FreshConsole("");  // a new run starts without what the last one learnt
  EXPECT_GT(lookUp(name, "ZUMO.exe"), 0u);
}

// A name missing from a directory that had not changed for a while is not
// looked for there again while the directory stays as it was: the file-name
// prompt, coming back with the same name, reads no directory. A file that
// appears is found at once, and a directory changed a moment ago is read
// every time.
TEST(DosNames, AMissingNameIsLookedForAgainOnlyInAChangedDirectory) {
  testing::MemoryFiles files;
  files.WriteFile("/d/OTHER.EXE", "x");
  files.Age("/d", 60);
  auto f = std::make_unique<DosFile>();
  FreshConsole("");
  auto lookUp = [&](bool found) {
    testing::ResetCallCounts();
    EXPECT_EQ(TryOpen(*f, FileName("/d/Zumo.exe  ")), found);
    if (found) CloseFile(*f);
    return testing::DirectoryCallCount();
  };
  EXPECT_GT(lookUp(false), 0u);
  EXPECT_EQ(lookUp(false), 0u);
  files.WriteFile("/d/ZUMO.EXE", "z");
  EXPECT_GT(lookUp(true), 0u);
  files.Remove("/d/ZUMO.EXE");
  EXPECT_GT(lookUp(false), 0u);
  EXPECT_GT(lookUp(false), 0u);
}

TEST(DosNames, CaseMatchingIsAsciiOnly) {
  EXPECT_TRUE(SameNameIgnoringCase("Zumo.exe", "ZUMO.EXE"));
  EXPECT_FALSE(SameNameIgnoringCase("ZUMO.EXE", "ZUMO.EX"));
  // Bytes above 127 are compared exactly: no locale folds them.
  EXPECT_FALSE(SameNameIgnoringCase("\xc4.EXE", "\xe4.EXE"));
  EXPECT_TRUE(SameNameIgnoringCase("\xc4.exe", "\xc4.EXE"));
}

TEST(DosNames, ResolveTellsWhichPartIsMissing) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "A/b");
  WriteFileBytes(dir / "A/b/F.txt", "x");
  std::string resolved;
  struct stat status = {};
  testing::ResetCallCounts();
  EXPECT_EQ(ResolveHostPath(dir / "a/B/f.TXT", resolved, status), 0);
  EXPECT_EQ(resolved, dir / "A/b/F.txt");
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_GT(testing::DirectoryCallCount(), 0u);
  // A trailing separator asks for a directory.
  EXPECT_EQ(ResolveHostPath(dir / "a/B/", resolved, status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(ResolveHostPath(dir / "a/B/f.TXT/", resolved, status), kErrorPathNotFound);
  EXPECT_EQ(ResolveHostPath(dir / "a/C/f.TXT", resolved, status), kErrorPathNotFound);
  EXPECT_EQ(ResolveHostPath(dir / "a/B/g.TXT", resolved, status), kErrorFileNotFound);
  EXPECT_EQ(ResolveHostPath("", resolved, status), kErrorFileNotFound);
}

}  // namespace
}  // namespace vantor
