#include "test_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "memory_files.h"

namespace vantor::testing {

namespace fs = std::filesystem;

std::string ReadFileBytes(const std::string& path) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->Exists(path) ? memory->ReadFile(path) : "";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) {
    memory->WriteFile(path, bytes);
    return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

bool FileExists(const std::string& path) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->Exists(path);
  return fs::exists(path);
}

void MakeDirectories(const std::string& path) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->MakeDirectories(path);
  fs::create_directories(path);
}

void RemoveFile(const std::string& path) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->Remove(path);
  fs::remove(path);
}

void CopyFile(const std::string& from, const std::string& to) {
  if (CurrentMemoryFiles() == nullptr) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return;
  }
  WriteFileBytes(to, ReadFileBytes(from));
}

void RenameFile(const std::string& from, const std::string& to) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->Rename(from, to);
  fs::rename(from, to);
}

void ResizeFile(const std::string& path, size_t size) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->Resize(path, size);
  fs::resize_file(path, size);
}

void SetPermissions(const std::string& path, unsigned permissions) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->SetPermissions(path, permissions);
  fs::permissions(path, static_cast<fs::perms>(permissions));
}

FileStamp StampOf(const std::string& path) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) {
    if (!memory->Exists(path)) return {};
    const timespec time = memory->Modified(path);
    return {static_cast<long long>(time.tv_sec), time.tv_nsec};
  }
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return {};
  return {static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec};
}

void SetStamp(const std::string& path, long long seconds, long nanoseconds) {
  const timespec time = {static_cast<time_t>(seconds), nanoseconds};
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->SetModified(path, time);
  const timespec times[2] = {time, time};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

void EnterDirectory(const std::string& path) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->ChangeDirectory(path);
  fs::current_path(path);
}

std::string CurrentDirectory() {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->CurrentDirectory();
  return fs::current_path().string();
}

}  // namespace vantor::testing
