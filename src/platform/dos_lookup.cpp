// Look-ups of the target: the test DOS makes by opening the file, answered
// from the resolution's own stat and one access call, without taking a
// descriptor; what it found is kept for the open that follows.
#include "platform/dos_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_errors.h"
#include "platform/dos_names.h"
#include "platform/host_calls.h"

namespace vantor {

namespace {

// The last name a look-up found usable and the file it resolved to.
struct LookUp {
  bool valid = false;
  bool hostPath = false;  // `name` is a Linux path, not a DOS name
  std::string name;       // the name asked for
  FoundFile found;
};
LookUp lastLookUp;

// The regular file `status` describes, as found for this access: 0, or 5
// for anything else and, for reading and writing, a file without the
// owner's write bit.
int TakeFound(const struct stat& status, FileAccess access, FoundFile& found, int64_t* size) {
  if (!S_ISREG(status.st_mode)) return kErrorAccessDenied;
  if (access == FileAccess::ReadWrite && (status.st_mode & S_IWUSR) == 0) return kErrorAccessDenied;
  found.device = status.st_dev;
  found.inode = status.st_ino;
  if (size != nullptr) *size = status.st_size;
  return 0;
}

// Whether the open would be allowed: a read-only file system, an ACL or an
// immutable file refuse a write here too.
bool AccessAllowed(const FoundFile& found, FileAccess access) {
  const int mode = access == FileAccess::ReadWrite ? R_OK | W_OK : R_OK;
  const HostCallTable& host = HostCalls();
  return RetryInterrupted([&] { return host.access(found.path.c_str(), mode); }) == 0;
}

bool TakeRemembered(bool hostPath, std::string_view name, FoundFile& found) {
  const bool same = lastLookUp.valid && lastLookUp.hostPath == hostPath && lastLookUp.name == name;
  if (same) found = lastLookUp.found;
  ForgetLookUp();
  return same;
}

}  // namespace

int ResolveTarget(const FileName& name, FoundFile& found, int64_t* size, FileAccess access) {
  struct stat status = {};
  if (int error = ResolveHostPath(HostPathOf(name.View()), found.path, status)) return error;
  return TakeFound(status, access, found, size);
}

int ResolveHostFile(const char* path, FoundFile& found, int64_t* size, FileAccess access) {
  if (path == nullptr || *path == '\0') return kErrorFileNotFound;
  struct stat status = {};
  const HostCallTable& host = HostCalls();
  if (RetryInterrupted([&] { return host.stat(path, &status); }) != 0)
    return DosErrorOf(errno, HostAccess::Open);
  found.path = path;
  return TakeFound(status, access, found, size);
}

bool TakeLookUp(const FileName& name, FoundFile& found) { return TakeRemembered(false, name.View(), found); }

bool TakeHostLookUp(const char* path, FoundFile& found) { return TakeRemembered(true, path, found); }

void ForgetLookUp() { lastLookUp = LookUp{}; }

bool LookUpTarget(const FileName& name, FoundFile& found, int64_t& size, FileAccess access) {
  ForgetLookUp();
  if (ResolveTarget(name, found, &size, access) != 0 || !AccessAllowed(found, access)) return false;
  lastLookUp = LookUp{true, false, std::string(name.View()), found};
  return true;
}

bool LookUpHostFile(const char* path, FoundFile& found, int64_t& size, FileAccess access) {
  ForgetLookUp();
  if (ResolveHostFile(path, found, &size, access) != 0 || !AccessAllowed(found, access)) return false;
  lastLookUp = LookUp{true, true, std::string(path), found};
  return true;
}

}  // namespace vantor
