// What the terminal host writes: frames of the virtual screen, counted, and
// the bytes a signal leaves behind after the frame last shown.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pc/console.h"
#include "platform/pc/terminate.h"
#include "platform/terminal/host.h"
#include "platform/pc/exit_status.h"

namespace vantor {

// No signal is held back while a frame is written: the handlers are told
// beforehand that a frame may be cut (NoteFrameCut), so that an ending
// signal that comes between two writes ends what the terminal has of it
// with the cut bytes before its own; inside WaitToWrite an ending signal is
// a flag. An ending signal that comes while the terminal takes nothing
// stops the bytes there, and the cut bytes end them the same way.
TerminalHost::Sent TerminalHost::Send(std::string_view bytes) {
  if (bytes.empty()) return Sent::Whole;
  NoteFrameCut(true);  // for a handler that runs before the last byte is taken
  if (sharedFlags_ >= 0) fcntl(out_, F_SETFL, sharedFlags_ | O_NONBLOCK);
  const bool ending = EndSignal() != 0;  // the run's last bytes, after an ending signal
  Sent result = Sent::Whole;
  size_t done = 0;
  bool stalling = false;  // since stallStart the terminal has taken nothing
  Clock::time_point stallStart;
  while (done < bytes.size()) {
    ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      stalling = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {  // the terminal takes nothing for now
      if (!ending) {
        WaitToWrite(out_, wake_, -1);
        if (EndSignal() == 0) continue;
      } else if (!stalled_) {
        if (!stalling) stallStart = Clock::now();
        stalling = true;
        long long left = kExitGraceMs - MillisecondsSince(stallStart);
        if (left > 0) {
          WaitToWrite(out_, wake_, static_cast<int>(left));
          continue;
        }
        stalled_ = true;  // what is sent after this waits no more
      }
      result = Sent::Cut;
    } else {
      result = Sent::Gone;  // there is no one to tell
    }
    break;
  }
  if (sharedFlags_ >= 0) fcntl(out_, F_SETFL, sharedFlags_);
  counts_.bytes += done;
  // Bytes that were not taken at all leave the terminal where the last ones
  // left it: a frame cut before them stays cut, for what is sent next.
  if (done > 0) cut_ = done < bytes.size();
  NoteFrameCut(cut_);
  return result;
}

void TerminalHost::Write(std::string_view bytes) {
  if (Send(bytes) == Sent::Cut) Terminate(ExitForSignal(EndSignal()));  // which finishes the host
}

void TerminalHost::SetExitBytes(int column, int row) {
  if (column == exitColumn_ && row == exitRow_ && presenter_.shapeSent() == exitShape_) return;
  exitColumn_ = column;
  exitRow_ = row;
  exitShape_ = presenter_.shapeSent();
  std::string start, end;
  presenter_.GiveBackStart(start);
  presenter_.GiveBackEnd(column, row, end);
  SetSignalExitBytes(start, end);
}

void TerminalHost::Present() {
  if (tooSmall_) return;
  buffer_.clear();
  AppendQuery(buffer_);
  if (clearToSend_) {
    presenter_.Clear(buffer_);
    clearToSend_ = false;
  }
  presenter_.Frame(ScreenMemory(), CursorColumn(), CursorRow(), CursorVisible(), buffer_);
  if (buffer_.empty()) return;
  ++counts_.frames;
  SetExitBytes(CursorColumn(), CursorRow());  // before the first byte goes out
  Write(buffer_);
}

void TerminalHost::ClearAndPaint() {
  buffer_.clear();
  AppendQuery(buffer_);
  presenter_.Clear(buffer_);
  clearToSend_ = false;
  presenter_.Frame(ScreenMemory(), CursorColumn(), CursorRow(), CursorVisible(), buffer_);
  ++counts_.frames;
  SetExitBytes(CursorColumn(), CursorRow());
  Write(buffer_);
}

}  // namespace vantor
