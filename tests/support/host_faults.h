// A watch on the host's system calls, for tests, the benchmark and the
// fuzzers: a layer put into the host's call table (platform/dos/host_calls.h)
// above the file host in use (the POSIX calls, or MemoryFiles). It counts
// and logs every call and fails the calls a fault plan names, as the host
// itself would fail them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dos/host_calls.h"

namespace vantor::testing {

// The calls as the watch tells them apart: an open or close of a directory
// is not one of a file.
enum class HostCall : uint8_t {
  Open,
  Close,
  Pread,
  Pwrite,
  Fstat,
  Stat,
  Futimens,
  Fcntl,
  Lock,
  Fdatasync,
  OpenDirectory,
  ReadDirectory,
  CloseDirectory,
  Any,  // in a fault plan: calls of every kind
};
const char* HostCallName(HostCall call);

// One call as it was made and what it gave.
struct HostCallRecord {
  HostCall call;
  int fd = -1;          // the descriptor it was made on (an open: the one it gave)
  int64_t at = 0;       // pread, pwrite: the offset
  size_t size = 0;      // pread, pwrite, getdents64: the bytes asked for
  int64_t result = 0;   // what the call returned
  int error = 0;        // errno when it failed
  bool faulted = false;  // the plan made it fail or fall short
};

// A fault for one call: the call-th call of the kind (from 1, counted since
// the plan was armed) fails with errno `error` without reaching the file
// host (a close still closes the descriptor, as Linux does), or, with
// `error` 0, moves only half of its bytes (at least one: a short read or
// write; a pread halves what there was to read).
struct HostFault {
  uint32_t call = 0;
  int error = 0;
  HostCall kind = HostCall::Any;
};

// Puts the watch over `files`, the host it passes calls on to.
void WatchHostCalls(const HostCallTable& files = PosixHostCalls());
// The file host below the watch.
const HostCallTable& WatchedFiles();

// Arms the faults (replacing any armed before); counts and log start afresh.
// Each of these three puts the watch in place if it is not (over the POSIX
// calls, unless WatchHostCalls said otherwise).
void ArmHostFaults(std::vector<HostFault> faults);
void DisarmHostFaults();
// Counts and log start afresh.
void ResetCallCounts();
// Every call since then, in order (at most the first 4096).
const std::vector<HostCallRecord>& HostCallLog();
uint32_t HostCallCount();
// The calls of one kind.
uint32_t CallsOf(HostCall kind);
// The calls on target files: open, fstat, pread, pwrite, futimens, fcntl,
// lock, fdatasync and close. Not counted here: the stat calls of the name
// look-up.
uint32_t SystemCallCount();
// The directory reads of look-ups without regard to case: open, getdents64
// and close of the directory.
uint32_t DirectoryCallCount();

// Called before every call the watch passes on (with its kind and its
// number, from 1, since the counts started), so that a test can act at
// that moment: change the file as another program would (through
// MemoryFiles or the file system itself, not through the table). Null:
// nothing.
using HostCallHook = std::function<void(HostCall call, uint32_t number)>;
void SetHostCallHook(HostCallHook hook);

}  // namespace vantor::testing
