#include "platform/terminal_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/terminfo.h"

namespace vantor {

namespace {

// What the signal handlers share with the host. Termination and hang-up
// are handled at once when they come outside a wait (restoring the terminal
// with async-signal-safe calls only); everything else is a flag that the
// waits notice, woken through a pipe.
volatile sig_atomic_t inWait = 0;
volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t suspendAsked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t rawMode = 0;
int signalInputFd = -1;
int signalOutputFd = -1;
int signalWakeFd = -1;
termios signalSavedModes;
// What leaves the terminal tidy after the frame last shown.
char exitBytes[512];
volatile sig_atomic_t exitLength = 0;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT, SIGWINCH};

void Wake() {
  int saved = errno;
  char byte = 0;
  [[maybe_unused]] ssize_t n = write(signalWakeFd, &byte, 1);
  errno = saved;
}

void OnEndSignal(int signal) {
  if (inWait) {
    endSignal = signal;
    Wake();
    return;
  }
  if (rawMode) {
    [[maybe_unused]] ssize_t n = write(signalOutputFd, exitBytes, static_cast<size_t>(exitLength));
    tcsetattr(signalInputFd, TCSADRAIN, &signalSavedModes);
  }
  _exit(128 + signal);
}
void OnSuspend(int) {
  suspendAsked = 1;
  Wake();
}
void OnContinue(int) {
  continued = 1;
  Wake();
}
void OnResize(int) {
  resized = 1;
  Wake();
}

bool SignalWaiting() { return endSignal || suspendAsked || continued || resized; }

// Holds the handled signals back while the terminal is written to, so that
// no handler cuts a frame or an escape sequence in two.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kHandledSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

void Install(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int s : kHandledSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

bool NamesUtf8(const char* name) {
  std::string lower;
  for (const char* p = name; *p != '\0'; ++p)
    lower += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The locale's character set is UTF-8. A locale that is not installed here
// (one passed on by SSH from another machine, typically) still says what the
// terminal expects by its name.
bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  } else {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {  // the first one set decides
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        utf8 = NamesUtf8(value);
        break;
      }
    }
  }
  std::setlocale(LC_CTYPE, previous.c_str());  // the core's character handling stays as it was
  return utf8;
}

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A terminal whose description is not installed here (a newer emulator's
// own TERM reaching this machine over SSH, typically) is nearly always an
// xterm descendant: it is driven as xterm, or as xterm-256color when its name
// or COLORTERM says that it has more colours.
const char* StandInDescription(const TerminalEnvironment& environment) {
  bool moreColours = environment.term.find("256col") != std::string::npos ||
                     environment.term.find("direct") != std::string::npos ||
                     !environment.colorTerm.empty();
  return moreColours ? "xterm-256color" : "xterm";
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Start(int inputFd, int outputFd) {
  if (!isatty(inputFd) || !isatty(outputFd)) return nullptr;
  TerminalEnvironment environment;
  environment.term = Environment("TERM");
  environment.colorTerm = Environment("COLORTERM");
  if (!LoadTerminfo(outputFd) && !LoadTerminfo(outputFd, StandInDescription(environment)))
    return nullptr;
  environment.noColour = !Environment("NO_COLOR").empty();
  environment.utf8 = LocaleIsUtf8();
  TerminalProfile profile = ReadTerminalProfile(environment);
  if (profile.cursorAddress.empty() || profile.clearScreen.empty()) return nullptr;

  termios saved;
  if (tcgetattr(inputFd, &saved) != 0) return nullptr;
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return nullptr;
  bool linuxConsole = environment.term.rfind("linux", 0) == 0;
  std::unique_ptr<TerminalHost> host(new TerminalHost(inputFd, outputFd, saved, profile,
                                                      environment.utf8, linuxConsole, wake[0],
                                                      wake[1]));
  host->Begin();
  return host;
}

TerminalHost::TerminalHost(int inputFd, int outputFd, const termios& saved,
                           const TerminalProfile& profile, bool utf8, bool linuxConsole,
                           int wakeRead, int wakeWrite)
    : in_(inputFd),
      out_(outputFd),
      saved_(saved),
      presenter_(profile),
      decoder_(utf8),
      linuxConsole_(linuxConsole),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite) {
  for (int i = 0; i < kTerminfoKeyCount; ++i)
    decoder_.AddSequence(TerminfoString(kTerminfoKeys[i].name), kTerminfoKeys[i].scanCode);
}

TerminalHost::~TerminalHost() {
  close(wakeRead_);
  close(wakeWrite_);
}

void TerminalHost::Begin() {
  signalInputFd = in_;
  signalOutputFd = out_;
  signalWakeFd = wakeWrite_;
  signalSavedModes = saved_;
  for (int s : kEndSignals) Install(s, OnEndSignal);
  Install(SIGTSTP, OnSuspend);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
  EnterRawMode();
  SignalBlock block;
  buffer_.clear();
  presenter_.Clear(buffer_);  // the first frame paints the whole screen
  Write(buffer_);
  SetExitBytes(1, 1);
  CheckSize(false);
}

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
  rawMode = 1;
}

