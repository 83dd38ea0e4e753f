// The DOS file services on a POSIX host: opening the target, byte-wise
// access through the cache piece (piece_cache.h, pending_writes.h),
// positions and sizes, and the close. The open by name and the look-up's
// test, the stamps and the write's hold on signals have files of their own
// (lookup.cpp, stamps.cpp, write_section.cpp).
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/dos/host_paths.h"
#include "platform/dos/process.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/errors.h"
#include "platform/dos/lookup.h"
#include "platform/dos/names.h"
#include "platform/dos/pending_writes.h"
#include "platform/dos/piece_cache.h"
#include "platform/dos/stamps.h"
#include "platform/dos/write_section.h"
#include "platform/dos/host_calls.h"

namespace vantor {

namespace {

uint16_t LocationOf(const DosFile& f) { return static_cast<uint16_t>(f.position & 0xFFFF); }

// Closes the descriptor after committing what is pending: the runs that
// differ, then, when anything went into the file, the flush of its data and
// the stamp asked for (only when every write went through). The signals held
// since the first write come back once the file is closed. 0 or a DOS error
// number. The piece stays, so that a failure can say what reached the file.
int Release(DosFile& f, bool applyStamp) {
  if (f.fd < 0) return 0;
  int error = SendPendingWrites(f);
  if (error == 0 && f.sent) {
    const HostCallTable& host = HostCalls();
    // A file that cannot be flushed (a special file) has nothing to lose.
    if (RetryInterrupted([&] { return host.fdatasync(f.fd); }) != 0 && errno != EINVAL) {
      error = DosErrorOf(errno, HostAccess::Write);
      f.flushFailed = true;
    }
  }
  if (applyStamp && error == 0 && f.sent) ApplyPendingStamp(f);
  // An interrupted close has closed the descriptor all the same.
  if (HostCalls().close(f.fd) != 0 && error == 0 && errno != EINTR)
    error = DosErrorOf(errno, HostAccess::Close);
  f.fd = -1;
  f.stampPending = false;
  f.pending = false;
  EndWriteSection(f);
  return error;
}

// Ends the run with a failed file operation. Pending writes go into the file
// first and the file is closed, without the stamp asked for; the report
// then says what of the writes reached the file.
[[noreturn]] void Fail(DosFile& f, int error, DosService service) {
  const uint16_t location = service == DosService::OpenTargetFile ? 0 : LocationOf(f);
  const bool writing = f.sent || PieceDiffers(f);
  Release(f, false);
  RuntimeError(error, service, location, writing ? &f : nullptr);
}

// Makes f (which holds nothing) the file of this open.
void Adopt(DosFile& f, const OpenedTarget& opened) {
  f.fd = opened.fd;
  f.nonBlocking = true;  // every open is (lookup.h)
  f.size = opened.status.st_size;
  f.device = opened.status.st_dev;
  f.inode = opened.status.st_ino;
  f.owner = opened.status.st_uid;
  f.openedTime = opened.status.st_mtim;
  f.openedTimeCurrent = true;
  f.readOnly = opened.readOnly;
  const size_t length = opened.path.size() < sizeof f.path ? opened.path.size() : 0;  // too long: not known
  opened.path.copy(f.path, length);
  f.path[length] = '\0';
}

// Takes what a look-up opened into f, which holds no descriptor then.
void TakeProbe(DosFile& f, const OpenedTarget& opened) {
  f.probed = true;
  f.size = opened.status.st_size;
  f.device = opened.status.st_dev;
  f.inode = opened.status.st_ino;
}

// Closes what f still holds and puts it into its unopened state.
void Reset(DosFile& f) {
  Release(f, true);
  f.position = 0;
  f.size = 0;
  DropPiece(f);
  f.sent = false;
  f.flushFailed = false;
  f.nonBlocking = false;
  f.openedTime = {};
  f.openedTimeCurrent = false;
  f.seenStamp = 0;
  f.seenTime = {};
  f.stampPending = false;
  f.pendingTime = {};
  f.stampFailed = false;
  f.device = 0;
  f.inode = 0;
  f.owner = 0;
  f.probed = false;
  f.readOnly = false;
  f.path[0] = '\0';
}

}  // namespace

void OpenTargetFile(DosFile& f, const FileName& name, FileAccess access) {
  Reset(f);
  // The look-up that found the file a moment ago opened it already.
  OpenedTarget opened;
  if (!TakeLookUp(name, opened, access))
    if (int error = OpenTarget(name, opened, access)) RuntimeError(error, DosService::OpenTargetFile, 0);
  Adopt(f, opened);
}

bool TryOpen(DosFile& f, const FileName& name, FileAccess access) {
  Reset(f);
  OpenedTarget opened;
  if (!LookUpTarget(name, opened, access)) return false;
  TakeProbe(f, opened);
  return true;
}

bool TryOpenIn(DosFile& f, std::string_view directory, const FileName& name, const FileName& shown,
               FileAccess access) {
  Reset(f);
  OpenedTarget opened;
  if (!LookUpTargetIn(directory, name, shown, opened, access)) return false;
  TakeProbe(f, opened);
  return true;
}

void OpenHostFile(DosFile& f, const char* path, FileAccess access) {
  Reset(f);
  OpenedTarget opened;
  if (!TakeHostLookUp(path, opened, access))
    if (int error = OpenHostTarget(path, opened, access)) RuntimeError(error, DosService::OpenTargetFile, 0);
  Adopt(f, opened);
}

bool TryOpenHostFile(DosFile& f, const char* path, FileAccess access) {
  Reset(f);
  OpenedTarget opened;
  if (!LookUpHostTarget(path, opened, access)) return false;
  TakeProbe(f, opened);
  return true;
}

PathKind KindOfHostPath(const char* path) {
  if (path == nullptr || *path == '\0') return PathKind::Missing;
  struct stat status = {};
  const HostCallTable& host = HostCalls();
  if (RetryInterrupted([&] { return host.stat(path, &status); }) != 0)
    // A loop of symbolic links leads nowhere: nothing is there.
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? PathKind::Missing : PathKind::Unknown;
  return S_ISREG(status.st_mode) ? PathKind::Regular : PathKind::NotRegular;
}

bool SameFileAt(const char* path, const FileIdentity& identity) {
  struct stat status = {};
  const HostCallTable& host = HostCalls();
  if (RetryInterrupted([&] { return host.stat(path, &status); }) != 0) return false;
  return static_cast<uint64_t>(status.st_dev) == identity.device && static_cast<uint64_t>(status.st_ino) == identity.inode;
}

bool HostPathOfName(const FileName& name, HostPath& path) {
  std::string resolved;
  if (ResolvedPathOf(name, resolved) != 0) return false;
  path.Assign(resolved);
  return true;
}

void SeekFile(DosFile& f, int32_t position) {
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::SeekFile);
  f.position = static_cast<uint32_t>(position);
}

