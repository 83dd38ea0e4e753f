/*
 * Carries out each file operation on one of two file systems, chosen anew at every call: when
 * CurrentMemoryFiles() returns an object the work goes to it, otherwise to the real files through
 * the standard library or system calls. A test must therefore do its setup and its checks under
 * the same choice, or it looks at different files. SetAppendOnly and RunningCopy do not ask and
 * act on the real system, since they need inode attributes and a live process.
 */
#include "test_files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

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
  // Closing flushes the stream's buffer, so a full device may show only here; the state is tested
  // after it.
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
  // Both calls take the in-memory branch here. A missing source reads as empty and so yields an
  // empty copy, where the real branch throws.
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
  // The value holds the usual octal mode bits and replaces the whole mode: 0444 leaves no write
  // bit set.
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
  // The call takes access time first, then modification time; both get the same value.
  const timespec times[2] = {time, time};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

bool SetAppendOnly(const std::string& path, bool on, std::string& reason) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // The other attributes read above are kept: 0x10 becomes 0x30 with the append bit (0x20) set,
    // and 0x10 again when it is cleared.
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  // The text is built before close, which may change errno.
  if (!done) reason = std::string("the append-only attribute cannot be set here: ") + std::strerror(errno);
  close(fd);
  return done;
}

RunningCopy::RunningCopy(const std::string& path) {
  std::error_code error;
  fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing, error);
  if (error || chmod(path.c_str(), 0755) != 0) {
    reason_ = "cannot copy /bin/sleep to " + path;
    return;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    reason_ = "cannot fork";
    return;
  }
  if (pid == 0) {
    execl(path.c_str(), path.c_str(), "1000", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stream buffers inherited
    // from the test process.
    _exit(127);
  }
  pid_ = pid;
  // Running means the kernel has mapped the copy as the child's program.
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  // The link under /proc holds an absolute, resolved path, so the wanted one must have that form
  // to compare equal. Until execl succeeds the link still names the test program.
  const fs::path wanted = fs::canonical(path, error);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fs::read_symlink(exe, error) != wanted) {
    // With WNOHANG this returns the pid only once the child has ended, and reaps it; its number
    // may then be reused, so it must not be kept for the destructor.
    if (waitpid(pid, nullptr, WNOHANG) == pid || std::chrono::steady_clock::now() > deadline) {
      pid_ = -1;
      reason_ = "the copy of /bin/sleep did not start";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

RunningCopy::~RunningCopy() {
  // A pid of -1 must not reach kill, which would signal every process it may.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Waits until the child is gone, so that no zombie stays and the file is no longer busy.
  waitpid(pid_, nullptr, 0);
}

void EnterDirectory(const std::string& path) {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->ChangeDirectory(path);
  // Changes the directory of the whole process, so later relative paths on the real system start
  // there.
  fs::current_path(path);
}

std::string CurrentDirectory() {
  if (MemoryFiles* memory = CurrentMemoryFiles()) return memory->CurrentDirectory();
  return fs::current_path().string();
}

}  // namespace vantor::testing
