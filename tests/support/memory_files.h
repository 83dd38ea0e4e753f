// An in-memory file system behind the DOS services: directories and regular
// files with their permission bits, sizes, and modification and change
// times to the nanosecond, reached through the same table of host calls as
// the real file system (platform/dos/host_calls.h), with Linux's answers and
// errno values. The DOS name rules, the cache piece, the stamps and the
// look-ups all run as they do on disk: only the calls below them differ.
//
// The process is taken to own every file, unless a test gives one another
// owner, and not to be root: a file without its owner's read or write bit
// refuses that access, and only the owner may set a file's times. There
// are no symbolic links, devices or FIFOs; tests of those use the real file
// system.
//
// Record locks of open file descriptions (F_OFD_SETLK) are kept per
// descriptor over the whole file, and another program's locks and read
// leases can be held by the test, which lets them go between two calls
// (host_faults.h's hook). A call that Linux would block in (F_OFD_SETLKW,
// an open without O_NONBLOCK of a leased file) fails with EDEADLK: no one
// could let the other program go meanwhile.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace vantor::testing {

class MemoryFiles {
 public:
  // An empty tree, "/" its current directory, put in place of the real file
  // system (under the call watch, host_faults.h) while the object lives.
  MemoryFiles();
  ~MemoryFiles();
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  // Paths are absolute or relative to the current directory. What cannot be
  // done (a missing parent of a read, a file in the way) throws.
  void MakeDirectories(const std::string& path);
  // Creates the file (and its missing directories) or replaces its bytes;
  // either way it gets the current time.
  void WriteFile(const std::string& path, std::string_view bytes, mode_t permissions = 0644);
  std::string ReadFile(const std::string& path) const;
  bool Exists(const std::string& path) const;
  void Remove(const std::string& path);
  // Moves an entry, replacing what the new name held.
  void Rename(const std::string& from, const std::string& to);
  void SetPermissions(const std::string& path, mode_t permissions);
  void Resize(const std::string& path, size_t size);
  void SetModified(const std::string& path, timespec time);
  // Moves the modification and change times back by `seconds`, as if the
  // entry had last changed that long ago (no call can set a change time).
  void Age(const std::string& path, time_t seconds);
  timespec Modified(const std::string& path) const;
  void ChangeDirectory(const std::string& path);
  std::string CurrentDirectory() const;
  // Descriptors open now (a leak shows here).
  int OpenDescriptors() const;

  // The file's owner (another user than the process: a time set on it
  // fails with EPERM).
  void SetOwner(const std::string& path, uid_t owner);
  // Another program locks the whole file, shared or exclusive; or holds a
  // read lease on it, which turns away an open for writing (EAGAIN with
  // O_NONBLOCK). The number releases it.
  int HoldLock(const std::string& path, bool exclusive);
  int HoldReadLease(const std::string& path);
  void Release(int hold);
  // Whether a lock of the run's (a descriptor of the file) is held on it.
  bool LockedByRun(const std::string& path) const;

  // The nodes and the descriptors, for the host calls (memory_files.cpp).
  struct Tree;

 private:
  std::unique_ptr<Tree> tree_;
};

// The MemoryFiles in place, or null while the real file system is.
MemoryFiles* CurrentMemoryFiles();

}  // namespace vantor::testing
