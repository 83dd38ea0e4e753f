// The terminal host's start and end: taking over the terminal and handing it
// back with the last screen standing.
#include "platform/terminal_host.h"

#include <unistd.h>

#include "platform/console.h"
#include "platform/terminal_choice.h"
#include "platform/terminfo.h"

namespace vantor {

std::unique_ptr<TerminalHost> TerminalHost::Start(int inputFd, int outputFd) {
  if (!isatty(inputFd) || !isatty(outputFd)) return nullptr;
  TerminalEnvironment environment = ReadTerminalEnvironment();
  if (!LoadTerminfo(outputFd) && !LoadTerminfo(outputFd, StandInDescription(environment)))
    return nullptr;
  TerminalProfile profile = ReadTerminalProfile(environment);
  if (profile.cursorAddress.empty() || profile.clearScreen.empty()) return nullptr;

  termios saved;
  // Read before Begin enters raw mode, so that saved holds the modes as found. Every check that
  // can return null comes before Begin, the first step to write to the terminal.
  if (tcgetattr(inputFd, &saved) != 0) return nullptr;
  std::unique_ptr<TerminalHost> host(new TerminalHost(
      inputFd, outputFd, saved, profile, environment.utf8, IsLinuxConsole(environment.term)));
  if (!host->wake_.Open()) return nullptr;
  host->Begin();
  return host;
}

TerminalHost::TerminalHost(int inputFd, int outputFd, const termios& saved,
                           const TerminalProfile& profile, bool utf8, bool linuxConsole)
    : in_(inputFd),
      out_(outputFd),
      saved_(saved),
      presenter_(profile),
      decoder_(utf8),
      linuxConsole_(linuxConsole) {
  // TerminfoString reads the description loaded at the time, so Start has to load it before
  // constructing the host.
  for (int i = 0; i < kTerminfoKeyCount; ++i)
    decoder_.AddSequence(TerminfoString(kTerminfoKeys[i].name), kTerminfoKeys[i].scanCode);
}

TerminalHost::~TerminalHost() = default;

void TerminalHost::Begin() {
  InstallTerminalSignals(in_, out_, wake_, saved_);
  EnterRawMode();
  SignalBlock block;
  buffer_.clear();
  presenter_.Clear(buffer_);  // the first frame paints the whole screen
  Write(buffer_);
  SetExitBytes(1, 1);
  // On a large enough terminal this paints nothing, since tooSmall_ is still false and no repaint
  // is asked for; the first frame is left to Present.
  CheckSize(false);
}

void TerminalHost::Finish(int) {
  if (finished_) return;
  // Set before any output: a second call returns at once, and Present shows nothing more.
  finished_ = true;
  SignalBlock block;
  buffer_.clear();
  buffer_ += ToneStopBytes();
  if (tooSmall_) {  // the notice goes; the screen's text is left in its place
    const TerminalProfile& p = presenter_.profile();
    buffer_ += p.resetAttributes + p.clearScreen + p.showCursor;
    buffer_ += presenter_.PlainText(ScreenMemory());
  } else {
    // Frame is called directly, as Present returns early once finished_ is set; it brings the
    // terminal up to date before Leave adds the closing bytes.
    presenter_.Frame(ScreenMemory(), CursorColumn(), CursorRow(), CursorVisible(), buffer_);
    presenter_.Leave(CursorColumn(), CursorRow(), buffer_);
  }
  Write(buffer_);
  RestoreModes();
}

}  // namespace vantor