void TerminalHost::RestoreModes() {
  tcsetattr(in_, TCSADRAIN, &saved_);
  rawMode = 0;
}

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
  size_t n = bytes.size() < sizeof exitBytes ? bytes.size() : sizeof exitBytes;
  std::memcpy(exitBytes, bytes.data(), n);
  exitLength = static_cast<sig_atomic_t>(n);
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
  SignalBlock block;
  const TerminalProfile& p = presenter_.profile();
  std::string notice = "VANTOR needs a terminal of at least 80x25; this one is " +
                       std::to_string(width) + "x" + std::to_string(height) +
                       ". Please enlarge it.";
  buffer_ = p.resetAttributes + p.clearScreen;
  // Broken between words to the window's width, so that no word is cut.
  size_t lineLength = 0;
  for (size_t start = 0; start < notice.size();) {
    size_t end = notice.find(' ', start);
    if (end == std::string::npos) end = notice.size();
    size_t wordLength = end - start;
    if (lineLength > 0 && lineLength + 1 + wordLength > static_cast<size_t>(width)) {
      buffer_ += "\r\n";
      lineLength = 0;
    } else if (lineLength > 0) {
      buffer_ += ' ';
      ++lineLength;
    }
    buffer_.append(notice, start, wordLength);
    lineLength += wordLength;
    start = end + 1;
  }
  Write(buffer_);
  presenter_.Invalidate();
  SetExitBytes(kScreenColumns, 1);  // ended now, the shell continues below the notice
}

bool TerminalHost::Wait(int milliseconds, bool forInput, bool whileTooSmall) {
  HandleSignals();
  // Input for the screen is not taken while the notice shows: the caller
  // goes on to wait for the size.
  if (forInput && tooSmall_ && !whileTooSmall) return false;
  bool watchInput = forInput;
  pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {in_, POLLIN, 0}};
  int ready = 0;
  inWait = 1;
  if (!SignalWaiting()) ready = poll(fds, watchInput ? 2 : 1, milliseconds);
  inWait = 0;
  if (ready < 0 && errno != EINTR && errno != EAGAIN)
    Terminate(128 + SIGHUP);  // nothing left to wait on
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
    char drain[64];
    while (read(wakeRead_, drain, sizeof drain) > 0) {
    }
  }
  HandleSignals();
  return ready > 0 && watchInput && fds[1].revents != 0;
}

void TerminalHost::HandleSignals() {
  if (endSignal) Terminate(128 + endSignal);
  if (suspendAsked) {
    suspendAsked = 0;
    Suspend();
  }
  if (continued) {  // stopped and continued from outside: the modes may be gone
    continued = 0;
    EnterRawMode();
    CheckSize(true);
  }
  if (resized) {
    resized = 0;
    CheckSize(true);
  }
}

