/*
 * Repeats write(2) until every byte is taken or a write fails.
 */
#include "platform/pc/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace vantor {

int WriteAllTo(int fd, const char* bytes, size_t length) {
  const int saved = errno;
  int error = 0;
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in for it.
      error = n < 0 ? errno : EIO;
      break;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  errno = saved;
  return error;
}

}  // namespace vantor
