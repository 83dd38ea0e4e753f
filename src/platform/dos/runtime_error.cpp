#include "platform/dos/runtime_error.h"

#include <cstdio>

#include "platform/pc/console.h"
#include "platform/pc/terminate.h"

namespace vantor {

namespace {

RuntimeErrorReporter runtimeErrorReporter = nullptr;
WriteFailureNote writeFailureNote = nullptr;

}  // namespace

void SetRuntimeErrorReporter(RuntimeErrorReporter reporter) { runtimeErrorReporter = reporter; }
void SetWriteFailureNote(WriteFailureNote note) { writeFailureNote = note; }

void RuntimeError(int number, DosService service, uint16_t location, const DosFile* written) {
  char line[48];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", number % 1000,
                static_cast<unsigned>(service), static_cast<unsigned>(location));
  if (runtimeErrorReporter != nullptr) {
    runtimeErrorReporter(line);
  } else {
    WriteText(line);
    WriteNewLine();
  }
  if (written != nullptr && writeFailureNote != nullptr) writeFailureNote(*written);
  Terminate(number);
}

}  // namespace vantor
