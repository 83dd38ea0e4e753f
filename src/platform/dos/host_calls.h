// The system calls the DOS services and the name look-up make on target
// files and directories, called through one table of function pointers. By
// default its entries are the POSIX calls; another file host (an in-memory
// file system) or a layer that watches the calls can take their place.
//
// Each entry behaves as the POSIX call it is named after: a result of -1
// with errno set on failure. The services call them through the three
// helpers below, which retry a call that was interrupted
// (RetryInterrupted), carry a write through to its end (WriteAll) and read
// what a file is known to hold (ReadAtLeast); all but close, which they call
// directly, once, since a descriptor is gone even when its close fails.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace vantor {

struct HostCallTable {
  int (*open)(const char* path, int flags);  // never creates
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void* buffer, size_t size, off_t at);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t size, off_t at);
  int (*fstat)(int fd, struct stat* status);
  int (*stat)(const char* path, struct stat* status);
  int (*futimens)(int fd, const timespec times[2]);
  int (*fcntl)(int fd, int command, int argument);  // F_GETFL, F_SETFL
  // Linux's getdents64: dirent64 records of an open directory.
  ssize_t (*getdents64)(int fd, void* buffer, size_t size);
  // fcntl's record locks of an open file description: F_OFD_SETLK,
  // F_OFD_SETLKW (which waits), F_OFD_GETLK.
  int (*lock)(int fd, int command, struct flock* region);
  int (*fdatasync)(int fd);
};

// The table the calls go through.
const HostCallTable& HostCalls();
// Puts other entries in place of the current ones (all of them: copy
// HostCalls() and change what differs), and brings back the POSIX calls.
void SetHostCalls(const HostCallTable& calls);
void RestoreHostCalls();
// The POSIX calls, for a layer that passes calls on to them.
const HostCallTable& PosixHostCalls();

// Calls `call` again for as long as it fails with EINTR. Not for close,
// which must not be repeated: the descriptor is gone even when it reports
// EINTR.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// Writes all `size` bytes at `at`, through short writes and interruptions.
// 0, or the errno value of the failure (ENOSPC when a write took nothing);
// `written` says how many bytes went into the file either way.
int WriteAll(int fd, const uint8_t* bytes, size_t size, int64_t at, size_t& written);

// Reads at `at` into the `size` bytes of the buffer, through short reads and
// interruptions, until at least `wanted` bytes are in (what the file is
// known to hold from there; asking for more gets what it has grown by), the
// buffer is full or the file ends. 0, or the errno value of the failure;
// `got` says how many bytes came either way.
int ReadAtLeast(int fd, uint8_t* bytes, size_t size, size_t wanted, int64_t at, size_t& got);

}  // namespace vantor
