/*
 * Gathers standard output in one process-wide string until it is flushed or discarded, while error
 * text leaves at once; a sink replaces both descriptors.
 */
#include "platform/stdio/text_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/pc/write_all.h"

namespace vantor {

namespace {

std::string pendingOutput;
TextSink sink = nullptr;

}  // namespace

void WriteTextTo(TextStream stream, std::string_view text) {
  if (stream == TextStream::Output) {
    pendingOutput.append(text);
  } else if (sink != nullptr) {
    sink(TextStream::Error, text);
  } else {
    WriteAllTo(STDERR_FILENO, text);  // nowhere left to report a failure
  }
}

int FlushTextOutput() {
  int error = 0;
  if (sink != nullptr)
    sink(TextStream::Output, pendingOutput);
  else
    error = WriteAllTo(STDOUT_FILENO, pendingOutput);
  // Cleared after a failure too, so no later flush repeats the text.
  pendingOutput.clear();
  return error;
}

void DiscardTextOutput() { pendingOutput.clear(); }

// The view points into the C library's storage, which a later strerror call may overwrite.
std::string_view ErrorText(int error) { return std::strerror(error); }

void SetTextSink(TextSink newSink) { sink = newSink; }

}  // namespace vantor
