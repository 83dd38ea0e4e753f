// The table of host calls, its POSIX entries, and the two loops every
// transfer of the DOS services goes through.
#include "platform/dos/host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

namespace {

int PosixOpen(const char* path, int flags) { return ::open(path, flags); }
int PosixClose(int fd) { return ::close(fd); }
ssize_t PosixPread(int fd, void* buffer, size_t size, off_t at) { return ::pread(fd, buffer, size, at); }
ssize_t PosixPwrite(int fd, const void* buffer, size_t size, off_t at) {
  return ::pwrite(fd, buffer, size, at);
}
int PosixFstat(int fd, struct stat* status) { return ::fstat(fd, status); }
int PosixStat(const char* path, struct stat* status) { return ::stat(path, status); }
int PosixFutimens(int fd, const timespec times[2]) { return ::futimens(fd, times); }
int PosixFcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
ssize_t PosixGetdents64(int fd, void* buffer, size_t size) { return ::getdents64(fd, buffer, size); }
// Also ends in fcntl, but passes a pointer where PosixFcntl passes an int, hence an entry of its
// own.
int PosixLock(int fd, int command, struct flock* region) { return ::fcntl(fd, command, region); }
int PosixFdatasync(int fd) { return ::fdatasync(fd); }

// Filled by position, so the order must follow the struct. PosixClose and PosixFdatasync have the
// same signature: swapped, they would still compile.
constexpr HostCallTable kPosixCalls = {
    PosixOpen,       PosixClose, PosixPread,     PosixPwrite, PosixFstat, PosixStat, PosixFutimens, PosixFcntl,
    PosixGetdents64, PosixLock,  PosixFdatasync,
};

// A copy, not a pointer: a reference from HostCalls() sees entries set later, and the table given
// to SetHostCalls need not outlive the call.
HostCallTable current = kPosixCalls;

}  // namespace

const HostCallTable& HostCalls() { return current; }
void SetHostCalls(const HostCallTable& calls) { current = calls; }
void RestoreHostCalls() { current = kPosixCalls; }
const HostCallTable& PosixHostCalls() { return kPosixCalls; }

int WriteAll(int fd, const uint8_t* bytes, size_t size, int64_t at, size_t& written) {
  written = 0;
  // With 10 bytes at 100 and a first write that takes 4, the next sends 6 at 104. A size of 0
  // makes no call.
  while (written < size) {
    const ssize_t n = RetryInterrupted([&] {
      return current.pwrite(fd, bytes + written, size - written, static_cast<off_t>(at) + static_cast<off_t>(written));
    });
    if (n < 0) return errno;
    // Without this a write that takes nothing would repeat forever.
    if (n == 0) return ENOSPC;  // nothing taken: no room left
    written += static_cast<size_t>(n);
  }
  return 0;
}

int ReadAtLeast(int fd, uint8_t* bytes, size_t size, size_t wanted, int64_t at, size_t& got) {
  got = 0;
  // Each call asks for all the room left, but the loop stops at `wanted`: with 8192 and 100, a
  // first read of 100 ends it without another call.
  while (got < size && got < wanted) {
    const ssize_t n = RetryInterrupted([&] {
      return current.pread(fd, bytes + got, size - got, static_cast<off_t>(at) + static_cast<off_t>(got));
    });
    if (n < 0) return errno;
    // Still returns 0, so the caller has to compare `got` with what it needs.
    if (n == 0) break;  // the file ends here
    got += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace vantor
