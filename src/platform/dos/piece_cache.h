// The piece of the file a DosFile holds in its cache (see DosFile in files.h):
// which offsets it covers, reading it from the file, and the bytes taken
// from it and put into it. What can fail gives 0 or a DOS error number.
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/dos/files.h"

namespace vantor {

// Offsets from here on cannot be reached with 32-bit signed positions.
inline constexpr int64_t kAddressLimit = int64_t{1} << 31;

// Clears the O_NONBLOCK of the open. 0 or an errno value.
int MakeBlocking(DosFile& f);

// Runs a transfer (a callable giving 0 or an errno value, that goes on from
// where it stopped when called again). On a descriptor opened with
// O_NONBLOCK, one the file turns away with EAGAIN runs again once the flag
// is cleared. 0 or an errno value.
template <typename Step>
int Transfer(DosFile& f, Step step) {
  int error = step();
  if (error != EAGAIN || !f.nonBlocking) return error;
  if (int cleared = MakeBlocking(f)) return cleared;
  return step();
}


// The byte at `at` when the piece already holds it: the case of nearly every
// read, kept where the services can inline it.
inline bool PieceHolds(const DosFile& f, int64_t at, uint8_t& value) {
  if (at < f.cacheStart || at >= f.cacheStart + f.cacheLength) return false;
  value = f.cache[at - f.cacheStart];
  return true;
}

// The byte at `at`, below the size as last known. A piece of its own is
// started when the current one does not cover `at` (its pending writes sent
// first), and read as far as needed: error 100 when the file has become
// shorter than it was.
int LoadByte(DosFile& f, int64_t at, uint8_t& value);

// Puts `value` at `at` into the piece covering it, started as for LoadByte.
// Up to `at` and at it the piece learns what the file holds, so that the
// byte is sent only if it differs; past the file's end the gap before `at`
// is zeros, which are sent with it.
int StoreByte(DosFile& f, int64_t at, uint8_t value);

// Forgets the piece; its pending writes must have been sent or given up.
void DropPiece(DosFile& f);

}  // namespace vantor
