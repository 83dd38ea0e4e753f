#include "platform/dos/locks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/dos/host_calls.h"
#include "platform/dos/host_paths.h"

namespace vantor {

namespace {

WaitNotice waitNotice = nullptr;

}  // namespace

void SetWaitNotice(WaitNotice notice) { waitNotice = notice; }

void NoticeWait(WaitStage stage, std::string_view path) {
  if (waitNotice != nullptr) waitNotice(stage, path);
}

void PauseMilliseconds(int milliseconds) {
  timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

int64_t MonotonicMilliseconds() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

LockResult LockFile(DosFile& f, FileLock kind) {
  if (f.fd < 0) return LockResult::Held;
  const bool exclusive = kind == FileLock::Exclusive && !f.readOnly;
  const HostCallTable& host = HostCalls();
  bool waited = false;  // another program held the file: it may have changed it
  const int error = WaitWhileBusy(f.path, [&] {
    struct flock region = {};
    region.l_type = exclusive ? F_WRLCK : F_RDLCK;
    region.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file, however it grows
    const int result = RetryInterrupted([&] { return host.lock(f.fd, F_OFD_SETLK, &region); });
    if (result == 0) return 0;
    if (errno != EACCES && errno != EAGAIN) return errno;
    waited = true;  // another holds it, as either answer says
    return EAGAIN;
  });
  // The size and the time the open saw are from before the wait; the
  // holder may have written since. The operation reads the file as it is
  // now, and gives it back this time.
  if (error == 0 && waited) {
    struct stat now = {};
    if (RetryInterrupted([&] { return host.fstat(f.fd, &now); }) != 0) return LockResult::Held;  // reads will say
    f.size = now.st_size;
    f.openedTime = now.st_mtim;
    f.openedTimeCurrent = true;
  }
  // A file system without record locks (EINVAL, ENOLCK, EOPNOTSUPP) keeps
  // no run apart; the run goes on as it always has.
  if (error != 0 || !exclusive || f.path[0] == '\0') return LockResult::Held;
  // Held now, no other run changes the file until it is closed; but a copy
  // may have been saved over it before the lock was had.
  return SameFileAt(f.path, IdentityOf(f)) ? LockResult::Held : LockResult::Replaced;
}

}  // namespace vantor
