// The pending span of an open target's cache piece and its one write.
#include "platform/dos/pending_writes.h"

#include "platform/dos/errors.h"
#include "platform/dos/piece_cache.h"
#include "platform/dos/write_section.h"
#include "platform/dos/host_calls.h"

namespace vantor {

void AddPendingByte(DosFile& f, int64_t at) {
  if (f.writeLength == 0) {
    f.writeStart = at;
    f.writeLength = 1;
    return;
  }
  const int64_t first = at < f.writeStart ? at : f.writeStart;
  const int64_t end = at + 1 > f.writeStart + f.writeLength ? at + 1 : f.writeStart + f.writeLength;
  f.writeStart = first;
  f.writeLength = static_cast<int32_t>(end - first);
}

int SendPendingWrites(DosFile& f) {
  if (f.writeLength == 0) return 0;
  const size_t length = static_cast<size_t>(f.writeLength);
  f.writeLength = 0;
  BeginWriteSection(f);
  const uint8_t* bytes = f.cache + (f.writeStart - f.cacheStart);
  size_t done = 0;
  const int error = Transfer(f, [&] {
    size_t written = 0;
    const int result = WriteAll(f.fd, bytes + done, length - done, f.writeStart + static_cast<int64_t>(done), written);
    done += written;
    return result;
  });
  if (done > 0) f.openedTimeCurrent = false;  // the write changed the modification time
  return error == 0 ? 0 : DosErrorOf(error, HostAccess::Write);
}

}  // namespace vantor
