// The report of a failed file operation: "Runtime error NNN at SSSS:OOOO."
// and the end of the run with NNN as its exit code.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantor {

// Error numbers of the runtime error report.
enum DosError : int {
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorReadPastEnd = 100,
  kErrorDiskFull = 101,
  kErrorFileNotOpen = 103,  // a service called on a DosFile that is not open
  kErrorDeviceBase = 150,  // 150 and up: device errors
};

// The services, numbered; the number is also the first group of the code
// location in a runtime error report.
enum class DosService : uint8_t {
  OpenTargetFile = 1,
  SeekFile,
  ReadByte,
  WriteByte,
  FileSizeOf,
  FilePosition,
  AtEndOfFile,
  CloseFile,
  GetFileTime,
  SetFileTime,
  TryOpen,
  kCount
};

struct DosFile;

// Reports a failed file operation on the screen and ends the run with the
// error number as exit code. When the failure came while writing into
// `written` (closed by then), the note set below follows the report, to say
// what of the writes reached the file.
[[noreturn]] void RuntimeError(int number, DosService service, uint16_t location,
                               const DosFile* written = nullptr);
// What follows the report of a failed write (WriteReached, files.h, tells
// it byte by byte); null, the default: nothing.
using WriteFailureNote = void (*)(const DosFile& written);
void SetWriteFailureNote(WriteFailureNote note);
// Where RuntimeError's report goes in a run that shows no screen: the
// reporter gets the line ("Runtime error NNN at SSSS:OOOO."); null, the
// default, puts it on the screen.
using RuntimeErrorReporter = void (*)(std::string_view report);
void SetRuntimeErrorReporter(RuntimeErrorReporter reporter);

}  // namespace vantor
