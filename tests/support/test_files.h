// The files a test sets up and looks at, on the file system the DOS
// services use: the in-memory one while a MemoryFiles lives (memory_files.h),
// the real one otherwise. Paths are as the services see them.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace vantor::testing {

// Whole files; a write creates the file (with its missing directories on
// the in-memory file system) or replaces its bytes, and says whether all of
// them went in (a test may fill a file system on purpose). A missing file
// reads as empty.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);
void MakeDirectories(const std::string& path);
void RemoveFile(const std::string& path);
// A copy of the bytes under a new name: a file of its own (another inode).
void CopyFile(const std::string& from, const std::string& to);
void RenameFile(const std::string& from, const std::string& to);
void ResizeFile(const std::string& path, size_t size);
void SetPermissions(const std::string& path, unsigned permissions);

// Modification time of a file, to the nanosecond; {-1, -1} when it is missing.
struct FileStamp {
  long long seconds = -1;
  long nanoseconds = -1;
  bool operator==(const FileStamp&) const = default;
};
inline void PrintTo(const FileStamp& stamp, std::ostream* os) {
  *os << stamp.seconds << "." << stamp.nanoseconds;
}
FileStamp StampOf(const std::string& path);
// Gives a file a modification time with a nanosecond part, as a DOS stamp
// cannot hold it, so that tests see whether the exact time comes back.
void SetStamp(const std::string& path, long long seconds, long nanoseconds);

// Sets or clears the append-only attribute of a file on the real file
// system (chattr +a); false, with the reason, where the file system or the
// process's privileges do not allow it.
bool SetAppendOnly(const std::string& path, bool on, std::string& reason);

// A copy of a small executable (/bin/sleep) at `path` on the real file
// system, running until the object goes: while it runs, the file refuses
// to open for writing (ETXTBSY). running() is false, with the reason, where
// it could not be started.
class RunningCopy {
 public:
  explicit RunningCopy(const std::string& path);
  ~RunningCopy();
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;
  bool running() const { return pid_ > 0; }
  const std::string& reason() const { return reason_; }

 private:
  int pid_ = -1;
  std::string reason_;
};

// Makes a directory the current one for the DOS services.
void EnterDirectory(const std::string& path);
std::string CurrentDirectory();

}  // namespace vantor::testing
