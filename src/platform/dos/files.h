// DOS file services on a POSIX host. At most one file is open at a time;
// positions and sizes are 32-bit. Names follow DOS rules on the Linux file
// system (see names.h). Every system call the file services make goes
// through the host's table (host_calls.h).
//
// Every failure of OpenTargetFile, SeekFile, ReadByte, WriteByte, FileSizeOf,
// FilePosition, AtEndOfFile and CloseFile ends the run at once with a
// runtime error (runtime_error.h).
#pragma once

#include <signal.h>

#include <cstdint>
#include <ctime>
#include <string_view>

#include "platform/dos/paths.h"

namespace vantor {

// How a file is opened: for reading and writing, as every open of a run
// is, or for reading only (showing the settings), which asks neither for the
// owner's write bit nor for permission to write; or for reading and writing
// where the file allows it and else for reading only (a script that writes
// only what differs), which takes every file ReadOnly would.
enum class FileAccess : uint8_t { ReadWrite, ReadOnly, ReadWriteElseRead };

// An open target file. The core keeps these in static variables; the cache
// lets byte-wise access cost one system call per piece, not per byte.
//
// The cache holds one piece of the file, from cacheStart: its first
// cacheLength bytes are known, read from the file or written since. Beside
// it, fileBytes holds what the file itself holds there, as read or as last
// sent. Writes go into the cache only; when the piece is given up, at
// CloseFile and before any failure is reported, every run of bytes in which
// the cache differs from the file is sent with one write of its own, so that
// a byte written with the value the file holds is never sent, and bytes
// between two changes are never written again. The piece and the runs are
// piece_cache.h's and pending_writes.h's.
//
// The close of a file written into is a commit: the runs, then the flush of
// the file's data to the device (fdatasync), then the stamp SetFileTime
// asked for, then the close. A file nothing was sent to is closed without
// the flush and keeps its time.
struct DosFile {
  static constexpr int kBufferSize = 8192;
  int fd = -1;
  uint32_t position = 0;       // taken as unsigned 32-bit, as DOS does
  int64_t size = 0;            // size as last known (kept current by writes)
  int64_t cacheStart = -1;     // -1: no piece
  int32_t cacheLength = 0;
  bool cacheReachesEnd = false;  // the file ends at cacheStart + cacheLength
  uint8_t cache[kBufferSize] = {};
  // The first fileLength bytes of the piece lie within the file, and
  // fileBytes holds what the file holds there; the piece's bytes after them
  // lie past its end (written there, not yet sent).
  uint8_t fileBytes[kBufferSize] = {};
  int32_t fileLength = 0;
  bool pending = false;        // the piece may differ from the file
  bool sent = false;           // a write of this open went into the file
  bool flushFailed = false;    // the flush after the writes failed: they may not be on the device
  bool nonBlocking = false;    // opened with O_NONBLOCK; cleared should a transfer meet EAGAIN
  // Modification time from the open's fstat, current until the first write.
  timespec openedTime = {};
  bool openedTimeCurrent = false;
  // Exact modification time seen by GetFileTime with the stamp it gave, so
  // that setting that same stamp gives the time back to the nanosecond.
  uint32_t seenStamp = 0;
  timespec seenTime = {};
  bool stampPending = false;   // SetFileTime asked for; applied at close
  timespec pendingTime = {};
  bool stampFailed = false;    // applied, and refused by the file system
  // Identity of the file when it was opened, or when TryOpen found it, and
  // its owner then.
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t owner = 0;
  bool probed = false;  // TryOpen found it usable; the look-up holds its descriptor
  bool readOnly = false;  // opened for reading only: a write fails with 5
  // The host path the file was opened at (for the test after a lock that
  // it is still the file there), NUL-terminated; empty when not known.
  char path[4096] = {};
  // Signals held from the first write into the file until it is closed,
  // and the mask before (write_section.h).
  bool signalsHeld = false;
  sigset_t signalsBefore = {};
};

// Opens an existing regular file for reading and writing, at position 0,
// closing first whatever f still held. Not found: 2 (the file) or 3 (a
// directory part); directories, FIFOs, devices, sockets, symbolic link loops
// and files without the owner's write bit: 5, without ever being opened.
// A file that refuses to open for reading and writing gives the error of
// the open (an append-only file or a running program: 5). Any failure ends
// the run (location 0). The open right after a TryOpen of the same name,
// for the same access, takes the descriptor TryOpen opened, with no call on
// the host. With FileAccess::ReadOnly the file is opened for reading only,
// whatever its write bit; with FileAccess::ReadWriteElseRead for reading
// and writing when it has the bit and opens so, else for reading only
// (Writable says which).
void OpenTargetFile(DosFile& f, const FileName& name, FileAccess access = FileAccess::ReadWrite);
// The test of the open, as a look-up asks it, closing first whatever f still
// held: true when the name opens with this access as OpenTargetFile would
// open it. It is that very open: the descriptor is kept for the
// OpenTargetFile of the same name and access that follows (any other open,
// look-up or ResetDosServices closes it). f holds no descriptor, only the
// file's identity (IdentityOf), and CloseFile clears that. Any failure is
// returned as false and reported nowhere, except that of the process's
// own limits (too many open files, no memory): they say nothing of the
// file, and end the run with 4 or 8 (service TryOpen, location 0).
//
// Within a run a name keeps the file it first opened while that file is
// there: a later look-up or open of the name in any case takes it again.
bool TryOpen(DosFile& f, const FileName& name, FileAccess access = FileAccess::ReadWrite);
// TryOpen of `name` (by the DOS name rules, the name's first 79 characters)
// in a Linux directory as it stands, whatever its length: the look-up's
// test of a place the host knows in full. `shown` is what the look-up
// returns for it (the directory in DOS form, "\" and the name, cut to 255);
// the OpenTargetFile that follows, and any later use of `shown` in this
// run, reach the file at that directory.
bool TryOpenIn(DosFile& f, std::string_view directory, const FileName& name, const FileName& shown,
               FileAccess access = FileAccess::ReadWrite);

// Sets the position, any value (also past the end or below zero) taken as
// unsigned 32-bit; never touches the file. Fails only on a file not open.
void SeekFile(DosFile& f, int32_t position);
// The byte at the position, and the position advances by 1. At or past the
// end (or at 2^31 and beyond): error 100.
uint8_t ReadByte(DosFile& f);
// Overwrites the byte at the position, extending the file when the position
// lies past its end, and the position advances by 1. No room: 101; a
// position of 2^31 or more: 101, the file untouched; a file opened for
// reading only: 5, the file untouched.
void WriteByte(DosFile& f, uint8_t value);
// Size in bytes, the position unchanged. A file of 2 GiB or more, which 32-bit
// positions cannot address: error 100.
int32_t FileSizeOf(DosFile& f);
// The position, signed: one set below zero reads back negative.
int32_t FilePosition(DosFile& f);
// True when position >= size, both taken as unsigned.
bool AtEndOfFile(DosFile& f);
// Commits what was written and closes the file: sends every run of changed
// bytes, flushes the file's data to the device (fdatasync), gives the file
// the stamp SetFileTime asked for, and closes it. A file nothing was sent
// to is only closed, and keeps its time. A failure still closes the file,
// then ends the run; a failed flush is a failed write (the device's error,
// or 160).
void CloseFile(DosFile& f);
// Packed DOS date (high 16 bits) and time (low 16 bits) of the modification
// time in local time; for a time before 1980 the first stamp there is
// (1980-01-01 00:00:00), after 2107 the last (2107-12-31 23:59:58). 0 on
// failure, with no message.
uint32_t GetFileTime(DosFile& f);
// The file keeps this stamp after the next CloseFile, applied after the last
// write. A stamp GetFileTime gave in this run gives back the exact time
// behind it, whatever its year: the one this file had, else the one the
// file last given that stamp had. An invalid stamp is ignored; a time the
// file system refuses is no failure of the write either, but is told
// (StampRefused).
void SetFileTime(DosFile& f, uint32_t stamp);

// After a close or a failure that ended a write into f: whether the file
// holds the byte last written at `at` (true for a byte never written), and
// whether what was sent was flushed to the device.
bool WriteReached(const DosFile& f, int64_t at);
bool WritesFlushed(const DosFile& f);
// After a close that committed a write: the file did not take the stamp
// SetFileTime asked for, and has the time of the write.
bool StampRefused(const DosFile& f);

// The file is open for reading and writing (not for reading only).
bool Writable(const DosFile& f);

// The file's size cannot be told in 32-bit positions (2 GiB or more), which
// no Brisko program file has: FileSizeOf of it fails with 100.
bool TooLargeForPositions(const DosFile& f);

// Whether the file's date and time can be given back after a write: setting
// an explicit time needs the file's owner (or the privilege to act as one).
// Known from the open for the owner; for anyone else asked of the host by
// setting the time the file has now, which changes nothing but its change
// time. Before any write into f.
bool StampKeepable(DosFile& f);

// Identity (device, inode, size) of the open file, its size kept current by
// the writes, or of the file the last TryOpen on f found, as it was then.
// All 0 when f holds neither.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
};
FileIdentity IdentityOf(const DosFile& f);

}  // namespace vantor
