// Host errors as the DOS error numbers of the runtime error report.
#pragma once

#include <cstdint>

namespace vantor {

// What was being done when the host error came: some errors mean different
// things for a read and for a write.
enum class HostAccess : uint8_t { Open, Read, Write, Close };

// The error number reported for errno value `hostError`:
//   ENOENT                                   2   file not found
//   ENOTDIR, ENAMETOOLONG                    3   path not found
//   EMFILE, ENFILE                           4   too many open files
//   EACCES, EPERM, EISDIR, ELOOP, ETXTBSY,
//   EBUSY, EAGAIN, EEXIST                    5   access denied
//   EBADF                                    6   invalid handle
//   ENOMEM                                   8   not enough memory
//   ENOSPC, EDQUOT, EFBIG                  101   disk full
// and device errors, 150 plus the device's code:
//   EROFS                                  150   write-protected
//   ENXIO, ENODEV                          151   unknown unit
//   ENOMEDIUM, ESTALE, ETIMEDOUT           152   drive not ready
//   EIO while writing                      160   write fault
//   EIO while reading                      161   read fault
//   anything else                          162   general failure
int DosErrorOf(int hostError, HostAccess access);

}  // namespace vantor
