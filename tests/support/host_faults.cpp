/*
 * Puts counting, logging and planned failure between the users of the host's call table and the
 * file host below. Each wrapper follows one path: Begin counts the call, runs the hook and looks
 * for a fault, then the call is failed or passed to the table in files, and End logs the outcome.
 * The plan, counts, log and hook are plain variables shared by all wrappers, with no lock, so the
 * calls are expected from one thread. ArmHostFaults or ResetCallCounts starts the numbering that
 * faults and hook go by.
 */
#include "host_faults.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace vantor::testing {

namespace {

// Bounds the log only; the counts go on past it.
constexpr size_t kLogLimit = 4096;

// A copy of the table, not a reference, so the one passed to WatchHostCalls need not outlive that
// call.
HostCallTable files = PosixHostCalls();
// Stays armed through ResetCallCounts, so after a reset the same faults strike again at the same
// numbers.
std::vector<HostFault> plan;
std::vector<HostCallRecord> callLog;
uint32_t calls = 0;
// Any is the last kind and has no counter of its own, so its value is the number of real kinds.
uint32_t callsOfKind[static_cast<int>(HostCall::Any)] = {};
uint32_t systemCalls = 0;
uint32_t directoryCalls = 0;
HostCallHook callHook;
bool inHook = false;
// Descriptors of open directories, so that their close counts as theirs.
std::vector<int> directories;

bool IsDirectory(int fd) {
  return std::find(directories.begin(), directories.end(), fd) != directories.end();
}

// Counts a call about to be made and finds the fault planned for it.
const HostFault* Begin(HostCall call) {
  ++calls;
  if (callHook && !inHook) {
    // The hook may change or clear itself, and a call it makes through the
    // table is not hooked again.
    inHook = true;
    // A copy is run because replacing callHook from inside would destroy the function while it is
    // running.
    const HostCallHook hook = callHook;
    hook(call, calls);
    inHook = false;
  }
  const uint32_t ofKind = ++callsOfKind[static_cast<int>(call)];
  switch (call) {
    case HostCall::Open:
    case HostCall::Close:
    case HostCall::Pread:
    case HostCall::Pwrite:
    case HostCall::Fstat:
    case HostCall::Futimens:
    case HostCall::Fcntl:
    case HostCall::Lock:
    case HostCall::Fdatasync:
      ++systemCalls;
      break;
    case HostCall::OpenDirectory:
    case HostCall::ReadDirectory:
    case HostCall::CloseDirectory:
      ++directoryCalls;
      break;
    case HostCall::Stat:
    case HostCall::Any:
      break;
  }
  // A fault for Any goes by the number among all calls, another by the number within its kind: 2
  // with Pread strikes the second pread even if it is the seventh call. The first match wins. The
  // search comes after the hook, so a hook that arms a new plan leaves no pointer into the old
  // one.
  for (const HostFault& fault : plan)
    if (fault.kind == HostCall::Any ? fault.call == calls : fault.kind == call && fault.call == ofKind)
      return &fault;
  return nullptr;
}

template <typename Result>
Result End(HostCallRecord record, const HostFault* fault, Result result) {
  record.result = static_cast<int64_t>(result);
  // Taken before the log grows, as an allocation may change errno; it is put back below for the
  // caller.
  record.error = result < 0 ? errno : 0;
  // Set whenever a fault matched, even where it had no effect, as with an error of 0 on an fstat.
  record.faulted = fault != nullptr;
  if (callLog.size() < kLogLimit) callLog.push_back(record);
  if (result < 0) errno = record.error;
  return result;
}

// Fails the call as the fault says: -1 with errno set.
int Failed(const HostFault& fault) {
  errno = fault.error;
  return -1;
}

// 10 gives 5 and 3 gives 1, but 1 stays 1: a result of 0 would read as the end of the file, not as
// a short transfer.
size_t ShortOf(size_t size) { return size / 2 > 0 ? size / 2 : size; }

int WatchedOpen(const char* path, int flags) {
  // The flag in the open is the only sign of a directory; a close has just the number, so
  // WatchedOpen keeps it for later.
  const bool directory = (flags & O_DIRECTORY) != 0;
  const HostFault* fault = Begin(directory ? HostCall::OpenDirectory : HostCall::Open);
  const int fd = fault && fault->error ? Failed(*fault) : files.open(path, flags);
  if (fd >= 0 && directory) directories.push_back(fd);
  return End({directory ? HostCall::OpenDirectory : HostCall::Open, fd}, fault, fd);
}

int WatchedClose(int fd) {
  const bool directory = IsDirectory(fd);
  // Forgotten whatever the close returns, since the host may give the same number to a file next.
  if (directory) directories.erase(std::find(directories.begin(), directories.end(), fd));
  const HostCall call = directory ? HostCall::CloseDirectory : HostCall::Close;
  const HostFault* fault = Begin(call);
  // Made before the fault is applied, so that a planned failure leaves no descriptor open; only
  // the result is replaced.
  int result = files.close(fd);
  if (fault && fault->error) result = Failed(*fault);
  return End({call, fd}, fault, result);
}

ssize_t WatchedPread(int fd, void* buffer, size_t size, off_t at) {
  const HostFault* fault = Begin(HostCall::Pread);
  ssize_t result;
  if (fault && fault->error) {
    result = Failed(*fault);
  } else {
    // Read in full, then under-reported: if 100 bytes are asked for and 30 are left, the caller is
    // told 15. The buffer holds the other 15 too, past the count.
    result = files.pread(fd, buffer, size, at);
    // Short: only the first half of what there was to read counts as read.
    if (fault && result > 0) result = static_cast<ssize_t>(ShortOf(static_cast<size_t>(result)));
  }
  return End({HostCall::Pread, fd, at, size}, fault, result);
}

ssize_t WatchedPwrite(int fd, const void* buffer, size_t size, off_t at) {
  const HostFault* fault = Begin(HostCall::Pwrite);
  ssize_t result;
  // A write is cut before it is made, since bytes written cannot be taken back: of 512 asked, 256
  // reach the host, while the log keeps 512 as the size.
  if (fault && fault->error) result = Failed(*fault);
  else result = files.pwrite(fd, buffer, fault ? ShortOf(size) : size, at);
  return End({HostCall::Pwrite, fd, at, size}, fault, result);
}

int WatchedFstat(int fd, struct stat* status) {
  const HostFault* fault = Begin(HostCall::Fstat);
  const int result = fault && fault->error ? Failed(*fault) : files.fstat(fd, status);
  return End({HostCall::Fstat, fd}, fault, result);
}

int WatchedStat(const char* path, struct stat* status) {
  const HostFault* fault = Begin(HostCall::Stat);
  const int result = fault && fault->error ? Failed(*fault) : files.stat(path, status);
  // There is no descriptor, so the record keeps -1.
  return End({HostCall::Stat}, fault, result);
}

int WatchedFutimens(int fd, const timespec times[2]) {
  const HostFault* fault = Begin(HostCall::Futimens);
  const int result = fault && fault->error ? Failed(*fault) : files.futimens(fd, times);
  return End({HostCall::Futimens, fd}, fault, result);
}

int WatchedFcntl(int fd, int command, int argument) {
  const HostFault* fault = Begin(HostCall::Fcntl);
  const int result = fault && fault->error ? Failed(*fault) : files.fcntl(fd, command, argument);
  return End({HostCall::Fcntl, fd}, fault, result);
}

ssize_t WatchedGetdents64(int fd, void* buffer, size_t size) {
  const HostFault* fault = Begin(HostCall::ReadDirectory);
  const ssize_t result = fault && fault->error ? Failed(*fault) : files.getdents64(fd, buffer, size);
  return End({HostCall::ReadDirectory, fd, 0, size}, fault, result);
}

int WatchedLock(int fd, int command, struct flock* region) {
  const HostFault* fault = Begin(HostCall::Lock);
  const int result = fault && fault->error ? Failed(*fault) : files.lock(fd, command, region);
  return End({HostCall::Lock, fd}, fault, result);
}

int WatchedFdatasync(int fd) {
  const HostFault* fault = Begin(HostCall::Fdatasync);
  const int result = fault && fault->error ? Failed(*fault) : files.fdatasync(fd);
  return End({HostCall::Fdatasync, fd}, fault, result);
}

// Filled by position, so the order must be that of the table's members. Close and fdatasync have
// the same signature, and swapping them would still compile.
constexpr HostCallTable kWatch = {
    WatchedOpen,       WatchedClose,    WatchedPread, WatchedPwrite, WatchedFstat,    WatchedStat,
    WatchedFutimens,   WatchedFcntl,    WatchedGetdents64, WatchedLock, WatchedFdatasync,
};

}  // namespace

