// Which file a DOS name opens, and the open itself: the name resolved on the
// host (names.h) to a regular file with its owner's write bit, opened
// for reading and writing. A look-up (TryOpen) makes that very open and
// keeps the descriptor for the open that follows it, so that the look-up's
// answer is the open's and the open costs nothing more.
//
// Within a run a name keeps the file it resolved to: while that file is
// there under the path found, every later look-up of the name, in whatever
// case it is spelt, takes it again, even when another file has come that
// the rules would rank higher (a twin in the exact spelling). So the write
// of a run goes into the file its read found.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/dos/files.h"

namespace vantor {

// A file opened: the descriptor and its fstat.
struct OpenedTarget {
  int fd = -1;             // opened with O_NONBLOCK (see OpenTarget)
  bool readOnly = false;     // opened for reading only
  struct stat status = {};
  std::string path;          // the host path it was opened at
};

// Opens the regular file `name` resolves to for reading and writing. A name
// that resolves to anything else (a directory, a FIFO, a device, a socket)
// or to a file without its owner's write bit (the DOS read-only attribute,
// root included) is refused with 5 before any open; so is one that turns
// into such a thing between the look at it and the open. Any error is the
// DOS error number (0 on success).
//
// The open asks for O_NONBLOCK: should the name be swapped for a FIFO or a
// device between the stat and the open, the open cannot wait on it, and the
// fstat after it refuses it. On a regular file the flag changes nothing, so
// it stays; a transfer that ever answers EAGAIN clears it and goes on
// (piece_cache.h). An open refused with EAGAIN (a lease another
// process holds, which the kernel now asks it to give up) is made again
// until the lease is gone, as locks.h waits.
//
// With FileAccess::ReadOnly the file is opened for reading only and needs
// no write bit; with FileAccess::ReadWriteElseRead it is opened for reading
// and writing when it has the bit and the open allows it, else for reading
// only.
int OpenTarget(const FileName& name, OpenedTarget& opened, FileAccess access = FileAccess::ReadWrite);
// The same for a Linux path taken as it stands: no name rules, and no
// memory of what it resolved to.
int OpenHostTarget(const char* path, OpenedTarget& opened, FileAccess access);

// The look-up's test: OpenTarget, with the descriptor kept for TakeLookUp.
// Any failure is false.
bool LookUpTarget(const FileName& name, OpenedTarget& opened, FileAccess access = FileAccess::ReadWrite);
bool LookUpHostTarget(const char* path, OpenedTarget& opened, FileAccess access);
// The look-up's test of a DOS name in a Linux directory taken as it stands,
// under the name `shown` (the directory in DOS form, "\" and the name),
// which from then on in this run stands for that host path, however long.
bool LookUpTargetIn(std::string_view directory, const FileName& name, const FileName& shown, OpenedTarget& opened,
                    FileAccess access);

// The descriptor the last look-up opened under this very name (a DOS name,
// or a Linux path for the host forms) with this access, handed over once
// (the caller closes it): true when there is one. A descriptor kept for
// anything else is closed.
bool TakeLookUp(const FileName& name, OpenedTarget& opened, FileAccess access = FileAccess::ReadWrite);
bool TakeHostLookUp(const char* path, OpenedTarget& opened, FileAccess access);

// The host path `name` resolves to as OpenTarget would resolve it now: 0,
// or the DOS error number.
int ResolvedPathOf(const FileName& name, std::string& path);

// Closes the descriptor of a look-up that no open took.
void ForgetLookUp();

// Forgets the files the names resolved to, and the names made of a
// directory (a new run).
void ForgetResolutions();

}  // namespace vantor
