// The terminal host's start and end: taking over the terminal and handing it
// back with the last screen standing.
#include "platform/terminal/host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/pc/console.h"
#include "platform/pc/screen_text.h"
#include "platform/pc/write_all.h"
#include "platform/terminal/choice.h"
#include "platform/terminal/terminfo.h"

namespace vantor {

namespace {

// A descriptor of the host's own for writing to the terminal on `fd`, not
// blocking: a new open of the same device, so that the flag does not reach
// the shell and the other programs that share `fd`'s open file. Where the
// device cannot be opened again (a terminal of another user, after su), a
// duplicate of `fd`, whose file status flags come back in `sharedFlags`:
// it is made non-blocking only while the host writes.
int OpenOwnOutput(int fd, int& sharedFlags) {
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  sharedFlags = -1;
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  int own = open(path.c_str(), kFlags);
  if (own < 0) {
    if (const char* name = ttyname(fd)) own = open(name, kFlags);
  }
  if (own >= 0) return own;
  own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own >= 0) sharedFlags = fcntl(own, F_GETFL) & ~O_NONBLOCK;
  return own;
}

std::string TermShown(const std::string& term) {
  return term.empty() ? "TERM (not set)" : "TERM=" + term;
}

const char kSetInstead[] =
    "Set TERM to your terminal's type (for example TERM=xterm-256color), or give\n"
    "the keys on standard input for batch mode; see vantor(1).\n";

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Start(int inputFd, int outputFd,
                                                  std::string* refusal, bool mouse) {
  auto refuse = [refusal](const std::string& why) {
    if (refusal) *refusal = "vantor: " + why;
    return nullptr;
  };
  if (!isatty(inputFd) || !isatty(outputFd))
    return refuse("the keys or the screen are not on a terminal.\n");
  TerminalEnvironment environment = ReadTerminalEnvironment();
  // The library is given no terminal: it would only read the modes and the
  // size of it again, which the host reads itself.
  if (!LoadTerminfo(-1) && !LoadTerminfo(-1, kStandInDescription))
    return refuse(TermShown(environment.term) + " has no terminal description here, nor has " +
                  kStandInDescription + ".\n" + kSetInstead);
  TerminalProfile profile = ReadTerminalProfile(environment);
  if (profile.cursorAddress.empty() || profile.clearScreen.empty()) {
    UnloadTerminfo();
    return refuse(TermShown(environment.term) + " cannot show the 80x25 screen: it has no " +
                  (profile.cursorAddress.empty() ? "cursor addressing" : "way to clear it") +
                  ".\n" + kSetInstead);
  }
  // Button presses and releases only, no motion, in the SGR form, which
  // holds any cell. GNU screen keeps its mouse (see NamesGnuScreen).
  if (mouse && !IsLinuxConsole(environment.term) && !environment.gnuScreen &&
      !TerminfoString("kmous").empty()) {
    profile.mouseOn = "\x1b[?1000h\x1b[?1006h";
    profile.mouseOff = "\x1b[?1006l\x1b[?1000l";
  }

  termios saved;
  if (tcgetattr(inputFd, &saved) != 0)
    return refuse(std::string("the terminal's modes cannot be read: ") + std::strerror(errno) +
                  ".\n");
  int sharedFlags = -1;
  int own = OpenOwnOutput(outputFd, sharedFlags);
  if (own < 0)
    return refuse(std::string("the terminal cannot be written: ") + std::strerror(errno) + ".\n");
  std::unique_ptr<TerminalHost> host(new TerminalHost(
      inputFd, own, saved, profile, environment.utf8, IsLinuxConsole(environment.term)));
  host->sharedFlags_ = sharedFlags;
  host->term_ = environment.term;
  if (!host->wake_.Open()) return refuse(std::string("no pipe: ") + std::strerror(errno) + ".\n");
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
  for (int i = 0; i < kTerminfoKeyCount; ++i)
    decoder_.AddSequence(TerminfoString(kTerminfoKeys[i].name), kTerminfoKeys[i].scanCode);
  // Cancel (CAN) ends an escape sequence cut in two; outside one it does
  // nothing. The line-drawing set is left too, wherever the cut came.
  cutBytes_ = "\x18";
  if (profile.glyphs == GlyphSet::LineDrawing) cutBytes_ += profile.exitLineDrawing;
}

TerminalHost::~TerminalHost() { close(out_); }

void TerminalHost::Begin() {
  SetSignalExitBytes("", "");  // nothing to tidy before the first frame
  SetSignalCutBytes(cutBytes_);
  const TerminalProfile& p = presenter_.profile();
  SetSignalScreenForm(p.glyphs == GlyphSet::Utf8, p.wrapsImmediately);
  SetSignalTranscript(-1);
  InstallTerminalSignals(in_, out_, sharedFlags_, wake_, saved_);
  EnterRawMode();
  // The clear, and the question where there is one, go out with the first
  // frame: one write, which paints the whole screen.
  queryToSend_ = presenter_.profile().askDirectColour;
  clearToSend_ = true;
  CheckSize(false);
}

void TerminalHost::WriteFinalScreenTo(int fd) {
  transcriptFd_ = fd;
  SetSignalTranscript(fd);
}

void TerminalHost::Finish(int) {
  SignalBlock block;  // what ends the run is not cut by a signal
  // Ended in the background (an ending signal during a wait, after bg), the
  // run leaves the terminal to the shell that has it, as a handler does: its
  // bytes would cover the shell's screen, and setting the modes would stop
  // it again before it could end.
  if (!InTheBackground()) GiveBackTerminal();
  NoteRawMode(false);

  if (transcriptFd_ < 0) return;
  SetSignalTranscript(-1);
  WriteAllTo(transcriptFd_, ScreenAsText());
}

void TerminalHost::GiveBackTerminal() {
  buffer_.clear();
  if (cut_) buffer_ += cutBytes_;  // an ending signal cut the last frame
  buffer_ += ToneStopBytes();
  // The screen's text stays, in the terminal's own colours; where the
  // notice stands, the shell goes on below the text.
  presenter_.GiveBack(ScreenMemory(), tooSmall_ ? 1 : CursorColumn(), tooSmall_ ? 0 : CursorRow(),
                      buffer_);
  if (Send(buffer_) == Sent::Cut) {  // the terminal took nothing for a while: only what tidies
    buffer_.clear();
    if (cut_) buffer_ += cutBytes_;
    presenter_.Tidy(buffer_);
    presenter_.GiveBackEnd(CursorColumn(), CursorRow(), buffer_);
    Send(buffer_);
  }
  AwaitQueryAnswers();
  RestoreModes();
}

}  // namespace vantor
