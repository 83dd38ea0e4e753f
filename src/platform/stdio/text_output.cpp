#include "platform/stdio/text_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vantor {

namespace {

std::string pendingOutput;
TextSink sink = nullptr;

// The whole text to a descriptor, through short writes and interruptions:
// 0 or the errno value.
int WriteAllTo(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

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
  pendingOutput.clear();
  return error;
}

void DiscardTextOutput() { pendingOutput.clear(); }

std::string_view ErrorText(int error) { return std::strerror(error); }

void SetTextSink(TextSink newSink) { sink = newSink; }

}  // namespace vantor
