// Runs kept apart on one target, in memory: the lock an open holds and
// when it is let go, the quiet wait and the one that is said, a copy saved
// over the file while the lock was awaited, a lease another program holds,
// and whether a stamp can be given back.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_files.h"
#include "platform/dos/files.h"
#include "platform/dos/locks.h"
#include "run_harness.h"

namespace vantor {
namespace {

using testing::CatchEnd;
using testing::FreshConsole;
using testing::HostCall;
using testing::MemoryFiles;

// What the wait notices said: "+path" when a wait became long, "-path"
// when it ended; and how often they were told that it went on.
std::vector<std::string> notices;
int goneOn = 0;
void RecordNotice(WaitStage stage, std::string_view path) {
  if (stage == WaitStage::GoesOn)
    ++goneOn;
  else
    notices.push_back((stage == WaitStage::Begins ? "+" : "-") + std::string(path));
}

// Lets another program's hold go at the first try of `call` after the
// wait has been said, and notes what had been said by then.
void ReleaseOnceSaid(MemoryFiles& files, int hold, HostCall call, std::vector<std::string>* said = nullptr) {
  testing::SetHostCallHook([&files, hold, call, said](HostCall made, uint32_t) {
    if (made != call || notices.empty()) return;
    if (said != nullptr) *said = notices;
    files.Release(hold);
    testing::SetHostCallHook(nullptr);
  });
}

class Locks : public ::testing::Test {
 protected:
  void SetUp() override {
    files.WriteFile(kPath, std::string(2000, 'x'));
    FreshConsole("");
    notices.clear();
    goneOn = 0;
    SetWaitNotice(RecordNotice);
  }
  void TearDown() override {
    SetWaitNotice(nullptr);
    testing::SetHostCallHook(nullptr);
  }
  void Open(FileAccess access = FileAccess::ReadWrite) {
    ASSERT_EQ(CatchEnd([&] { OpenTargetFile(file, FileName(kPath), access); }), -1);
  }
  // Whether another program could take a lock of this kind now.
  bool OtherCouldLock(bool exclusive) {
    try {
      files.Release(files.HoldLock(kPath, exclusive));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  static constexpr const char* kPath = "/T.EXE";
  MemoryFiles files;
  DosFile file;
};

TEST_F(Locks, AnOpenHoldsItsLockUntilItIsClosed) {
  struct Case {
    FileLock kind;
    FileAccess access;
    bool otherMayShare;  // another reader may lock it meanwhile
  };
  const Case cases[] = {
      {FileLock::Shared, FileAccess::ReadWrite, true},
      {FileLock::Exclusive, FileAccess::ReadWrite, false},
      {FileLock::Exclusive, FileAccess::ReadOnly, true},  // read only: a shared lock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + static_cast<int>(c.access));
    Open(c.access);
    EXPECT_EQ(LockFile(file, c.kind), LockResult::Held);
    EXPECT_TRUE(files.LockedByRun(kPath));
    EXPECT_FALSE(OtherCouldLock(true));
    EXPECT_EQ(OtherCouldLock(false), c.otherMayShare);
    CloseFile(file);
    EXPECT_FALSE(files.LockedByRun(kPath));
    EXPECT_TRUE(OtherCouldLock(true));
  }
  EXPECT_TRUE(notices.empty());
}

// Another program that lets go after a few tries is waited for without a
// word; one that holds on past the quiet time is said, once, and the end of
// the wait too, and the run is told at each try in between (where its
// screen takes Ctrl-C).
TEST_F(Locks, AShortWaitIsQuietALongOneIsSaid) {
  int hold = files.HoldLock(kPath, false);
  Open();
  int tries = 0;
  testing::SetHostCallHook([&](HostCall call, uint32_t) {
    if (call == HostCall::Lock && ++tries == 4) files.Release(hold);
  });
  EXPECT_EQ(LockFile(file, FileLock::Exclusive), LockResult::Held);
  EXPECT_EQ(tries, 4);
  EXPECT_TRUE(notices.empty());
  CloseFile(file);

  hold = files.HoldLock(kPath, true);
  Open();
  std::vector<std::string> atRelease;
  int goneOnAtRelease = 0;
  testing::SetHostCallHook([&](HostCall call, uint32_t) {
    if (call != HostCall::Lock || goneOn < 3) return;
    atRelease = notices;
    goneOnAtRelease = goneOn;
    files.Release(hold);
    testing::SetHostCallHook(nullptr);
  });
  const int64_t start = MonotonicMilliseconds();
  EXPECT_EQ(LockFile(file, FileLock::Shared), LockResult::Held);
  EXPECT_GE(MonotonicMilliseconds() - start, kQuietWaitMs);
  EXPECT_EQ(atRelease, std::vector<std::string>{"+/T.EXE"});
  EXPECT_EQ(goneOn, goneOnAtRelease);
  EXPECT_EQ(notices, (std::vector<std::string>{"+/T.EXE", "-/T.EXE"}));
  EXPECT_TRUE(files.LockedByRun(kPath));
  CloseFile(file);
}

// While the run waits, another program saves a copy over the file and lets
// the old one go: a writer is told, a reader reads what it has.
TEST_F(Locks, ACopySavedOverTheFileWhileTheLockWasAwaited) {
  for (const FileLock kind : {FileLock::Exclusive, FileLock::Shared}) {
    const int hold = files.HoldLock(kPath, true);
    Open();
    testing::SetHostCallHook([&](HostCall call, uint32_t) {
      if (call != HostCall::Lock || testing::CallsOf(HostCall::Lock) < 2) return;
      files.WriteFile("/T.NEW", std::string(2000, 'y'));
      files.Rename("/T.NEW", kPath);
      files.Release(hold);
      testing::SetHostCallHook(nullptr);
    });
    EXPECT_EQ(LockFile(file, kind), kind == FileLock::Exclusive ? LockResult::Replaced : LockResult::Held);
    CloseFile(file);
  }
}

// While the run waits, the program that holds the lock changes the file in
// place: the run then works on the file as that program left it, its size
// and its time, not as the open saw it before the wait.
TEST_F(Locks, WhatTheHolderChangedIsSeenAfterTheWait) {
  const timespec before = {1'000'000'000, 11}, after = {1'500'000'000, 22};
  for (const FileLock kind : {FileLock::Exclusive, FileLock::Shared}) {
    SCOPED_TRACE(static_cast<int>(kind));
    files.WriteFile(kPath, std::string(2000, 'x'));
    files.SetModified(kPath, before);
    const int hold = files.HoldLock(kPath, true);
    Open();
    int tries = 0;
    testing::SetHostCallHook([&](HostCall call, uint32_t) {
      if (call != HostCall::Lock || ++tries < 2) return;  // turned away once
      files.Resize(kPath, 2300);
      files.SetModified(kPath, after);
      files.Release(hold);
      testing::SetHostCallHook(nullptr);
    });
    EXPECT_EQ(LockFile(file, kind), LockResult::Held);
    EXPECT_EQ(FileSizeOf(file), 2300);
    SeekFile(file, 2299);
    EXPECT_EQ(CatchEnd([&] { ReadByte(file); }), -1);  // within the file as it is now
    if (kind == FileLock::Exclusive) {
      // The time read now is the holder's: given back after a write, it is
      // its exact time.
      SetFileTime(file, GetFileTime(file));
      SeekFile(file, 0);
      WriteByte(file, 'y');
    }
    CloseFile(file);
    EXPECT_EQ(files.Modified(kPath).tv_sec, after.tv_sec);
    EXPECT_EQ(files.Modified(kPath).tv_nsec, after.tv_nsec);
  }
}

// A file system without record locks keeps no run apart: the run goes on.
TEST_F(Locks, WithoutRecordLocksTheRunGoesOn) {
  Open();
  testing::ArmHostFaults({{1, ENOLCK, HostCall::Lock}});
  EXPECT_EQ(LockFile(file, FileLock::Exclusive), LockResult::Held);
  EXPECT_EQ(testing::CallsOf(HostCall::Lock), 1u);
  CloseFile(file);
}

// A read lease another program holds turns away an open for writing until
// it is given up: waited for like a lock, and said past the quiet time. An
// open for reading only does not meet it.
TEST_F(Locks, ALeaseIsWaitedFor) {
  const int lease = files.HoldReadLease(kPath);
  Open(FileAccess::ReadOnly);
  CloseFile(file);
  EXPECT_TRUE(notices.empty());
  ReleaseOnceSaid(files, lease, HostCall::Open);
  Open();
  EXPECT_EQ(notices, (std::vector<std::string>{"+/T.EXE", "-/T.EXE"}));
  EXPECT_GE(testing::CallsOf(HostCall::Open), 3u);  // turned away, then opened when given up
  CloseFile(file);
}

// Another user's file: setting its time is refused, which the open learns
// by setting the time it has (the file's time stays as it was).
TEST_F(Locks, AStampIsKeepableOnlyByTheOwner) {
  const timespec time = {1'000'000'000, 42};
  files.SetModified(kPath, time);
  Open();
  testing::ResetCallCounts();
  EXPECT_TRUE(StampKeepable(file));
  EXPECT_EQ(testing::SystemCallCount(), 0u);  // the owner: known from the open
  CloseFile(file);

  files.SetOwner(kPath, geteuid() + 1);
  Open();
  EXPECT_FALSE(StampKeepable(file));
  CloseFile(file);
  EXPECT_EQ(files.Modified(kPath).tv_sec, time.tv_sec);
  EXPECT_EQ(files.Modified(kPath).tv_nsec, time.tv_nsec);
}

}  // namespace
}  // namespace vantor
