// DOS file services on a POSIX host: byte-wise access through a cache of one
// piece of the file, the DOS date and time stamp, and the fault injector the
// reliability tests use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "platform/dos.h"
#include "platform/dos_errors.h"
#include "platform/dos_names.h"

namespace vantor {

namespace {

constexpr int kServiceSlots = static_cast<int>(DosService::kCount);
// Offsets from here on cannot be reached with 32-bit signed positions.
constexpr int64_t kAddressLimit = int64_t{1} << 31;

uint32_t callCounts[kServiceSlots] = {};
FaultPlan faultPlans[kServiceSlots] = {};
uint32_t systemCalls = 0;
uint32_t directoryCalls = 0;

// The last name TryOpen found usable, so that the open that follows it
// within the same look-up need not resolve the name again.
struct Probe {
  bool valid = false;
  std::string name;      // the DOS name asked for
  std::string resolved;  // the host path it resolved to
  dev_t device = 0;
  ino_t inode = 0;
};
Probe lastProbe;

// The last stamps GetFileTime gave, with the exact times behind them, so that
// a later open of the same file can set the exact time again.
struct SeenTime {
  bool used = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t stamp = 0;
  timespec time = {};
};
SeenTime seenTimes[8];
int nextSeenTime = 0;

// Counts a call of the service. Returns the error number of a fault armed for
// exactly this call (and disarms it), or 0.
int CountCall(DosService service) {
  const int slot = static_cast<int>(service);
  ++callCounts[slot];
  FaultPlan& plan = faultPlans[slot];
  if (plan.failAt == 0 || callCounts[slot] != plan.failAt) return 0;
  const int error = plan.error;
  plan = FaultPlan{};
  return error;
}

uint16_t LocationOf(const DosFile& f) { return static_cast<uint16_t>(f.position & 0xFFFF); }

bool InPiece(const DosFile& f, int64_t at) {
  return f.cacheStart >= 0 && at >= f.cacheStart && at < f.cacheStart + DosFile::kBufferSize;
}

void StartPiece(DosFile& f, int64_t at) {
  f.cacheStart = at;
  f.cacheLength = 0;
  f.cacheReachesEnd = false;
}

// Clears the O_NONBLOCK of the open before the first transfer. 0 or an errno value.
int MakeBlocking(DosFile& f) {
  if (!f.nonBlocking) return 0;
  if (fcntl(f.fd, F_SETFL, 0) != 0) return errno;
  f.nonBlocking = false;
  return 0;
}

// Reads the rest of the piece after its known bytes. 0 or a DOS error number.
int FillPiece(DosFile& f) {
  if (int error = MakeBlocking(f)) return DosErrorOf(error, HostAccess::Read);
  while (f.cacheLength < DosFile::kBufferSize) {
    const int64_t at = f.cacheStart + f.cacheLength;
    if (at >= f.size) break;  // nothing more to read
    ++systemCalls;
    const ssize_t n = pread(f.fd, f.cache + f.cacheLength,
                            static_cast<size_t>(DosFile::kBufferSize - f.cacheLength), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DosErrorOf(errno, HostAccess::Read);
    if (n == 0) break;
    f.cacheLength += static_cast<int32_t>(n);
  }
  if (f.cacheLength < DosFile::kBufferSize) f.cacheReachesEnd = true;
  return 0;
}

// Sends the pending writes with one pwrite. 0 or a DOS error number; on a
// failure the pending bytes are given up.
int SendPendingWrites(DosFile& f) {
  if (f.writeLength == 0) return 0;
  int error = MakeBlocking(f);
  if (error != 0) {
    f.writeLength = 0;
    return DosErrorOf(error, HostAccess::Write);
  }
  const uint8_t* from = f.cache + (f.writeStart - f.cacheStart);
  int64_t at = f.writeStart;
  int64_t left = f.writeLength;
  while (left > 0) {
    ++systemCalls;
    const ssize_t n = pwrite(f.fd, from, static_cast<size_t>(left), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      f.writeLength = 0;
      return n == 0 ? kErrorDiskFull : DosErrorOf(errno, HostAccess::Write);
    }
    from += n;
    at += n;
    left -= n;
  }
  f.writeLength = 0;
  f.openedTimeCurrent = false;  // the write changed the modification time
  return 0;
}

// Closes the descriptor after sending what is pending; the requested stamp is
// applied only when every write went through. 0 or a DOS error number.
int Release(DosFile& f, bool applyStamp) {
  if (f.fd < 0) return 0;
  int error = SendPendingWrites(f);
  if (applyStamp && error == 0 && f.stampPending) {
    const timespec times[2] = {{0, UTIME_OMIT}, f.pendingTime};
    ++systemCalls;
    futimens(f.fd, times);  // a failed set goes unnoticed
  }
  ++systemCalls;
  if (close(f.fd) != 0 && error == 0 && errno != EINTR) error = DosErrorOf(errno, HostAccess::Close);
  f.fd = -1;
  f.stampPending = false;
  f.cacheStart = -1;
  f.cacheLength = 0;
  return error;
}

// Ends the run with a failed file operation. Pending writes go into the file
// first and the file is closed, without the stamp asked for.
[[noreturn]] void Fail(DosFile& f, int error, DosService service) {
  const uint16_t location = service == DosService::OpenTargetFile ? 0 : LocationOf(f);
  Release(f, false);
  RuntimeError(error, service, location);
}

// Resolves `name` to a regular file with the owner's write bit (the DOS
// read-only attribute is its absence; root included). 0 or a DOS error number.
int Resolve(const FileName& name, std::string& resolved, struct stat& status) {
  const std::string hostPath = HostPathOf(name.View());
  if (int error = ResolveHostPath(hostPath, resolved, status, directoryCalls)) return error;
  if (!S_ISREG(status.st_mode) || (status.st_mode & S_IWUSR) == 0) return kErrorAccessDenied;
  return 0;
}

// Opens the resolved host path into f (which holds nothing) and makes sure
// it is still the regular, writable file `before` describes. 0 or a DOS
// error number.
int OpenResolved(DosFile& f, const std::string& resolved, const struct stat& before) {
  int fd;
  do {
    ++systemCalls;
    fd = open(resolved.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosErrorOf(errno, HostAccess::Open);
  struct stat now = {};
  ++systemCalls;
  int error = 0;
  if (fstat(fd, &now) != 0) {
    error = DosErrorOf(errno, HostAccess::Open);
  } else if (!S_ISREG(now.st_mode) || now.st_dev != before.st_dev || now.st_ino != before.st_ino ||
             (now.st_mode & S_IWUSR) == 0) {
    error = kErrorAccessDenied;  // replaced between the look-up and the open
  }
  if (error != 0) {
    ++systemCalls;
    close(fd);
    return error;
  }
  f.fd = fd;
  f.nonBlocking = true;
  f.size = now.st_size;
  f.device = now.st_dev;
  f.inode = now.st_ino;
  f.openedTime = now.st_mtim;
  f.openedTimeCurrent = true;
  return 0;
}

// Opens `name` into f (which holds nothing). 0 or a DOS error number.
int OpenFile(DosFile& f, const FileName& name) {
  if (lastProbe.valid && lastProbe.name == name.View()) {
    // The look-up that found the file a moment ago resolved and checked the
    // name; the fstat after the open makes sure it is still that file.
    const Probe probe = lastProbe;
    lastProbe.valid = false;
    struct stat before = {};
    before.st_dev = probe.device;
    before.st_ino = probe.inode;
    if (OpenResolved(f, probe.resolved, before) == 0) return 0;
    // Something changed since the look-up: resolve the name afresh.
  }
  std::string resolved;
  struct stat before = {};
  if (int error = Resolve(name, resolved, before)) return error;
  return OpenResolved(f, resolved, before);
}

// Closes what f still holds and puts it into its unopened state.
void Reset(DosFile& f) {
  Release(f, true);
  f.position = 0;
  f.size = 0;
  f.cacheStart = -1;
  f.cacheLength = 0;
  f.cacheReachesEnd = false;
  f.writeStart = 0;
  f.writeLength = 0;
  f.nonBlocking = false;
  f.openedTime = {};
  f.openedTimeCurrent = false;
  f.seenStamp = 0;
  f.seenTime = {};
  f.stampPending = false;
  f.pendingTime = {};
  f.device = 0;
  f.inode = 0;
  f.probed = false;
}

// The DOS stamp of a host time in local time; 0 outside 1980..2107.
uint32_t PackStamp(time_t seconds) {
  tzset();
  tm local = {};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return 0;
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | second / 2);
  return date << 16 | time;
}

// The host time of a DOS stamp read as local time. False for a stamp whose
// fields are out of range.
bool UnpackStamp(uint32_t stamp, time_t& seconds) {
  const uint32_t date = stamp >> 16;
  const uint32_t time = stamp & 0xFFFF;
  tm local = {};
  local.tm_year = static_cast<int>(date >> 9) + 80;
  local.tm_mon = static_cast<int>(date >> 5 & 15) - 1;
  local.tm_mday = static_cast<int>(date & 31);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>(time >> 5 & 63);
  local.tm_sec = static_cast<int>(time & 31) * 2;
  local.tm_isdst = -1;
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 58)
    return false;
  seconds = mktime(&local);
  return seconds != static_cast<time_t>(-1);
}

void RememberSeenTime(const DosFile& f) {
  SeenTime* slot = nullptr;
  for (SeenTime& entry : seenTimes)
    if (entry.used && entry.device == f.device && entry.inode == f.inode) slot = &entry;
  if (slot == nullptr) {
    slot = &seenTimes[nextSeenTime];
    nextSeenTime = (nextSeenTime + 1) % static_cast<int>(std::size(seenTimes));
  }
  *slot = SeenTime{true, f.device, f.inode, f.seenStamp, f.seenTime};
}

}  // namespace

void OpenTargetFile(DosFile& f, const FileName& name) {
  const int injected = CountCall(DosService::OpenTargetFile);
  Reset(f);
  if (injected != 0) {
    lastProbe.valid = false;
    RuntimeError(injected, DosService::OpenTargetFile, 0);
  }
  if (int error = OpenFile(f, name)) RuntimeError(error, DosService::OpenTargetFile, 0);
}

bool TryOpen(DosFile& f, const FileName& name) {
  const int injected = CountCall(DosService::TryOpen);
  Reset(f);
  lastProbe.valid = false;
  if (injected != 0) return false;
  std::string resolved;
  struct stat status = {};
  if (Resolve(name, resolved, status) != 0) return false;
  // The open asks for reading and writing: a read-only file system, an ACL
  // or an immutable file refuse it here too.
  ++systemCalls;
  if (access(resolved.c_str(), R_OK | W_OK) != 0) return false;
  f.probed = true;
  f.size = status.st_size;
  f.device = status.st_dev;
  f.inode = status.st_ino;
  lastProbe = Probe{true, std::string(name.View()), resolved, status.st_dev, status.st_ino};
  return true;
}

void SeekFile(DosFile& f, int32_t position) {
  if (int injected = CountCall(DosService::SeekFile)) Fail(f, injected, DosService::SeekFile);
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::SeekFile);
  f.position = static_cast<uint32_t>(position);
}

uint8_t ReadByte(DosFile& f) {
  if (int injected = CountCall(DosService::ReadByte)) Fail(f, injected, DosService::ReadByte);
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::ReadByte);
  const int64_t at = f.position;
  if (at >= kAddressLimit || at >= f.size) Fail(f, kErrorReadPastEnd, DosService::ReadByte);
  if (!InPiece(f, at)) {
    if (int error = SendPendingWrites(f)) Fail(f, error, DosService::ReadByte);
    StartPiece(f, at);
  }
  if (at >= f.cacheStart + f.cacheLength && !f.cacheReachesEnd)
    if (int error = FillPiece(f)) Fail(f, error, DosService::ReadByte);
  // Still not there: the file has become shorter than it was.
  if (at >= f.cacheStart + f.cacheLength) Fail(f, kErrorReadPastEnd, DosService::ReadByte);
  ++f.position;
  return f.cache[at - f.cacheStart];
}

