// Look-ups of the target: the test DOS makes by opening the file, answered
// from the resolution's own stat and one access call, without taking a
// descriptor; what it found is kept for the open that follows.
#include "platform/dos_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/host_calls.h"

namespace vantor {

namespace {

// The last name LookUpTarget found usable and the file it resolved to.
struct LookUp {
  bool valid = false;
  std::string name;  // the DOS name asked for
  FoundFile found;
};
LookUp lastLookUp;

}  // namespace

int ResolveTarget(const FileName& name, FoundFile& found, int64_t* size) {
  struct stat status = {};
  if (int error = ResolveHostPath(HostPathOf(name.View()), found.path, status)) return error;
  if (!S_ISREG(status.st_mode) || (status.st_mode & S_IWUSR) == 0) return kErrorAccessDenied;
  found.device = status.st_dev;
  found.inode = status.st_ino;
  if (size != nullptr) *size = status.st_size;
  return 0;
}

bool TakeLookUp(const FileName& name, FoundFile& found) {
  const bool same = lastLookUp.valid && lastLookUp.name == name.View();
  if (same) found = lastLookUp.found;
  ForgetLookUp();
  return same;
}

void ForgetLookUp() { lastLookUp = LookUp{}; }

bool LookUpTarget(const FileName& name, FoundFile& found, int64_t& size) {
  ForgetLookUp();
  if (ResolveTarget(name, found, &size) != 0) return false;
  // The open asks for reading and writing: a read-only file system, an ACL
  // or an immutable file refuse it here too.
  const HostCallTable& host = HostCalls();
  if (RetryInterrupted([&] { return host.access(found.path.c_str(), R_OK | W_OK); }) != 0) return false;
  lastLookUp = LookUp{true, std::string(name.View()), found};
  return true;
}

}  // namespace vantor