// Ctrl-Z or SIGTSTP: the terminal as it was found, the process stopped; on
// continuing, raw mode again and the whole screen painted afresh. The stop is
// the one the terminal itself would cause, SIGTSTP's own: the system skips it
// where no shell could continue the process (an orphaned process group),
// where a SIGSTOP would leave it stopped for good.
void TerminalHost::Suspend() {
  {
    SignalBlock block;
    buffer_.clear();
    presenter_.Leave(CursorColumn(), CursorRow(), buffer_);
    Write(buffer_);
    RestoreModes();
  }
  Install(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  Install(SIGTSTP, OnSuspend);
  continued = 0;
  EnterRawMode();
  CheckSize(true);
}

void TerminalHost::ReadWaitingInput() {
  pollfd fd = {in_, POLLIN, 0};
  while (poll(&fd, 1, 0) > 0 && fd.revents != 0) {
    char bytes[4096];
    ssize_t n = read(in_, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) Terminate(128 + SIGHUP);  // the terminal has gone away
    std::vector<int> decoded;
    decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), decoded);
    lastInput_ = Clock::now();
    bool suspend = false;
    for (int key : decoded) {
      if (key == kKeySuspend)
        suspend = true;
      else
        keys_.push_back(key);
    }
    if (suspend) Suspend();
    if (static_cast<size_t>(n) < sizeof bytes) break;
  }
  if (decoder_.Incomplete() && MillisecondsSince(lastInput_) >= kEscapeTimeoutMs) {
    std::vector<int> decoded;
    decoder_.Expire(decoded);
    keys_.insert(keys_.end(), decoded.begin(), decoded.end());
  }
}

int TerminalHost::TakeKey() {
  int key = keys_.front();
  keys_.pop_front();
  if (key == kKeyLoneZero) {
    loneZero_ = true;
    return 0;
  }
  return key;
}

int TerminalHost::NextKey() {
  loneZero_ = false;
  for (;;) {
    // While the notice shows, what is typed waits for the screen to come
    // back; only Ctrl-C (ending the run at once) and Ctrl-Z act.
    while (tooSmall_) {
      if (!Wait(-1, true, true)) continue;
      ReadWaitingInput();
      if (std::find(keys_.begin(), keys_.end(), kKeyBreak) != keys_.end()) {
        keys_.clear();
        return kKeyBreak;
      }
    }
    ReadWaitingInput();
    if (!keys_.empty()) return TakeKey();  // typed ahead: no frame in between
    if (decoder_.Incomplete()) {  // the rest of a sequence, or a plain Esc
      long long left = kEscapeTimeoutMs - MillisecondsSince(lastInput_);
      Wait(left > 0 ? static_cast<int>(left) : 0, true);
      continue;
    }
    Present();
    Wait(-1, true);
  }
}

bool TerminalHost::KeyWaiting() {
  if (loneZero_) return false;
  if (keys_.empty()) ReadWaitingInput();
  return !keys_.empty();
}

void TerminalHost::StartTone(unsigned hertz) {
  Present();
  std::string bell;
  if (linuxConsole_)  // the console's bell takes a pitch and a length
    bell = "\x1b[10;" + std::to_string(hertz) + "]\x1b[11;60]";
  bell += '\a';
  Write(bell);
  toneSounding_ = true;
}

void TerminalHost::StopTone() {
  if (toneSounding_ && linuxConsole_) Write("\x1b[10]\x1b[11]");
  toneSounding_ = false;
}

void TerminalHost::Delay(unsigned milliseconds) {
  Present();
  Clock::time_point start = Clock::now();
  for (;;) {  // keys typed meanwhile stay queued
    long long left = static_cast<long long>(milliseconds) - MillisecondsSince(start);
    if (left <= 0) return;
    Wait(static_cast<int>(left), false);
  }
}

void TerminalHost::Finish(int) {
  if (finished_) return;
  finished_ = true;
  SignalBlock block;
  buffer_.clear();
  if (toneSounding_ && linuxConsole_) buffer_ += "\x1b[10]\x1b[11]";
  if (tooSmall_) {  // the notice goes; the screen's text is left in its place
    const TerminalProfile& p = presenter_.profile();
    buffer_ += p.resetAttributes + p.clearScreen + p.showCursor;
    buffer_ += presenter_.PlainText(ScreenMemory());
  } else {
    presenter_.Frame(ScreenMemory(), CursorColumn(), CursorRow(), CursorVisible(), buffer_);
    presenter_.Leave(CursorColumn(), CursorRow(), buffer_);
  }
  Write(buffer_);
  RestoreModes();
}

}  // namespace vantor
