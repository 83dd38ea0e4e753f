// The files a test sets up and looks at, on the file system the DOS
// services use: the in-memory one while a MemoryFiles lives (memory_files.h),
// the real one otherwise. Paths are as the services see them.
#pragma once

#include <cstddef>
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
FileStamp StampOf(const std::string& path);
// Gives a file a modification time with a nanosecond part, as a DOS stamp
// cannot hold it, so that tests see whether the exact time comes back.
void SetStamp(const std::string& path, long long seconds, long nanoseconds);

// Makes a directory the current one for the DOS services.
void EnterDirectory(const std::string& path);
std::string CurrentDirectory();

}  // namespace vantor::testing
