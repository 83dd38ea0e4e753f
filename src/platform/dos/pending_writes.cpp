// The runs of an open target's cache piece that differ from the file, and
// their writes.
#include "platform/dos/pending_writes.h"

#include <cstring>

#include "platform/dos/errors.h"
#include "platform/dos/piece_cache.h"
#include "platform/dos/write_section.h"
#include "platform/dos/host_calls.h"

namespace vantor {

namespace {

// The byte at piece offset i is not in the file as the piece has it.
bool Differs(const DosFile& f, int32_t i) { return i >= f.fileLength || f.cache[i] != f.fileBytes[i]; }

// Sends piece offsets [first, end), all of which differ. 0 or an errno value.
int SendRun(DosFile& f, int32_t first, int32_t end) {
  BeginWriteSection(f);
  const size_t length = static_cast<size_t>(end - first);
  size_t done = 0;
  const int error = Transfer(f, [&] {
    size_t written = 0;
    const int result = WriteAll(f.fd, f.cache + first + done, length - done,
                                f.cacheStart + first + static_cast<int64_t>(done), written);
    done += written;
    return result;
  });
  if (done > 0) {
    std::memcpy(f.fileBytes + first, f.cache + first, done);
    if (first + static_cast<int32_t>(done) > f.fileLength) f.fileLength = first + static_cast<int32_t>(done);
    f.sent = true;
    f.openedTimeCurrent = false;  // the write changed the modification time
  }
  return error;
}

}  // namespace

bool PieceDiffers(const DosFile& f) {
  if (f.cacheStart < 0) return false;
  for (int32_t i = 0; i < f.cacheLength; ++i)
    if (Differs(f, i)) return true;
  return false;
}

int SendPendingWrites(DosFile& f) {
  if (!f.pending) return 0;
  f.pending = false;
  if (f.cacheStart < 0) return 0;
  for (int32_t i = 0; i < f.cacheLength;) {
    if (!Differs(f, i)) {
      ++i;
      continue;
    }
    int32_t end = i + 1;
    while (end < f.cacheLength && Differs(f, end)) ++end;
    if (const int error = SendRun(f, i, end)) return DosErrorOf(error, HostAccess::Write);
    i = end;
  }
  return 0;
}

}  // namespace vantor
