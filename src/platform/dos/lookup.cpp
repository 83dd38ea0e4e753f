// Opening the target by its DOS name, the look-up that keeps its open for
// the open that follows, and the files the names of this run resolved to.
#include "platform/dos/lookup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <iterator>
#include <string>

#include "platform/dos/errors.h"
#include "platform/dos/names.h"
#include "platform/dos/host_calls.h"
#include "platform/dos/locks.h"
#include "platform/dos/runtime_error.h"
#include "platform/pc/ascii.h"

namespace vantor {

namespace {

// The last name a look-up opened, and its open.
struct LookUp {
  bool valid = false;
  bool hostPath = false;  // `name` is a Linux path, not a DOS name
  FileAccess access = FileAccess::ReadWrite;
  std::string name;       // the name asked for
  OpenedTarget opened;
};
LookUp lastLookUp;

// A few paths remembered under a key for the rest of the run, the oldest
// given up for a new one when all places are taken.
struct RecentPaths {
  struct Entry {
    bool used = false;
    std::string key;
    std::string path;
  };
  Entry entries[8];
  int next = 0;

  Entry* Find(std::string_view key) {
    for (Entry& entry : entries)
      if (entry.used && entry.key == key) return &entry;
    return nullptr;
  }
  void Remember(std::string_view key, std::string path) {
    Entry* slot = Find(key);
    if (slot == nullptr) {
      slot = &entries[next];
      next = (next + 1) % static_cast<int>(std::size(entries));
    }
    *slot = Entry{true, std::string(key), std::move(path)};
  }
  void Clear() { *this = RecentPaths{}; }
};

// The names a look-up made of a Linux directory and a DOS name (the
// directory in DOS form, "\" and the name, as the screens show it), with the
// host path each stands for: such a name may be longer than a DOS name can
// be, or its directory hold characters DOS names change, so it is opened by
// this path and never by its DOS form.
RecentPaths aliases;

// The host path a DOS name stands for: the one it was made of, else what
// the name rules give.
std::string HostPathFor(const FileName& name) {
  if (const RecentPaths::Entry* alias = aliases.Find(name.View())) return alias->path;
  return HostPathOf(name.View());
}

// The host paths names have opened in this run, under the name's host path
// with its letters in one case, as DOS tells names apart.
RecentPaths resolutions;

std::string KeyOf(std::string_view hostPath) {
  std::string key(hostPath);
  for (char& c : key) c = AsciiLower(c);
  return key;
}

// The path `hostPath` names: the one it opened before in this run while it
// is there, else what the name rules find now. 0 or a DOS error number.
int Resolve(const std::string& hostPath, const std::string& key, std::string& path, struct stat& status) {
  if (RecentPaths::Entry* r = resolutions.Find(key)) {
    const HostCallTable& host = HostCalls();
    if (RetryInterrupted([&] { return host.stat(r->path.c_str(), &status); }) == 0) {
      path = r->path;
      return 0;
    }
    if (errno != ENOENT && errno != ENOTDIR) return DosErrorOf(errno, HostAccess::Open);
    *r = RecentPaths::Entry{};  // gone: the rules decide again
  }
  return ResolveHostPath(hostPath, path, status);
}

// A regular file, with its owner's write bit for reading and writing: what
// DOS would open (the bit missing is its read-only attribute).
bool Openable(const struct stat& status, FileAccess access) {
  return S_ISREG(status.st_mode) && (access != FileAccess::ReadWrite || (status.st_mode & S_IWUSR) != 0);
}

// What an open for reading and writing meets in a file that may only be read.
bool RefusesWriting(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY; }

// Opens the host path with these flags and O_NONBLOCK (see OpenTarget),
// waiting for a lease another program holds on it. The descriptor, or -1
// with errno set.
int OpenWaitingForLease(const std::string& path, int flags) {
  const HostCallTable& host = HostCalls();
  int fd = -1;
  const int error = WaitWhileBusy(path, [&] {
    fd = RetryInterrupted([&] { return host.open(path.c_str(), flags | O_NONBLOCK); });
    return fd >= 0 ? 0 : errno;
  });
  errno = error;
  return fd;
}

// Opens the host path, a file found Openable a moment ago, and checks with
// its fstat that it still is. 0 or a DOS error number.
int OpenPath(const std::string& path, FileAccess access, OpenedTarget& opened, const struct stat& found) {
  const HostCallTable& host = HostCalls();
  const int readOnlyFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
  const int readWriteFlags = O_RDWR | O_NOCTTY | O_CLOEXEC;
  bool readOnly = access == FileAccess::ReadOnly ||
                  (access == FileAccess::ReadWriteElseRead && (found.st_mode & S_IWUSR) == 0);
  int fd = OpenWaitingForLease(path, readOnly ? readOnlyFlags : readWriteFlags);
  if (fd < 0 && !readOnly && access == FileAccess::ReadWriteElseRead && RefusesWriting(errno)) {
    readOnly = true;
    fd = OpenWaitingForLease(path, readOnlyFlags);
  }
  if (fd < 0) return DosErrorOf(errno, HostAccess::Open);
  struct stat now = {};
  int error = 0;
  if (RetryInterrupted([&] { return host.fstat(fd, &now); }) != 0) error = DosErrorOf(errno, HostAccess::Open);
  else if (!Openable(now, access)) error = kErrorAccessDenied;  // swapped between the stat and the open
  if (error != 0) {
    host.close(fd);
    return error;
  }
  opened = OpenedTarget{fd, readOnly, now, path};
  return 0;
}

// The errors of a look-up that are the process's, not the file's.
bool OwnLimit(int error) { return error == 4 || error == 8; }

bool TakeRemembered(bool hostPath, std::string_view name, FileAccess access, OpenedTarget& opened) {
  if (!lastLookUp.valid || lastLookUp.hostPath != hostPath || lastLookUp.access != access ||
      lastLookUp.name != name) {
    ForgetLookUp();
    return false;
  }
  opened = lastLookUp.opened;
  lastLookUp = LookUp{};
  return true;
}

}  // namespace

int OpenTarget(const FileName& name, OpenedTarget& opened, FileAccess access) {
  const std::string hostPath = HostPathFor(name);
  const std::string key = KeyOf(hostPath);
  std::string path;
  struct stat status = {};
  if (int error = Resolve(hostPath, key, path, status)) return error;
  if (!Openable(status, access)) return kErrorAccessDenied;
  if (int error = OpenPath(path, access, opened, status)) return error;
  resolutions.Remember(key, path);
  return 0;
}

int OpenHostTarget(const char* path, OpenedTarget& opened, FileAccess access) {
  if (path == nullptr || *path == '\0') return kErrorFileNotFound;
  struct stat status = {};
  const HostCallTable& host = HostCalls();
  if (RetryInterrupted([&] { return host.stat(path, &status); }) != 0) return DosErrorOf(errno, HostAccess::Open);
  if (!Openable(status, access)) return kErrorAccessDenied;
  return OpenPath(path, access, opened, status);
}

int ResolvedPathOf(const FileName& name, std::string& path) {
  const std::string hostPath = HostPathFor(name);
  struct stat status = {};
  return Resolve(hostPath, KeyOf(hostPath), path, status);
}

bool LookUpTarget(const FileName& name, OpenedTarget& opened, FileAccess access) {
  ForgetLookUp();
  if (const int error = OpenTarget(name, opened, access)) {
    if (OwnLimit(error)) RuntimeError(error, DosService::TryOpen, 0);
    return false;
  }
  lastLookUp = LookUp{true, false, access, std::string(name.View()), opened};
  return true;
}

bool LookUpTargetIn(std::string_view directory, const FileName& name, const FileName& shown, OpenedTarget& opened,
                    FileAccess access) {
  std::string hostPath(directory);
  if (!hostPath.empty() && hostPath.back() != '/') hostPath += '/';
  hostPath += HostTailOf(name.View());
  aliases.Remember(shown.View(), std::move(hostPath));
  return LookUpTarget(shown, opened, access);
}

bool LookUpHostTarget(const char* path, OpenedTarget& opened, FileAccess access) {
  ForgetLookUp();
  if (const int error = OpenHostTarget(path, opened, access)) {
    if (OwnLimit(error)) RuntimeError(error, DosService::TryOpen, 0);
    return false;
  }
  lastLookUp = LookUp{true, true, access, std::string(path), opened};
  return true;
}

bool TakeLookUp(const FileName& name, OpenedTarget& opened, FileAccess access) {
  return TakeRemembered(false, name.View(), access, opened);
}

bool TakeHostLookUp(const char* path, OpenedTarget& opened, FileAccess access) {
  return TakeRemembered(true, path, access, opened);
}

void ForgetLookUp() {
  // An interrupted close has closed the descriptor all the same.
  if (lastLookUp.valid) HostCalls().close(lastLookUp.opened.fd);
  lastLookUp = LookUp{};
}

void ForgetResolutions() {
  resolutions.Clear();
  aliases.Clear();
}

}  // namespace vantor
