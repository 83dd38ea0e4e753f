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
// kernel then turns away an open for writing until the lease is given up),
// waits for it: quietly at first, and past about a second with a notice,
// that it waits for another program to finish with the file, until it may
// go on. It never blocks in the kernel meanwhile, but asks again at short
// intervals, so that a run whose screen shows the notice still takes
// Ctrl-C.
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

// How long a wait for another program stays quiet, and the longest pause
// between two tries.
inline constexpr int kQuietWaitMs = 1000;
inline constexpr int kLongestPauseMs = 50;

// Told when a wait for another program has been going on for kQuietWaitMs
// (Begins), after each try that still finds the file held (GoesOn), and
// when the wait ends (Ends), with the host path of the file. Null, the
// default: nothing is said.
enum class WaitStage : uint8_t { Begins, GoesOn, Ends };
using WaitNotice = void (*)(WaitStage stage, std::string_view path);
void SetWaitNotice(WaitNotice notice);

// The wait itself: attempt(), which never blocks, is made until it is no
// longer turned away with EAGAIN, at growing intervals up to
// kLongestPauseMs; past kQuietWaitMs the notice is told. The last result:
// 0 or an errno value.
void NoticeWait(WaitStage stage, std::string_view path);
void PauseMilliseconds(int milliseconds);
int64_t MonotonicMilliseconds();
template <typename Attempt>
int WaitWhileBusy(std::string_view path, Attempt attempt) {
  int result = attempt();
  if (result != EAGAIN) return result;
  const int64_t start = MonotonicMilliseconds();
  bool said = false;
  for (int pause = 1; result == EAGAIN; result = attempt()) {
    if (said) {
      NoticeWait(WaitStage::GoesOn, path);
    } else if (MonotonicMilliseconds() - start >= kQuietWaitMs) {
      NoticeWait(WaitStage::Begins, path);
      said = true;
    }
    PauseMilliseconds(pause);
    pause = pause * 2 < kLongestPauseMs ? pause * 2 : kLongestPauseMs;
  }
  if (said) NoticeWait(WaitStage::Ends, path);
  return result;
}

}  // namespace vantor
