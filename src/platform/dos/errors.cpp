/*
 * Maps a host errno value to the number the runtime error report shows, in one switch that keeps
 * no state. Plain DOS errors are returned as they are, and device errors are built as a base plus
 * a device code. The caller passes errno only after a call has failed: a 0 would fall to the
 * default and come out as a general failure.
 */
#include "platform/dos/errors.h"

#include <cerrno>

#include "platform/dos/runtime_error.h"

namespace vantor {

namespace {

// Device error codes, added to kErrorDeviceBase.
constexpr int kDeviceBase = kErrorDeviceBase;
enum DeviceCode : int {
  kWriteProtected = 0,
  kUnknownUnit = 1,
  kDriveNotReady = 2,
  kWriteFault = 10,
  kReadFault = 11,
  kGeneralFailure = 12,
};

}  // namespace

int DosErrorOf(int hostError, HostAccess access) {
  switch (hostError) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
    case EEXIST:
      return kErrorAccessDenied;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case EROFS:
      return kDeviceBase + kWriteProtected;
    case ENXIO:
    case ENODEV:
      return kDeviceBase + kUnknownUnit;
    case ENOMEDIUM:
    case ESTALE:
    case ETIMEDOUT:
      return kDeviceBase + kDriveNotReady;
    // Only here does the access count; Open and Close get the general failure.
    case EIO:
      if (access == HostAccess::Write) return kDeviceBase + kWriteFault;
      if (access == HostAccess::Read) return kDeviceBase + kReadFault;
      return kDeviceBase + kGeneralFailure;
    default:
      return kDeviceBase + kGeneralFailure;
  }
}

}  // namespace vantor
