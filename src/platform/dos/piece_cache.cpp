// The cache piece of an open target: one pread per piece, however many bytes
// are read or written in it one at a time.
#include "platform/dos/piece_cache.h"

#include <fcntl.h>

#include <cstring>

#include "platform/dos/errors.h"
#include "platform/dos/pending_writes.h"
#include "platform/dos/host_calls.h"
#include "platform/dos/runtime_error.h"

namespace vantor {

namespace {

bool InPiece(const DosFile& f, int64_t at) {
  return f.cacheStart >= 0 && at >= f.cacheStart && at < f.cacheStart + DosFile::kBufferSize;
}

// Makes `at` part of the current piece: a piece that does not cover it is
// given up (its pending writes sent) and a new one starts at `at`.
int CoverOffset(DosFile& f, int64_t at) {
  if (InPiece(f, at)) return 0;
  if (int error = SendPendingWrites(f)) return error;
  f.cacheStart = at;
  f.cacheLength = 0;
  f.fileLength = 0;
  f.cacheReachesEnd = false;
  return 0;
}

// Reads the rest of the piece after its known bytes, up to the size as last
// known (or the whole piece, should the file have grown).
int FillPiece(DosFile& f) {
  const int error = Transfer(f, [&f] {
    const int64_t at = f.cacheStart + f.cacheLength;
    const int64_t known = f.size - at;
    size_t got = 0;
    const int result = ReadAtLeast(f.fd, f.cache + f.cacheLength,
                                   static_cast<size_t>(DosFile::kBufferSize - f.cacheLength),
                                   known > 0 ? static_cast<size_t>(known) : 0, at, got);
    std::memcpy(f.fileBytes + f.cacheLength, f.cache + f.cacheLength, got);
    f.cacheLength += static_cast<int32_t>(got);
    f.fileLength = f.cacheLength;
    return result;
  });
  if (error != 0) return DosErrorOf(error, HostAccess::Read);
  if (f.cacheLength < DosFile::kBufferSize) f.cacheReachesEnd = true;
  return 0;
}

}  // namespace

int MakeBlocking(DosFile& f) {
  if (!f.nonBlocking) return 0;
  const HostCallTable& host = HostCalls();
  if (RetryInterrupted([&] { return host.fcntl(f.fd, F_SETFL, 0); }) != 0) return errno;
  f.nonBlocking = false;
  return 0;
}

int LoadByte(DosFile& f, int64_t at, uint8_t& value) {
  if (PieceHolds(f, at, value)) return 0;
  if (int error = CoverOffset(f, at)) return error;
  if (at >= f.cacheStart + f.cacheLength && !f.cacheReachesEnd)
    if (int error = FillPiece(f)) return error;
  // Still not there: the file has become shorter than it was.
  if (at >= f.cacheStart + f.cacheLength) return kErrorReadPastEnd;
  value = f.cache[at - f.cacheStart];
  return 0;
}

int StoreByte(DosFile& f, int64_t at, uint8_t value) {
  if (int error = CoverOffset(f, at)) return error;
  // The piece learns what the file holds up to `at` and there, so that the
  // byte is compared with the file's; past its end there is nothing to learn.
  int64_t known = f.cacheStart + f.cacheLength;
  if (at >= known && !f.cacheReachesEnd) {
    if (int error = FillPiece(f)) return error;
    known = f.cacheStart + f.cacheLength;
  }
  if (at > known) {  // past the end of the file: zeros up to `at`
    std::memset(f.cache + (known - f.cacheStart), 0, static_cast<size_t>(at - known));
    f.cacheLength = static_cast<int32_t>(at - f.cacheStart);
  }
  f.cache[at - f.cacheStart] = value;
  if (at == f.cacheStart + f.cacheLength) ++f.cacheLength;
  f.pending = true;
  if (at + 1 > f.size) f.size = at + 1;
  return 0;
}

void DropPiece(DosFile& f) {
  f.cacheStart = -1;
  f.cacheLength = 0;
  f.fileLength = 0;
  f.cacheReachesEnd = false;
  f.pending = false;
}

}  // namespace vantor
