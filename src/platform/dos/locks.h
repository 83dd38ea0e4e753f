// Runs kept apart on one target. Every operation holds a lock on the whole
// of the open file, from its first read through its last write, the flush,
// the stamp and the close (which lets it go): shared for an operation that
// only reads, so that readers never see half of a write, exclusive for one
// that writes. The locks are the kernel's record locks of the open file
// description (fcntl's F_OFD_SETLK), which also meet the record locks of
// other programs; like all of them they are advisory, so a program that
// takes none is not kept out.
//
// A run that finds the file locked, or leased by another program (the
// kernel then holds back the open until the lease is given up), waits for
// it: quietly at first, and past about a second with a notice, that it
// waits for another program to finish with the file, until it may go on.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"

namespace vantor {

enum class FileLock : uint8_t { Shared, Exclusive };

// Held: the lock is held (or the file system keeps no locks, and the run
// goes on without). Replaced: an exclusive lock is held, but the path the
// file was opened at names another file now (a copy saved over it while the
// run waited); the caller closes it and starts its operation over.
enum class LockResult : uint8_t { Held, Replaced };

// Locks the open file; a file opened for reading only takes a shared lock.
LockResult LockFile(DosFile& f, FileLock kind);

// How long a wait for another program stays quiet.
inline constexpr int kQuietWaitMs = 1000;

// Told when a wait for another program has been going on for kQuietWaitMs
// (waiting true) and when it ends (false), with the host path of the file.
// Null, the default: nothing is said.
using WaitNotice = void (*)(bool waiting, std::string_view path);
void SetWaitNotice(WaitNotice notice);

// The wait itself: attempt(false) is made until it is no longer turned away
// with EAGAIN, at growing intervals, for kQuietWaitMs; then the notice is
// told and attempt(true), which may block, is made once. The last result:
// 0 or an errno value.
void NoticeWait(bool waiting, std::string_view path);
void PauseMilliseconds(int milliseconds);
int64_t MonotonicMilliseconds();
template <typename Attempt>
int WaitWhileBusy(std::string_view path, Attempt attempt) {
  int result = attempt(false);
  if (result != EAGAIN) return result;
  const int64_t start = MonotonicMilliseconds();
  for (int pause = 1;;) {
    const int64_t left = kQuietWaitMs - (MonotonicMilliseconds() - start);
    if (left <= 0) break;
    PauseMilliseconds(pause < left ? pause : static_cast<int>(left));
    pause = pause < 25 ? pause * 2 : 50;
    result = attempt(false);
    if (result != EAGAIN) return result;
  }
  NoticeWait(true, path);
  result = attempt(true);
  NoticeWait(false, path);
  return result;
}

}  // namespace vantor