void WriteByte(DosFile& f, uint8_t value) {
  if (int injected = CountCall(DosService::WriteByte)) Fail(f, injected, DosService::WriteByte);
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::WriteByte);
  const int64_t at = f.position;
  if (at >= kAddressLimit) Fail(f, kErrorDiskFull, DosService::WriteByte);
  if (!InPiece(f, at)) {
    if (int error = SendPendingWrites(f)) Fail(f, error, DosService::WriteByte);
    StartPiece(f, at);
  }
  int64_t known = f.cacheStart + f.cacheLength;
  if (at > known) {
    // A gap between the known bytes and this one: learn what the file holds
    // there, so that the pending span can cover it; past the end it is zeros.
    if (!f.cacheReachesEnd) {
      if (int error = FillPiece(f)) Fail(f, error, DosService::WriteByte);
      known = f.cacheStart + f.cacheLength;
    }
    if (at > known) {
      std::memset(f.cache + (known - f.cacheStart), 0, static_cast<size_t>(at - known));
      f.cacheLength = static_cast<int32_t>(at - f.cacheStart);
    }
  }
  f.cache[at - f.cacheStart] = value;
  if (at == f.cacheStart + f.cacheLength) ++f.cacheLength;
  if (f.writeLength == 0) {
    f.writeStart = at;
    f.writeLength = 1;
  } else {
    const int64_t first = at < f.writeStart ? at : f.writeStart;
    const int64_t end = at + 1 > f.writeStart + f.writeLength ? at + 1 : f.writeStart + f.writeLength;
    f.writeStart = first;
    f.writeLength = static_cast<int32_t>(end - first);
  }
  if (at + 1 > f.size) f.size = at + 1;
  ++f.position;
}