// The names stand in the order of the enumeration, and a new kind needs its name at the same
// place. Any lies past the end and gives "?".
const char* HostCallName(HostCall call) {
  static const char* const kNames[] = {"open",  "close",          "pread",      "pwrite",
                                       "fstat", "stat",           "futimens",   "fcntl",
                                       "lock",  "fdatasync",      "open directory", "getdents64",
                                       "close directory"};
  const auto index = static_cast<size_t>(call);
  return index < std::size(kNames) ? kNames[index] : "?";
}

// The table given must not be the watch itself, or each wrapper would call itself without end.
// Counts, log and plan are left as they were.
void WatchHostCalls(const HostCallTable& below) {
  files = below;
  // Descriptors of the former host mean nothing to the new one.
  directories.clear();
  SetHostCalls(kWatch);
}

const HostCallTable& WatchedFiles() { return files; }

void ArmHostFaults(std::vector<HostFault> faults) {
  plan = std::move(faults);
  ResetCallCounts();
}

void DisarmHostFaults() { ArmHostFaults({}); }

void ResetCallCounts() {
  // One entry is enough to tell whether the watch is in place. If another table has been set
  // since, the watch goes back over files, not over that table.
  if (HostCalls().open != kWatch.open) SetHostCalls(kWatch);
  calls = systemCalls = directoryCalls = 0;
  for (uint32_t& count : callsOfKind) count = 0;
  callLog.clear();
}

// The live log, not a copy: the next reset empties it.
const std::vector<HostCallRecord>& HostCallLog() { return callLog; }
uint32_t HostCallCount() { return calls; }
uint32_t CallsOf(HostCall kind) {
  return kind == HostCall::Any ? calls : callsOfKind[static_cast<int>(kind)];
}
uint32_t SystemCallCount() { return systemCalls; }
// The numbering is not restarted, so a hook set midway is first told the number of the next call.
void SetHostCallHook(HostCallHook hook) { callHook = std::move(hook); }
uint32_t DirectoryCallCount() { return directoryCalls; }

}  // namespace vantor::testing
