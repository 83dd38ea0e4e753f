// What the terminal host writes: frames of the virtual screen, counted, and
// the bytes a signal leaves behind after the frame last shown.
#include "platform/terminal_host.h"

#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace vantor {

void TerminalHost::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal is gone; there is no one to tell
    done += static_cast<size_t>(n);
  }
  counts_.bytes += done;
}

void TerminalHost::SetExitBytes(int column, int row) {
  std::string bytes;
  presenter_.Leave(column, row, bytes);
  SetSignalExitBytes(bytes);
}

void TerminalHost::Present() {
  if (tooSmall_ || finished_) return;
  SignalBlock block;
  buffer_.clear();
  presenter_.Frame(ScreenMemory(), CursorColumn(), CursorRow(), CursorVisible(), buffer_);
  if (buffer_.empty()) return;
  ++counts_.frames;
  Write(buffer_);
  SetExitBytes(CursorColumn(), CursorRow());
}

void TerminalHost::ClearAndPaint() {
  SignalBlock block;
  buffer_.clear();
  presenter_.Clear(buffer_);
  presenter_.Frame(ScreenMemory(), CursorColumn(), CursorRow(), CursorVisible(), buffer_);
  ++counts_.frames;
  Write(buffer_);
  SetExitBytes(CursorColumn(), CursorRow());
}

}  // namespace vantor