int32_t FileSizeOf(DosFile& f) {
  if (int injected = CountCall(DosService::FileSizeOf)) Fail(f, injected, DosService::FileSizeOf);
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::FileSizeOf);
  if (f.size >= kAddressLimit) Fail(f, kErrorReadPastEnd, DosService::FileSizeOf);
  return static_cast<int32_t>(f.size);
}

int32_t FilePosition(DosFile& f) {
  if (int injected = CountCall(DosService::FilePosition)) Fail(f, injected, DosService::FilePosition);
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::FilePosition);
  return static_cast<int32_t>(f.position);
}

bool AtEndOfFile(DosFile& f) {
  if (int injected = CountCall(DosService::AtEndOfFile)) Fail(f, injected, DosService::AtEndOfFile);
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::AtEndOfFile);
  return static_cast<int64_t>(f.position) >= f.size;
}

void CloseFile(DosFile& f) {
  if (int injected = CountCall(DosService::CloseFile)) Fail(f, injected, DosService::CloseFile);
  if (f.fd < 0 && f.probed) {
    f.probed = false;
    return;
  }
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::CloseFile);
  const uint16_t location = LocationOf(f);
  if (int error = Release(f, true)) RuntimeError(error, DosService::CloseFile, location);
}

uint32_t GetFileTime(DosFile& f) {
  if (CountCall(DosService::GetFileTime) != 0 || f.fd < 0) return 0;
  timespec modified = f.openedTime;
  if (!f.openedTimeCurrent) {
    struct stat now = {};
    ++systemCalls;
    if (fstat(f.fd, &now) != 0) return 0;
    modified = now.st_mtim;
  }
  const uint32_t stamp = PackStamp(modified.tv_sec);
  if (stamp == 0) return 0;
  f.seenStamp = stamp;
  f.seenTime = modified;
  RememberSeenTime(f);
  return stamp;
}

