// The terminal's size: the screen while it is at least 80x25, the size
// notice in its place while it is smaller.
#include "platform/terminal/size.h"

#include <sys/ioctl.h>

#include "platform/pc/console.h"
#include "platform/terminal/host.h"

namespace vantor {

std::string SizeNotice(int width, int height) {
  std::string notice = "VANTOR needs a terminal of at least 80x25; this one is " +
                       std::to_string(width) + "x" + std::to_string(height) +
                       ". Please enlarge it.";
  std::string lines;
  size_t lineLength = 0;
  for (size_t start = 0; start < notice.size();) {
    size_t end = notice.find(' ', start);
    if (end == std::string::npos) end = notice.size();
    size_t wordLength = end - start;
    if (lineLength > 0 && lineLength + 1 + wordLength > static_cast<size_t>(width)) {
      lines += "\r\n";
      lineLength = 0;
    } else if (lineLength > 0) {
      lines += ' ';
      ++lineLength;
    }
    lines.append(notice, start, wordLength);
    lineLength += wordLength;
    start = end + 1;
  }
  return lines;
}

void TerminalHost::CheckSize(bool repaint) {
  winsize size = {};
  int width = kScreenColumns, height = kScreenRows;
  if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    width = size.ws_col;
    height = size.ws_row;
  }
  if (width < kScreenColumns || height < kScreenRows) {
    tooSmall_ = true;
    ShowNotice(width, height);
  } else if (repaint || tooSmall_) {
    tooSmall_ = false;
    ClearAndPaint();
  }
}

void TerminalHost::ShowNotice(int width, int height) {
  buffer_.clear();
  AppendQuery(buffer_);
  // The terminal is the user's while the notice shows: the character set,
  // the attributes, the keypad, the mouse and the cursor as they were
  // found, so that the notice reads as text and can be selected. The
  // screen's return takes them again.
  presenter_.Tidy(buffer_);
  buffer_ += presenter_.profile().clearScreen + SizeNotice(width, height);
  presenter_.Invalidate();
  SetExitBytes(1, 0);  // ended now, the shell goes on below the screen's text
  Write(buffer_);
}

}  // namespace vantor
