// The DOS file services on real files: byte access through the cache, the
// positions, the runtime error report, the date and time stamp, the cost in
// system calls, and failed host calls.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/host_calls.h"
#include "target/defaults.h"
#include "target_fixture.h"
#include "state/defaults_record.h"
#include "run_harness.h"
#include "sample_target.h"

namespace vantor {
namespace {

using testing::CatchEnd;
using testing::FreshConsole;
using testing::ReadFileBytes;
using testing::RowText;
using testing::ScratchDir;
using testing::HostCall;
using testing::WriteFileBytes;

// Bytes that differ from their neighbours, so that a byte from the wrong
// offset shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

struct Ending {
  int code;          // the exit code, -1 when the run did not end
  std::string line;  // row 1 of the screen, trailing blanks removed
};

template <typename Fn>
Ending RunOnFreshConsole(Fn&& fn) {
  FreshConsole("");
  Ending ending{CatchEnd(fn), RowText(1)};
  ending.line.erase(ending.line.find_last_not_of(' ') + 1);
  return ending;
}

void Open(DosFile& f, const std::string& path) {
  FreshConsole("");
  ASSERT_EQ(CatchEnd([&] { OpenTargetFile(f, FileName(path)); }), -1) << RowText(1);
}

timespec ModificationTime(const std::string& path) {
  struct stat st = {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

void SetModificationTime(const std::string& path, timespec time) {
  const timespec times[2] = {{0, UTIME_OMIT}, time};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

bool SameTime(timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Sets TZ for the life of the object.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, hadZone_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (hadZone_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool hadZone_ = false;
};

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Seeks, runs of reads and runs of writes at positions spread over several
// cache pieces, near their borders, past the end and one byte back (as the
// marker scan steps), checked against a model of the file.
TEST(DosFiles, ReadsAndWritesMatchAModelAcrossPieces) {
  ScratchDir dir;
  const std::string path = dir / "T.BIN";
  std::string model = Pattern(3 * DosFile::kBufferSize + 100);
  WriteFileBytes(path, model);
  auto f = std::make_unique<DosFile>();
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 3; ++round) {
    Open(*f, path);
    FreshConsole("");
    const int code = CatchEnd([&] {
      uint32_t position = 0;
      for (int step = 0; step < 1500; ++step) {
        const uint32_t choice = next(10);
        if (choice < 2) {
          const uint32_t border = (next(4) + 1) * DosFile::kBufferSize;
          position = next(2) ? next(static_cast<uint32_t>(model.size()) + 60) : border - 20 + next(40);
        } else if (choice == 2 && position > 0) {
          position -= 1;
        }
        SeekFile(*f, static_cast<int32_t>(position));
        ASSERT_EQ(FilePosition(*f), static_cast<int32_t>(position));
        const uint32_t run = 1 + next(40);
        const bool writing = next(2) == 0;
        for (uint32_t k = 0; k < run; ++k, ++position) {
          ASSERT_EQ(AtEndOfFile(*f), position >= model.size()) << "at " << position;
          if (writing) {
            const char value = static_cast<char>(next(256));
            WriteByte(*f, static_cast<uint8_t>(value));
            if (position >= model.size()) model.resize(position + 1, '\0');
            model[position] = value;
          } else if (position < model.size()) {
            ASSERT_EQ(ReadByte(*f), static_cast<uint8_t>(model[position])) << "at " << position;
          } else {
            break;
          }
        }
        ASSERT_EQ(FileSizeOf(*f), static_cast<int32_t>(model.size()));
      }
      CloseFile(*f);
    });
    ASSERT_EQ(code, -1) << RowText(1);
    ASSERT_EQ(ReadFileBytes(path), model) << "round " << round;
  }
}

TEST(DosFiles, PositionsAreUnsigned32Bit) {
  ScratchDir dir;
  const std::string path = dir / "T.BIN";
  WriteFileBytes(path, "0123456789");
  auto f = std::make_unique<DosFile>();
  Open(*f, path);
  SeekFile(*f, -1);
  EXPECT_EQ(FilePosition(*f), -1);
  EXPECT_TRUE(AtEndOfFile(*f));  // 0xFFFFFFFF is past every end
  EXPECT_EQ(FileSizeOf(*f), 10);
  EXPECT_EQ(FilePosition(*f), -1);  // the size leaves the position alone
  SeekFile(*f, 1000);
  EXPECT_TRUE(AtEndOfFile(*f));
  SeekFile(*f, 9);
  EXPECT_FALSE(AtEndOfFile(*f));
  EXPECT_EQ(ReadByte(*f), '9');
  EXPECT_TRUE(AtEndOfFile(*f));
  EXPECT_EQ(FilePosition(*f), 10);
  // Writing past the end extends the file; the bytes between are zeros,
  // also where the cache held other bytes before.
  SeekFile(*f, 0);
  for (int i = 0; i < 10; ++i) ReadByte(*f);
  SeekFile(*f, 9000);
  WriteByte(*f, 'P');
  SeekFile(*f, 9005);
  WriteByte(*f, 'Q');
  EXPECT_EQ(FileSizeOf(*f), 9006);
  SeekFile(*f, 9002);
  EXPECT_EQ(ReadByte(*f), 0);
  SeekFile(*f, 13);
  WriteByte(*f, 'Z');
  SeekFile(*f, 11);
  EXPECT_EQ(ReadByte(*f), 0);
  CloseFile(*f);
  std::string expected("0123456789\0\0\0Z", 14);
  expected.resize(9000, '\0');
  expected += std::string("P\0\0\0\0Q", 6);
  EXPECT_EQ(ReadFileBytes(path), expected);

  // Below zero nothing is read or written.
  Open(*f, path);
  Ending write = RunOnFreshConsole([&] {
    SeekFile(*f, -2);
    WriteByte(*f, 'X');
  });
  EXPECT_EQ(write.code, kErrorDiskFull);
  EXPECT_EQ(write.line, "Runtime error 101 at 0004:FFFE.");
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(DosFiles, ReadPastTheEndEndsTheRun) {
  ScratchDir dir;
  struct Case {
    size_t size;
    int32_t position;
    const char* line;
  };
  const Case cases[] = {
      {5, 5, "Runtime error 100 at 0003:0005."},
      {10, 0x12345, "Runtime error 100 at 0003:2345."},
      {0, 0, "Runtime error 100 at 0003:0000."},
      {10, -1, "Runtime error 100 at 0003:FFFF."},
  };
  auto f = std::make_unique<DosFile>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string path = dir / "T.BIN";
    WriteFileBytes(path, Pattern(c.size));
    Open(*f, path);
    const Ending ending = RunOnFreshConsole([&] {
      SeekFile(*f, c.position);
      ReadByte(*f);
    });
    EXPECT_EQ(ending.code, kErrorReadPastEnd);
    EXPECT_EQ(ending.line, c.line);
    EXPECT_EQ(f->fd, -1);  // closed before the report
  }
  // A file that was never opened.
  auto closed = std::make_unique<DosFile>();
  const Ending notOpen = RunOnFreshConsole([&] { ReadByte(*closed); });
  EXPECT_EQ(notOpen.code, kErrorFileNotOpen);
  EXPECT_EQ(notOpen.line, "Runtime error 103 at 0003:0000.");
}

TEST(DosFiles, ModificationTimeSurvivesAPatchToTheNanosecond) {
  ScratchDir dir;
  const std::string first = dir / "A.EXE";
  const std::string second = dir / "B.EXE";
  WriteFileBytes(first, Pattern(100));
  WriteFileBytes(second, Pattern(2 * DosFile::kBufferSize));
  const timespec firstTime = {1600000001, 123456789};  // an odd second: the stamp cannot hold it
  const timespec secondTime = {1500000000, 987654321};
  SetModificationTime(first, firstTime);
  SetModificationTime(second, secondTime);

  // All in one run, which keeps the exact times behind the stamps it was given.
  FreshConsole("");
  auto reader = std::make_unique<DosFile>();
  auto writer = std::make_unique<DosFile>();
  uint32_t firstStamp = 0;
  const int ended = CatchEnd([&] {
    OpenTargetFile(*reader, FileName(first));
    firstStamp = GetFileTime(*reader);
    CloseFile(*reader);
    // Another file's stamp is read in between, as a second operation may.
    OpenTargetFile(*reader, FileName(second));
    const uint32_t secondStamp = GetFileTime(*reader);
    CloseFile(*reader);
    ASSERT_NE(firstStamp, 0u);
    ASSERT_NE(secondStamp, 0u);

    // The write is a later open into another DosFile.
    OpenTargetFile(*writer, FileName(first));
    SeekFile(*writer, 3);
    WriteByte(*writer, 'x');
    SetFileTime(*writer, firstStamp);
    SeekFile(*writer, 90);
    WriteByte(*writer, 'y');  // written after the stamp was asked for
    CloseFile(*writer);
    EXPECT_TRUE(SameTime(ModificationTime(first), firstTime));
    std::string expected = Pattern(100);
    expected[3] = 'x';
    expected[90] = 'y';
    EXPECT_EQ(ReadFileBytes(first), expected);

    // Within one open as well; once writes have gone into the file, its stamp
    // is that of the write.
    OpenTargetFile(*writer, FileName(second));
    EXPECT_EQ(GetFileTime(*writer), secondStamp);
    WriteByte(*writer, 'z');
    SeekFile(*writer, DosFile::kBufferSize + 10);
    ReadByte(*writer);  // another piece: the pending write goes into the file
    SetFileTime(*writer, secondStamp);
    EXPECT_GT(GetFileTime(*writer), secondStamp);
    CloseFile(*writer);
    EXPECT_TRUE(SameTime(ModificationTime(second), secondTime));
  });
  ASSERT_EQ(ended, -1) << RowText(1);

  // A new run knows the stamp only as what it says: the whole seconds.
  Open(*writer, first);
  WriteByte(*writer, 'w');
  SetFileTime(*writer, firstStamp);
  CloseFile(*writer);
  EXPECT_TRUE(SameTime(ModificationTime(first), {firstTime.tv_sec - 1, 0}));
}

TEST(DosFiles, StampsAreLocalTime) {
  ScratchDir dir;
  const std::string path = dir / "T.EXE";
  WriteFileBytes(path, "x");
  struct Case {
    const char* zone;
    time_t seconds;
    uint32_t stamp;
  };
  const Case cases[] = {
      {"UTC", 1689428758, 0x56EF6DBD},  // 2023-07-15 13:45:58
      {"UTC", 1689428759, 0x56EF6DBD},  // :59 falls into the same 2-second step
      {"EST5", 1689428758, 0x56EF45BD},  // 08:45:58 local
      {"UTC", 315532800, 0x00210000},    // 1980-01-01 00:00:00, the first stamp
      {"UTC", 4354819198, 0xFF9FBF7D},   // 2107-12-31 23:59:58, the last one
      {"UTC", 315532799, 0x00210000},    // before 1980: the first stamp
      {"UTC", 4354819200, 0xFF9FBF7D},   // after 2107: the last one
      {"EST5", 315550799, 0x00210000},   // 1979-12-31 23:59:59 local
  };
  auto f = std::make_unique<DosFile>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
    TimeZone zone(c.zone);
    SetModificationTime(path, {c.seconds, 0});
    Open(*f, path);
    EXPECT_EQ(GetFileTime(*f), c.stamp);
    CloseFile(*f);
  }

  // A stamp that was not read from the file is taken as local time; an
  // invalid one is ignored and the file keeps the time of its write.
  struct SetCase {
    const char* zone;
    uint32_t stamp;
    time_t seconds;  // -1: not set
  };
  const SetCase sets[] = {
      {"UTC", 0x50221883, 1577934246},  // 2020-01-02 03:04:06
      {"EST5", 0x56EF45BD, 1689428758},
      {"UTC", 0x5022F883, -1},  // hour 31
      {"UTC", 0x51A21883, -1},  // month 13
      {"UTC", 0x505E0000, -1},  // 30 February 2020, not 1 March
      {"UTC", 0x525D0000, -1},  // 29 February 2021
      {"UTC", 0x529F0000, -1},  // 31 April 2021
      {"UTC", 0x505D0000, 1582934400},  // 29 February 2020
      {"UTC", 0x285D0000, 951782400},   // 29 February 2000
      {"UTC", 0, -1},           // what a failed GetFileTime gives
  };
  for (const SetCase& c : sets) {
    SCOPED_TRACE(std::to_string(c.stamp));
    TimeZone zone(c.zone);
    const std::string fresh = dir / ("S" + std::to_string(c.stamp));
    WriteFileBytes(fresh, "abc");
    SetModificationTime(fresh, {1000000000, 5});
    Open(*f, fresh);
    WriteByte(*f, 'A');
    SetFileTime(*f, c.stamp);
    CloseFile(*f);
    const timespec now = ModificationTime(fresh);
    if (c.seconds >= 0) {
      EXPECT_TRUE(SameTime(now, {c.seconds, 0})) << now.tv_sec;
    } else {
      EXPECT_GT(now.tv_sec, 1000000000);  // the write's own time
    }
  }
}

TEST(DosFiles, ByteAccessCostsFewSystemCalls) {
  ScratchDir dir;
  const std::string path = dir / "BIG.EXE";
  const std::string content = Pattern(100 * 1024);
  WriteFileBytes(path, content);
  const int32_t size = static_cast<int32_t>(content.size());
  auto f = std::make_unique<DosFile>();

  // Open, stamp, and a marker scan of two windows from 400 bytes before the
  // end, then 255 bytes and a few values further on: one piece read.
  FreshConsole("");
  testing::ResetCallCounts();
  OpenTargetFile(*f, FileName(path));
  const uint32_t afterOpen = testing::SystemCallCount();
  GetFileTime(*f);
  SeekFile(*f, FileSizeOf(*f) - 400);
  for (int window = 0; window < 2; ++window) {
    for (int i = 0; i < 255; ++i)
      if (!AtEndOfFile(*f)) ReadByte(*f);
    SeekFile(*f, FilePosition(*f) - 1);
  }
  EXPECT_EQ(ReadByte(*f), static_cast<uint8_t>(content[size - 1]));  // the last window reached the end
  SeekFile(*f, size - 300);
  for (int i = 0; i < 255; ++i) ReadByte(*f);
  EXPECT_EQ(testing::SystemCallCount() - afterOpen, 1u);  // one pread
  EXPECT_EQ(testing::CallsOf(HostCall::Fcntl), 0u);
  CloseFile(*f);
  EXPECT_EQ(testing::SystemCallCount(), 4u);  // open, fstat, pread, close

  // Eight values written within 140 bytes, with the stamp set: one piece
  // read to learn what the file holds there, and one pwrite for each run of
  // bytes that differs from it, the bytes between left alone; then the
  // flush, the stamp and the close.
  testing::ResetCallCounts();
  OpenTargetFile(*f, FileName(path));
  std::string expected = content;
  const int32_t offsets[8] = {7, 37, 45, 67, 78, 92, 101, 127};
  for (int32_t offset : offsets) {
    SeekFile(*f, size - 400 + offset);
    for (int k = 0; k < 3; ++k) {
      WriteByte(*f, 'W');
      expected[static_cast<size_t>(size - 400 + offset + k)] = 'W';
    }
  }
  SetFileTime(*f, 0x50221883);
  CloseFile(*f);
  std::vector<std::pair<int64_t, size_t>> runs;  // where `expected` differs from `content`
  for (size_t i = 0; i < content.size(); ++i) {
    if (expected[i] == content[i]) continue;
    if (!runs.empty() && runs.back().first + static_cast<int64_t>(runs.back().second) == static_cast<int64_t>(i))
      ++runs.back().second;
    else
      runs.emplace_back(static_cast<int64_t>(i), 1);
  }
  std::vector<std::pair<int64_t, size_t>> sent;
  for (const testing::HostCallRecord& call : testing::HostCallLog())
    if (call.call == HostCall::Pwrite) sent.emplace_back(call.at, call.size);
  EXPECT_EQ(sent, runs);
  // open, fstat, pread, the pwrites, fdatasync, futimens, close
  EXPECT_EQ(testing::SystemCallCount(), 6u + runs.size());
  EXPECT_EQ(ReadFileBytes(path), expected);

  // Bytes written with the values the file holds: nothing is sent, and the
  // file keeps its time, whatever stamp was asked for.
  const timespec kept = ModificationTime(path);
  testing::ResetCallCounts();
  OpenTargetFile(*f, FileName(path));
  SeekFile(*f, size - 400);
  for (int k = 0; k < 200; ++k) WriteByte(*f, static_cast<uint8_t>(expected[static_cast<size_t>(size - 400 + k)]));
  SetFileTime(*f, 0x50221883);
  CloseFile(*f);
  EXPECT_EQ(testing::SystemCallCount(), 4u);  // open, fstat, pread, close
  EXPECT_TRUE(SameTime(ModificationTime(path), kept));

  // Reading the whole file in order: one pread per piece.
  Open(*f, path);
  testing::ResetCallCounts();
  for (int32_t i = 0; i < size; ++i) ASSERT_EQ(ReadByte(*f), static_cast<uint8_t>(expected[i]));
  EXPECT_EQ(testing::SystemCallCount(), (100u * 1024 + DosFile::kBufferSize - 1) / DosFile::kBufferSize);
  CloseFile(*f);
}

// A typical run: the defaults read, one changed, written back. The target
// is found under the default name whether or not its case matches.
TEST(DosFiles, AWholeRunWithAWriteCostsFewSystemCalls) {
  for (const char* stored : {"Zumo.exe", "ZUMO.EXE"}) {
    SCOPED_TRACE(stored);
    ScratchDir dir;
    const std::string path = dir / stored;
    const std::string original = sample::SampleTargetBytes();
    WriteFileBytes(path, original);
    const timespec time = {1300000001, 424242};
    SetModificationTime(path, time);
    testing::RunOptions options;
    options.directory = dir.path();
    options.environment = {"PATH="};
    testing::ResetCallCounts();
    // Enter on the first item changes it; seven times Down to Exit, Enter, Y.
    std::string keys = "\r";
    for (int i = 0; i < 7; ++i) keys.append("\0P", 2);
    keys += "\rY";
    const testing::RunResult result = testing::RunProgram({}, keys, options);
    EXPECT_EQ(result.exitCode, 0) << result.screen;
    EXPECT_LE(testing::SystemCallCount(), 20u);
    EXPECT_NE(ReadFileBytes(path), original);
    EXPECT_TRUE(SameTime(ModificationTime(path), time));
  }
}

// One sequence of operations on "0123456789", with a host call failing: each
// host error becomes its DOS error number in the report (the table of
// platform/dos/errors.h), at the service that met it, and the writes sent
// before the failure stay in the file. Interrupted calls and short
// transfers are carried through unseen.
TEST(DosFiles, FailedHostCallsEndTheRunWithEarlierWritesKept) {
  ScratchDir dir;
  const std::string path = dir / "T.EXE";
  const timespec original = {1000000000, 250};
  auto f = std::make_unique<DosFile>();
  auto run = [&](const std::vector<testing::HostFault>& faults) {
    WriteFileBytes(path, "0123456789");
    SetModificationTime(path, original);
    return RunOnFreshConsole([&] {
      testing::ArmHostFaults(faults);
      OpenTargetFile(*f, FileName(path));
      const uint32_t stamp = GetFileTime(*f);
      WriteByte(*f, 'a');  // the piece is read first, to be compared with: pread
      WriteByte(*f, 'b');
      SeekFile(*f, 5);
      ReadByte(*f);
      ReadByte(*f);
      SeekFile(*f, 2);
      WriteByte(*f, 'c');
      FileSizeOf(*f);
      FilePosition(*f);
      AtEndOfFile(*f);
      SetFileTime(*f, stamp);
      CloseFile(*f);  // pwrite of "abc", futimens, close
    });
  };
  const Ending clean = run({});
  ASSERT_EQ(clean.code, -1) << clean.line;
  ASSERT_EQ(ReadFileBytes(path), "abc3456789");
  ASSERT_TRUE(SameTime(ModificationTime(path), original));
  const std::vector<testing::HostCallRecord> cleanLog = testing::HostCallLog();

  struct Case {
    HostCall call;
    int error;  // 0: the call falls short, and the next one fails with ENOSPC
    const char* line;
    const char* content;
    bool stampKept;
    int fcntlError = 0;  // the fcntl that clears O_NONBLOCK after an EAGAIN fails so
  };
  const Case cases[] = {
      {HostCall::Stat, EIO, "Runtime error 162 at 0001:0000.", "0123456789", true},
      {HostCall::Open, ENOENT, "Runtime error 002 at 0001:0000.", "0123456789", true},
      {HostCall::Open, ENOTDIR, "Runtime error 003 at 0001:0000.", "0123456789", true},
      {HostCall::Open, EMFILE, "Runtime error 004 at 0001:0000.", "0123456789", true},
      {HostCall::Open, ETXTBSY, "Runtime error 005 at 0001:0000.", "0123456789", true},
      {HostCall::Open, ENOMEM, "Runtime error 008 at 0001:0000.", "0123456789", true},
      {HostCall::Open, EROFS, "Runtime error 150 at 0001:0000.", "0123456789", true},
      {HostCall::Open, ENXIO, "Runtime error 151 at 0001:0000.", "0123456789", true},
      {HostCall::Fstat, ESTALE, "Runtime error 152 at 0001:0000.", "0123456789", true},
      {HostCall::Pread, EAGAIN, "Runtime error 006 at 0004:0000.", "0123456789", true, EBADF},
      {HostCall::Pread, EIO, "Runtime error 161 at 0004:0000.", "0123456789", true},
      {HostCall::Pread, EPROTO, "Runtime error 162 at 0004:0000.", "0123456789", true},  // any other
      {HostCall::Pwrite, EIO, "Runtime error 160 at 0008:0003.", "0123456789", true},
      {HostCall::Pwrite, ENOSPC, "Runtime error 101 at 0008:0003.", "0123456789", true},
      {HostCall::Pwrite, EDQUOT, "Runtime error 101 at 0008:0003.", "0123456789", true},
      {HostCall::Pwrite, EROFS, "Runtime error 150 at 0008:0003.", "0123456789", true},
      {HostCall::Pwrite, 0, "Runtime error 101 at 0008:0003.", "a123456789", false},
      {HostCall::Futimens, EIO, "", "abc3456789", false},  // unnoticed: the write's time
      {HostCall::Close, EIO, "Runtime error 162 at 0008:0003.", "abc3456789", true},
      {HostCall::Close, ETIMEDOUT, "Runtime error 152 at 0008:0003.", "abc3456789", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(testing::HostCallName(c.call)) + " failing with " +
                 (c.error ? strerror(c.error) : "a short transfer, then ENOSPC"));
    std::vector<testing::HostFault> faults = {{1, c.error, c.call}};
    if (c.error == 0) faults.push_back({2, ENOSPC, c.call});
    if (c.fcntlError != 0) faults.push_back({1, c.fcntlError, HostCall::Fcntl});
    const int descriptors = OpenDescriptors();
    const Ending ending = run(faults);
    const bool ended = c.line[0] != '\0';
    EXPECT_EQ(ending.code, ended ? std::atoi(c.line + 14) : -1);
    EXPECT_EQ(ending.line, c.line);
    EXPECT_EQ(ReadFileBytes(path), c.content);
    EXPECT_EQ(f->fd, -1);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(SameTime(ModificationTime(path), original), c.stampKept);
  }

  // Interrupted, any call is made again; a short read or write goes on for
  // the rest. Either way the run ends as the clean one did.
  for (uint32_t n = 1; n <= cleanLog.size(); ++n) {
    const HostCall call = cleanLog[n - 1].call;
    // EAGAIN: an open (a lease elsewhere) is made again without O_NONBLOCK;
    // a transfer goes on once fcntl has cleared it.
    std::vector<int> errors = {EINTR};
    if (call == HostCall::Pread || call == HostCall::Pwrite) errors.insert(errors.end(), {0, EAGAIN});
    if (call == HostCall::Open) errors.push_back(EAGAIN);
    for (int error : errors) {
      SCOPED_TRACE(std::string(testing::HostCallName(call)) +
                   (error == EINTR ? " interrupted" : error == EAGAIN ? " refused with EAGAIN" : " short"));
      const size_t extra = call == HostCall::Close ? 0 : error == EAGAIN && call != HostCall::Open ? 2 : 1;
      const Ending ending = run({{n, error}});
      EXPECT_EQ(ending.code, -1) << ending.line;
      EXPECT_EQ(ReadFileBytes(path), "abc3456789");
      EXPECT_TRUE(SameTime(ModificationTime(path), original));
      EXPECT_EQ(testing::HostCallLog().size(), cleanLog.size() + extra);
    }
  }
}

// The look-up's test, the stamp read and the stamp set fail without a word.
TEST(DosFiles, FailedHostCallsOfTheQuietServices) {
  ScratchDir dir;
  const std::string path = dir / "T.EXE";
  WriteFileBytes(path, "0123456789");
  const timespec original = {1000000000, 250};
  SetModificationTime(path, original);
  auto f = std::make_unique<DosFile>();
  const Ending ending = RunOnFreshConsole([&] {
    testing::ArmHostFaults({{1, EACCES, HostCall::Open}});
    EXPECT_FALSE(TryOpen(*f, FileName(path)));
    EXPECT_EQ(f->fd, -1);
    EXPECT_EQ(IdentityOf(*f).inode, 0u);
    EXPECT_TRUE(TryOpen(*f, FileName(path)));  // only that call failed
    CloseFile(*f);

    // A write has gone into the file: the stamp is read from it again.
    OpenTargetFile(*f, FileName(path));
    WriteByte(*f, 'a');
    SeekFile(*f, 9000);
    WriteByte(*f, 'b');  // another piece: the first write is sent
    testing::ArmHostFaults({{1, EIO, HostCall::Fstat}, {1, EIO, HostCall::Futimens}});
    EXPECT_EQ(GetFileTime(*f), 0u);
    EXPECT_NE(GetFileTime(*f), 0u);  // only that call failed
    // The stamp set fails: the file keeps the time of its write.
    SetFileTime(*f, 0x50221883);
    CloseFile(*f);
  });
  EXPECT_EQ(ending.code, -1);
  EXPECT_EQ(ending.line, "");  // no message
  EXPECT_GT(ModificationTime(path).tv_sec, original.tv_sec);
}

// A file that cannot take more: the bytes before the failure are in the
// file, and the run ends with 101.
TEST(DosFiles, DiskFullEndsTheRunWithEarlierBytesWritten) {
  ScratchDir dir;
  const std::string path = dir / "T.EXE";
  WriteFileBytes(path, Pattern(100));
  auto f = std::make_unique<DosFile>();
  rlimit saved = {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const timespec original = {1000000000, 250};
  SetModificationTime(path, original);
  const Ending ending = RunOnFreshConsole([&] {
    OpenTargetFile(*f, FileName(path));
    const uint32_t stamp = GetFileTime(*f);
    SeekFile(*f, 50);
    WriteByte(*f, 'x');
    SeekFile(*f, 150);
    WriteByte(*f, 'y');  // the file may not grow to 151 bytes
    SetFileTime(*f, stamp);
    CloseFile(*f);
  });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(ending.code, kErrorDiskFull);
  EXPECT_EQ(ending.line, "Runtime error 101 at 0008:0097.");
  std::string expected = Pattern(100);
  expected[50] = 'x';
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_FALSE(SameTime(ModificationTime(path), original));  // a half-done patch shows
}

// A file of 2 GiB or more: positions of 32 bits cannot address all of it,
// so its size is refused and nothing at 2^31 or beyond is touched.
TEST(DosFiles, FilesOfTwoGigabytesAreNeverPatchedAtAWrongOffset) {
  ScratchDir dir;
  const std::string path = dir / "HUGE.EXE";
  WriteFileBytes(path, "");
  const uintmax_t size = (uintmax_t{1} << 31) + 16;
  std::filesystem::resize_file(path, size);
  auto f = std::make_unique<DosFile>();
  Open(*f, path);
  EXPECT_EQ(RunOnFreshConsole([&] { FileSizeOf(*f); }).line, "Runtime error 100 at 0005:0000.");

  Open(*f, path);
  SeekFile(*f, INT32_MAX);  // the last addressable byte may be written
  WriteByte(*f, 'L');
  const Ending write = RunOnFreshConsole([&] { WriteByte(*f, 'H'); });  // at 2^31
  EXPECT_EQ(write.code, kErrorDiskFull);
  Open(*f, path);
  SeekFile(*f, INT32_MIN);
  EXPECT_EQ(RunOnFreshConsole([&] { ReadByte(*f); }).code, kErrorReadPastEnd);

  const int fd = open(path.c_str(), O_RDONLY);
  char around[2] = {'?', '?'};
  ASSERT_EQ(pread(fd, around, 2, INT32_MAX), 2);
  close(fd);
  EXPECT_EQ(around[0], 'L');
  EXPECT_EQ(around[1], '\0');
  EXPECT_EQ(std::filesystem::file_size(path), size);
}

TEST(DosFiles, OpeningAgainClosesWhatTheFileStillHeld) {
  ScratchDir dir;
  WriteFileBytes(dir / "A.EXE", "aaaa");
  WriteFileBytes(dir / "B.EXE", "bbbb");
  auto f = std::make_unique<DosFile>();
  const int before = OpenDescriptors();
  Open(*f, dir / "A.EXE");
  WriteByte(*f, 'X');  // pending when the file is opened again
  Open(*f, dir / "B.EXE");
  EXPECT_EQ(OpenDescriptors(), before + 1);
  EXPECT_EQ(ReadFileBytes(dir / "A.EXE"), "Xaaa");
  // A look-up's test closes B; its own open waits for the open that follows.
  EXPECT_TRUE(TryOpen(*f, FileName(dir / "A.EXE")));
  CloseFile(*f);
  EXPECT_EQ(OpenDescriptors(), before + 1);
  Open(*f, dir / "A.EXE");
  EXPECT_EQ(OpenDescriptors(), before + 1);
  CloseFile(*f);
  EXPECT_EQ(OpenDescriptors(), before);
  // One no open takes is closed by the next look-up.
  EXPECT_TRUE(TryOpen(*f, FileName(dir / "A.EXE")));
  EXPECT_TRUE(TryOpen(*f, FileName(dir / "B.EXE")));
  EXPECT_EQ(OpenDescriptors(), before + 1);
  FreshConsole("");  // and by a new run
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// Reading the defaults looks the target up (one access check) and reads it
// (open, fstat, one pread, close), whatever the case of its stored name; a
// name in another case adds only the directory read of the look-up.
TEST(DosFiles, ReadingTheDefaultsCostsAtMostSixCallsOnTheTarget) {
  for (const char* stored : {"Zumo.exe", "ZUMO.EXE"}) {
    SCOPED_TRACE(stored);
    testing::TargetScene scene;
    WriteFileBytes(scene / stored, sample::SampleTargetBytes());
    scene.SetEnvironment({"PATH="});
    scene.Console("");
    testing::ResetCallCounts();
    EXPECT_EQ(testing::CatchEnd([] { ReadDefaults(); }), -1);
    EXPECT_LE(testing::SystemCallCount(), 6u);
    EXPECT_EQ(DefaultsRecord.TargetVersion.View(), "3.1H");
  }
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// The open right after a look-up is the look-up's own: the file it opened,
// whatever the name has come to mean since (another directory current,
// another file renamed into its place). An open without a look-up of its
// name resolves it afresh, finding the file the name opened before in this
// run while that is there.
TEST(DosFiles, TheOpenAfterALookUpIsTheLookUpsOwn) {
  ScratchDir first, second;
  WriteFileBytes(first / "ZUMO.EXE", "first");
  WriteFileBytes(second / "zumo.exe", "second");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  auto f = std::make_unique<DosFile>();
  const int descriptors = OpenDescriptors();
  FreshConsole("");
  ASSERT_EQ(chdir(first.path().c_str()), 0);
  const int ended = testing::CatchEnd([&] {
    EXPECT_TRUE(TryOpen(*f, FileName("Zumo.exe  ")));
    CloseFile(*f);
    ASSERT_EQ(chdir(second.path().c_str()), 0);
    OpenTargetFile(*f, FileName("Zumo.exe  "));
    EXPECT_EQ(ReadByte(*f), 'f');
    CloseFile(*f);
    OpenTargetFile(*f, FileName("Zumo.exe  "));  // ZUMO.EXE is not here: the rules find zumo.exe
    EXPECT_EQ(ReadByte(*f), 's');
    CloseFile(*f);
    EXPECT_TRUE(TryOpen(*f, FileName("Zumo.exe  ")));
    CloseFile(*f);
    WriteFileBytes(second / "new", "third");
    ASSERT_EQ(rename((second / "new").c_str(), (second / "zumo.exe").c_str()), 0);
    OpenTargetFile(*f, FileName("Zumo.exe  "));
    EXPECT_EQ(ReadByte(*f), 's');  // the file the look-up opened, now without a name
    CloseFile(*f);
    OpenTargetFile(*f, FileName("zumo.exe"));
    EXPECT_EQ(ReadByte(*f), 't');
    CloseFile(*f);
  });
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(ended, -1) << testing::RowText(1);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// The table of host calls: other entries take the place of the POSIX calls
// for every call the services make, until the POSIX calls are brought back.
TEST(DosFiles, TheHostCallsCanBeReplacedAndRestored) {
  ScratchDir dir;
  const std::string path = dir / "T.EXE";
  WriteFileBytes(path, "x");
  auto f = std::make_unique<DosFile>();
  FreshConsole("");
  HostCallTable refusing = PosixHostCalls();
  refusing.open = [](const char*, int) {
    errno = EROFS;
    return -1;
  };
  SetHostCalls(refusing);
  EXPECT_FALSE(TryOpen(*f, FileName(path)));
  RestoreHostCalls();
  EXPECT_EQ(HostCalls().open, PosixHostCalls().open);
  EXPECT_TRUE(TryOpen(*f, FileName(path)));
  CloseFile(*f);
}

// The open right after a look-up takes the file the look-up found, without
// resolving the name again; a new run has no look-up to take.
TEST(DosFiles, TheOpenAfterALookUpTakesItsFileWithinARun) {
  ScratchDir dir;
  const std::string path = dir / "T.EXE";
  WriteFileBytes(path, "x");
  auto f = std::make_unique<DosFile>();
  auto resolutionsOfTheOpen = [&] {
    testing::ResetCallCounts();
    OpenTargetFile(*f, FileName(path));
    CloseFile(*f);
    int stats = 0;
    for (const testing::HostCallRecord& call : testing::HostCallLog()) stats += call.call == HostCall::Stat;
    return stats;
  };
  FreshConsole("");
  EXPECT_TRUE(TryOpen(*f, FileName(path)));
  EXPECT_EQ(resolutionsOfTheOpen(), 0);
  EXPECT_GT(resolutionsOfTheOpen(), 0);  // the look-up is taken once
  EXPECT_TRUE(TryOpen(*f, FileName(path)));
  FreshConsole("");
  EXPECT_GT(resolutionsOfTheOpen(), 0);
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// Stamps outside the years a DOS stamp holds (1980 to 2107) are given out
// as the nearest stamp there is, and setting that stamp again gives the
// file back its exact time, nanoseconds included.
TEST(DosFiles, StampsOutsideTheDosYearsComeBackExactly) {
  ScratchDir dir;
  const std::string path = dir / "T.EXE";
  TimeZone zone("UTC");
  struct Case {
    timespec time;
    uint32_t stamp;
  };
  const Case cases[] = {
      {{0, 0}, 0x00210000},                  // 1970-01-01: 1980-01-01 00:00:00
      {{172'067'697, 250'000'001}, 0x00210000},  // 1975
      {{5'685'408'001, 123'456'789}, 0xFF9FBF7D},  // 2150: 2107-12-31 23:59:58
  };
  auto f = std::make_unique<DosFile>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time.tv_sec);
    WriteFileBytes(path, "abc");
    SetModificationTime(path, c.time);
    FreshConsole("");
    ASSERT_EQ(CatchEnd([&] {
                OpenTargetFile(*f, FileName(path));
                const uint32_t stamp = GetFileTime(*f);
                EXPECT_EQ(stamp, c.stamp);
                WriteByte(*f, 'x');
                SetFileTime(*f, stamp);
                CloseFile(*f);
              }),
              -1);
    EXPECT_EQ(ReadFileBytes(path), "xbc");
    EXPECT_TRUE(SameTime(ModificationTime(path), c.time)) << ModificationTime(path).tv_sec;
  }
}

// A later look-up of the name stats it once, and no open of the target is
// followed by a change of its descriptor's flags.
TEST(DosFiles, ALaterLookUpStatsTheNameOnceAndTheOpenNeedsNoFcntl) {
  for (const char* stored : {"Zumo.exe", "ZUMO.EXE"}) {
    SCOPED_TRACE(stored);
    ScratchDir dir;
    WriteFileBytes(dir / stored, "0123456789");
    const std::string name = dir / "Zumo.exe  ";
    auto f = std::make_unique<DosFile>();
    FreshConsole("");
    const int ended = CatchEnd([&] {
      ASSERT_TRUE(TryOpen(*f, FileName(name)));
      CloseFile(*f);
      testing::ResetCallCounts();
      ASSERT_TRUE(TryOpen(*f, FileName(name)));
      CloseFile(*f);
      EXPECT_EQ(testing::CallsOf(HostCall::Stat), 1u);
      EXPECT_EQ(testing::DirectoryCallCount(), 0u);
      OpenTargetFile(*f, FileName(name));
      EXPECT_EQ(ReadByte(*f), '0');
      WriteByte(*f, 'x');
      CloseFile(*f);
      EXPECT_EQ(testing::CallsOf(HostCall::Fcntl), 0u);
    });
    EXPECT_EQ(ended, -1) << RowText(1);
    EXPECT_EQ(ReadFileBytes(dir / stored), "0x23456789");
  }
}

// The values and the stamp go out as one: an ending signal that comes once
// the first byte has gone into the file waits until the file is closed with
// its stamp, and then ends the process.
TEST(DosFilesDeathTest, AnEndingSignalDuringTheWriteWaitsForTheStamp) {
  ScratchDir dir;
  const std::string path = dir / "T.EXE";
  WriteFileBytes(path, "0123456789");
  const timespec original = {1'000'000'001, 250};
  SetModificationTime(path, original);
  EXPECT_EXIT(
      {
        FreshConsole("");
        HostCallTable calls = PosixHostCalls();
        calls.pwrite = [](int fd, const void* bytes, size_t size, off_t at) -> ssize_t {
          const ssize_t done = ::pwrite(fd, bytes, size, at);
          kill(getpid(), SIGTERM);
          return done;
        };
        SetHostCalls(calls);
        auto f = std::make_unique<DosFile>();
        OpenTargetFile(*f, FileName(path));
        const uint32_t stamp = GetFileTime(*f);
        WriteByte(*f, 'a');
        SeekFile(*f, 9);
        WriteByte(*f, 'z');
        SetFileTime(*f, stamp);
        CloseFile(*f);
        std::_Exit(0);  // not reached: the signal ends the process as the close is done
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(ReadFileBytes(path), "a12345678z");
  EXPECT_TRUE(SameTime(ModificationTime(path), original)) << ModificationTime(path).tv_sec;
}

}  // namespace
}  // namespace vantor