void SetFileTime(DosFile& f, uint32_t stamp) {
  if (CountCall(DosService::SetFileTime) != 0 || f.fd < 0) return;
  if (f.seenStamp != 0 && stamp == f.seenStamp) {
    f.pendingTime = f.seenTime;
    f.stampPending = true;
    return;
  }
  for (const SeenTime& entry : seenTimes)
    if (entry.used && entry.device == f.device && entry.inode == f.inode && entry.stamp == stamp) {
      f.pendingTime = entry.time;
      f.stampPending = true;
      return;
    }
  time_t seconds = 0;
  if (!UnpackStamp(stamp, seconds)) return;
  f.pendingTime = timespec{seconds, 0};
  f.stampPending = true;
}

FileIdentity IdentityOf(const DosFile& f) {
  if (f.fd < 0 && !f.probed) return FileIdentity{};
  return FileIdentity{f.device, f.inode, f.size};
}

void ArmFault(const FaultPlan& plan) {
  const int slot = static_cast<int>(plan.service);
  if (slot < 1 || slot >= kServiceSlots) return;
  faultPlans[slot] = plan;
  for (uint32_t& count : callCounts) count = 0;
}

void DisarmFaults() {
  for (FaultPlan& plan : faultPlans) plan = FaultPlan{};
  for (uint32_t& count : callCounts) count = 0;
}

uint32_t CallCount(DosService service) {
  const int slot = static_cast<int>(service);
  return slot >= 1 && slot < kServiceSlots ? callCounts[slot] : 0;
}

void ResetCallCounts() {
  for (uint32_t& count : callCounts) count = 0;
  systemCalls = 0;
  directoryCalls = 0;
}

uint32_t SystemCallCount() { return systemCalls; }
uint32_t DirectoryCallCount() { return directoryCalls; }

}  // namespace vantor
