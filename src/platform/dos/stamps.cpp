// Stamps: a host time packed into the DOS date and time in local time, and
// back. A stamp holds two-second steps of the years 1980 to 2107, the host
// time nanoseconds and any year, so the exact time behind each stamp given
// out is kept: setting that stamp again gives the file back its time to the
// nanosecond, also through a later open of it, and also when the file now
// in its place is another one (a copy saved over it that holds what was
// read). A time outside those years is given out as the nearest stamp.
#include "platform/dos/stamps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iterator>

#include "platform/dos/host_calls.h"

namespace vantor {

namespace {

// The last stamps GetFileTime gave, with the exact times behind them; the
// order tells which came last.
struct SeenTime {
  bool used = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t stamp = 0;
  timespec time = {};
  uint64_t order = 0;
};
SeenTime seenTimes[8];
int nextSeenTime = 0;
uint64_t seenCount = 0;

constexpr uint32_t kFirstStamp = 0x00210000;  // 1980-01-01 00:00:00
constexpr uint32_t kLastStamp = 0xFF9FBF7D;   // 2107-12-31 23:59:58

// The DOS stamp of a host time in local time, the first or the last there
// is for a time before 1980 or after 2107.
uint32_t PackStamp(time_t seconds) {
  tzset();
  tm local = {};
  if (localtime_r(&seconds, &local) == nullptr) return seconds < 0 ? kFirstStamp : kLastStamp;
  const int year = local.tm_year + 1900;
  if (year < 1980) return kFirstStamp;
  if (year > 2107) return kLastStamp;
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | second / 2);
  return date << 16 | time;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The host time of a DOS stamp read as local time. False for a stamp whose
// fields are out of range, a day the month does not have (30 February)
// included.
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
  if (local.tm_mday > DaysInMonth(local.tm_year + 1900, local.tm_mon + 1)) return false;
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
  *slot = SeenTime{true, f.device, f.inode, f.seenStamp, f.seenTime, ++seenCount};
}

// The exact time behind a stamp given for this file, in this open or an
// earlier one; else behind the same stamp given last for any file, as for
// the file read before that another now stands in for.
bool SeenTimeOf(const DosFile& f, uint32_t stamp, timespec& time) {
  if (f.seenStamp != 0 && stamp == f.seenStamp) {
    time = f.seenTime;
    return true;
  }
  const SeenTime* found = nullptr;
  for (const SeenTime& entry : seenTimes) {
    if (!entry.used || entry.stamp != stamp) continue;
    if (entry.device == f.device && entry.inode == f.inode) {
      found = &entry;
      break;
    }
    if (found == nullptr || entry.order > found->order) found = &entry;
  }
  if (found == nullptr) return false;
  time = found->time;
  return true;
}

}  // namespace

uint32_t GetFileTime(DosFile& f) {
  if (f.fd < 0) return 0;
  timespec modified = f.openedTime;
  if (!f.openedTimeCurrent) {
    struct stat now = {};
    const HostCallTable& host = HostCalls();
    if (RetryInterrupted([&] { return host.fstat(f.fd, &now); }) != 0) return 0;
    modified = now.st_mtim;
  }
  const uint32_t stamp = PackStamp(modified.tv_sec);
  f.seenStamp = stamp;
  f.seenTime = modified;
  RememberSeenTime(f);
  return stamp;
}

void SetFileTime(DosFile& f, uint32_t stamp) {
  if (f.fd < 0) return;
  timespec time = {};
  if (!SeenTimeOf(f, stamp, time)) {
    time_t seconds = 0;
    if (!UnpackStamp(stamp, seconds)) return;
    time = timespec{seconds, 0};
  }
  f.pendingTime = time;
  f.stampPending = true;
}

void ApplyPendingStamp(DosFile& f) {
  if (!f.stampPending) return;
  const timespec times[2] = {{0, UTIME_OMIT}, f.pendingTime};
  const HostCallTable& host = HostCalls();
  // Not a failure of the write, which is in the file: the run says it.
  if (RetryInterrupted([&] { return host.futimens(f.fd, times); }) != 0) f.stampFailed = true;
}

bool StampKeepable(DosFile& f) {
  if (f.fd < 0 || f.owner == static_cast<uint32_t>(geteuid())) return true;
  const HostCallTable& host = HostCalls();
  timespec now = f.openedTime;
  if (!f.openedTimeCurrent) {
    struct stat status = {};
    if (RetryInterrupted([&] { return host.fstat(f.fd, &status); }) != 0) return true;  // the write will say
    now = status.st_mtim;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, now};
  if (RetryInterrupted([&] { return host.futimens(f.fd, times); }) == 0) return true;
  return errno != EPERM && errno != EACCES;
}

void ForgetSeenTimes() {
  for (SeenTime& entry : seenTimes) entry = SeenTime{};
  nextSeenTime = 0;
  seenCount = 0;
}

}  // namespace vantor