uint8_t ReadByte(DosFile& f) {
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::ReadByte);
  const int64_t at = f.position;
  if (at >= kAddressLimit || at >= f.size) Fail(f, kErrorReadPastEnd, DosService::ReadByte);
  uint8_t value = 0;
  if (!PieceHolds(f, at, value))
    if (int error = LoadByte(f, at, value)) Fail(f, error, DosService::ReadByte);
  ++f.position;
  return value;
}

void WriteByte(DosFile& f, uint8_t value) {
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::WriteByte);
  if (f.readOnly) Fail(f, kErrorAccessDenied, DosService::WriteByte);
  const int64_t at = f.position;
  if (at >= kAddressLimit) Fail(f, kErrorDiskFull, DosService::WriteByte);
  if (int error = StoreByte(f, at, value)) Fail(f, error, DosService::WriteByte);
  ++f.position;
}

int32_t FileSizeOf(DosFile& f) {
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::FileSizeOf);
  if (f.size >= kAddressLimit) Fail(f, kErrorReadPastEnd, DosService::FileSizeOf);
  return static_cast<int32_t>(f.size);
}

int32_t FilePosition(DosFile& f) {
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::FilePosition);
  return static_cast<int32_t>(f.position);
}

bool AtEndOfFile(DosFile& f) {
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::AtEndOfFile);
  return static_cast<int64_t>(f.position) >= f.size;
}

void CloseFile(DosFile& f) {
  if (f.fd < 0 && f.probed) {
    f.probed = false;
    return;
  }
  if (f.fd < 0) Fail(f, kErrorFileNotOpen, DosService::CloseFile);
  const uint16_t location = LocationOf(f);
  const bool writing = f.sent || PieceDiffers(f);
  if (int error = Release(f, true)) RuntimeError(error, DosService::CloseFile, location, writing ? &f : nullptr);
  DropPiece(f);
}

bool Writable(const DosFile& f) { return f.fd >= 0 && !f.readOnly; }

bool TooLargeForPositions(const DosFile& f) { return f.size >= kAddressLimit; }

bool WriteReached(const DosFile& f, int64_t at) {
  if (f.cacheStart < 0 || at < f.cacheStart || at >= f.cacheStart + f.cacheLength) return true;
  const auto i = static_cast<int32_t>(at - f.cacheStart);
  return i < f.fileLength && f.cache[i] == f.fileBytes[i];
}

bool WritesFlushed(const DosFile& f) { return !f.flushFailed; }

bool StampRefused(const DosFile& f) { return f.stampFailed; }

FileIdentity IdentityOf(const DosFile& f) {
  if (f.fd < 0 && !f.probed) return FileIdentity{};
  return FileIdentity{f.device, f.inode, f.size};
}

void ResetDosServices() {
  ForgetLookUp();
  ForgetResolutions();
  ForgetSeenTimes();
  ForgetDirectoryMatches();
}

}  // namespace vantor
