// The terminal's modes: raw while the host runs, as they were found after.
// They change at once (TCSANOW): output is processed as it is written, so
// waiting for it to drain gains nothing, and on a stalled terminal it would
// never end.
#include <sys/ioctl.h>

#include "platform/terminal/host.h"

namespace vantor {

namespace {

// tcsetattr, as one call: the C library's reads the modes before and after
// setting them. Its termios starts with the kernel's own, which TCSETS
// takes (TCSANOW).
void SetModes(int fd, const termios& modes) {
#ifdef TCSETS
  ioctl(fd, TCSETS, &modes);
#else
  tcsetattr(fd, TCSANOW, &modes);
#endif
}

}  // namespace

// Raw mode: bytes as they are typed, no echo, no signals from keys (Ctrl-C
// and Ctrl-Z arrive as bytes 3 and 26), no flow control, no output mapping.
void TerminalHost::EnterRawMode() {
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  NoteRawMode(true);  // first: a signal that comes in between restores the modes
  SetModes(in_, raw);
}

void TerminalHost::RestoreModes() {
  SetModes(in_, saved_);
  NoteRawMode(false);
}

}  // namespace vantor
