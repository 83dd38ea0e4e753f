// The piece of the file a DosFile holds in its cache (see DosFile in dos.h):
// which offsets it covers, reading it from the file, and the bytes taken
// from it and put into it. What can fail gives 0 or a DOS error number.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace vantor {

// Offsets from here on cannot be reached with 32-bit signed positions.
inline constexpr int64_t kAddressLimit = int64_t{1} << 31;

// Clears the O_NONBLOCK of the open before its first transfer. 0 or an
// errno value.
int MakeBlocking(DosFile& f);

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
// Between the known bytes and `at` the piece learns what the file holds, or
// zeros past its end, so that the pending span can cover the gap.
int StoreByte(DosFile& f, int64_t at, uint8_t value);

// Forgets the piece; its pending writes must have been sent or given up.
void DropPiece(DosFile& f);

}  // namespace vantor
