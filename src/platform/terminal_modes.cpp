// The terminal's modes: raw while the host runs, as they were found after.
#include "platform/terminal_host.h"

namespace vantor {

// Raw mode: bytes as they are typed, no echo, no signals from keys (Ctrl-C
// and Ctrl-Z arrive as bytes 3 and 26), no flow control, no output mapping.
void TerminalHost::EnterRawMode() {
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_, TCSADRAIN, &raw);
  NoteRawMode(true);
}

void TerminalHost::RestoreModes() {
  tcsetattr(in_, TCSADRAIN, &saved_);
  NoteRawMode(false);
}

}  // namespace vantor
