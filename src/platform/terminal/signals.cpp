// The terminal host's signal handlers, the flags they leave and the self-pipe
// through which they wake a wait.
#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/pc/console.h"
#include "platform/pc/screen_text.h"
#include "platform/terminal/glyphs.h"
#include "platform/pc/exit_status.h"
#include "platform/pc/write_all.h"

namespace vantor {

namespace {

volatile sig_atomic_t inWait = 0;
volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t suspendAsked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t rawMode = 0;
volatile sig_atomic_t frameCut = 0;
int signalInputFd = -1;
int signalOutputFd = -1;
int signalOutputFlags = -1;
int signalWakeFd = -1;
volatile sig_atomic_t transcriptFd = -1;
termios signalSavedModes;
// Two sets of exit bytes: the one not in use is filled and then made the
// one in use, so that a handler that runs meanwhile finds whole bytes.
struct ExitBytes {
  char start[512];
  size_t startLength = 0;
  char end[512];
  size_t endLength = 0;
};
ExitBytes exitBytes[2];
volatile sig_atomic_t exitInUse = 0;
bool screenUtf8 = false;
bool screenWrapsImmediately = false;
char plainScreen[kPlainScreenBytes];
char cutBytes[64];
volatile sig_atomic_t cutLength = 0;
char screenText[kScreenTextBytes];
// The action each fault had before the host's handler: taken again for the
// fault's second raising.
struct sigaction previousFaultAction[NSIG];

constexpr int kFixedEndSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kFlagSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

template <typename Action>
void ForEachEndSignal(Action action) {
  for (int s : kFixedEndSignals) action(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) action(s);
}

// The signals a SignalBlock holds back and each handler runs with, made once.
const sigset_t& HeldSignals() {
  static const sigset_t held = [] {
    sigset_t set;
    sigemptyset(&set);
    ForEachEndSignal([&set](int s) { sigaddset(&set, s); });
    for (int s : kFlagSignals) sigaddset(&set, s);
    return set;
  }();
  return held;
}

// Writes what the descriptor takes of the bytes, waiting up to
// kExitGraceMs each time it takes nothing. Async-signal-safe.
void WriteWithGrace(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    pollfd room = {fd, POLLOUT, 0};
    if (n < 0 && errno == EAGAIN && poll(&room, 1, kExitGraceMs) > 0) continue;
    return;  // gone, or stalled past the grace
  }
}

// The terminal as it was found, from a handler: the bytes that end a cut
// frame if one is cut, the exit bytes around the screen's text, the modes.
// In the background the terminal is left alone: it is the shell's, whose
// screen the text would cover, and setting its modes would stop the process
// again (SIGTTOU) inside the handler, so that the signal never ended it.
void RestoreTerminalFromHandler() {
  if (!rawMode) return;
  if (InTheBackground()) {
    rawMode = 0;
    return;
  }
  if (signalOutputFlags >= 0) fcntl(signalOutputFd, F_SETFL, signalOutputFlags | O_NONBLOCK);
  if (frameCut) WriteWithGrace(signalOutputFd, cutBytes, static_cast<size_t>(cutLength));
  const ExitBytes& exit = exitBytes[exitInUse];
  std::atomic_signal_fence(std::memory_order_acquire);
  if (exit.startLength > 0 || exit.endLength > 0) {
    WriteWithGrace(signalOutputFd, exit.start, exit.startLength);
    WriteWithGrace(signalOutputFd, plainScreen,
                   FormatPlainScreen(ScreenMemory(), screenUtf8, screenWrapsImmediately,
                                     plainScreen));
    WriteWithGrace(signalOutputFd, exit.end, exit.endLength);
  }
  if (signalOutputFlags >= 0) fcntl(signalOutputFd, F_SETFL, signalOutputFlags);
  tcsetattr(signalInputFd, TCSANOW, &signalSavedModes);
  rawMode = 0;
}

void WriteTranscriptFromHandler() {
  int fd = transcriptFd;
  if (fd < 0) return;
  transcriptFd = -1;
  WriteAllTo(fd, screenText, FormatScreenText(screenText));
}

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
  RestoreTerminalFromHandler();
  WriteTranscriptFromHandler();
  _exit(ExitForSignal(signal));
}

// Returning delivers the fault raised here again (held back until then)
// with the action it had before, the system's own for a core dump.
void OnFault(int signal) {
  int saved = errno;
  RestoreTerminalFromHandler();
  sigaction(signal, &previousFaultAction[signal], nullptr);
  raise(signal);
  errno = saved;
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

// Installs the handler; the action it replaces comes back in `previous`.
void Install(int signal, void (*handler)(int), struct sigaction* previous = nullptr) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = HeldSignals();
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, previous);
}

bool Take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

}  // namespace

WakePipe::~WakePipe() {
  if (fds_[0] >= 0) close(fds_[0]);
  if (fds_[1] >= 0) close(fds_[1]);
}

bool WakePipe::Open() { return pipe2(fds_, O_NONBLOCK | O_CLOEXEC) == 0; }

void WakePipe::Drain() const {
  char drain[64];
  while (read(fds_[0], drain, sizeof drain) > 0) {
  }
}

void InstallTerminalSignals(int inputFd, int outputFd, int sharedFlags, const WakePipe& wake,
                            const termios& saved) {
  signalInputFd = inputFd;
  signalOutputFd = outputFd;
  signalOutputFlags = sharedFlags;
  signalWakeFd = wake.writeEnd();
  signalSavedModes = saved;
  // A signal the process was started with ignored (nohup, a background job
  // of a script) stays ignored: held back while the handler is in, it is
  // dropped when the ignoring comes back.
  SignalBlock block;
  ForEachEndSignal([](int s) {
    struct sigaction previous;
    Install(s, OnEndSignal, &previous);
    if (previous.sa_handler == SIG_IGN) sigaction(s, &previous, nullptr);
  });
  for (int s : kFaultSignals) {
    struct sigaction previous;
    Install(s, OnFault, &previous);
    if (previous.sa_handler != OnFault) {  // a second host keeps the first one's
      if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
      previousFaultAction[s] = previous;
    }
  }
  Install(SIGTSTP, OnSuspend);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
}

void NoteRawMode(bool on) { rawMode = on ? 1 : 0; }

void SetSignalExitBytes(std::string_view start, std::string_view end) {
  const int next = 1 - exitInUse;
  ExitBytes& exit = exitBytes[next];
  exit.startLength = start.size() < sizeof exit.start ? start.size() : sizeof exit.start;
  std::memcpy(exit.start, start.data(), exit.startLength);
  exit.endLength = end.size() < sizeof exit.end ? end.size() : sizeof exit.end;
  std::memcpy(exit.end, end.data(), exit.endLength);
  std::atomic_signal_fence(std::memory_order_release);
  exitInUse = next;
}

void SetSignalScreenForm(bool utf8, bool wrapsImmediately) {
  screenUtf8 = utf8;
  screenWrapsImmediately = wrapsImmediately;
}

void SetSignalCutBytes(std::string_view bytes) {
  size_t n = bytes.size() < sizeof cutBytes ? bytes.size() : sizeof cutBytes;
  std::memcpy(cutBytes, bytes.data(), n);
  cutLength = static_cast<sig_atomic_t>(n);
}

void NoteFrameCut(bool cut) { frameCut = cut ? 1 : 0; }

void SetSignalTranscript(int fd) { transcriptFd = fd; }

void NoteWaiting(bool waiting) { inWait = waiting ? 1 : 0; }

bool InTheBackground() {
  const pid_t foreground = tcgetpgrp(signalInputFd);
  return foreground > 0 && foreground != getpgrp();
}

bool SignalWaiting() { return endSignal || suspendAsked || continued || resized; }
int EndSignal() { return endSignal; }
bool TakeSuspendRequest() { return Take(suspendAsked); }
bool TakeContinued() { return Take(continued); }
bool TakeResized() { return Take(resized); }

void StopAsTheTerminalWould() {
  Install(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  Install(SIGTSTP, OnSuspend);
  continued = 0;  // the continue that ended this stop needs no handling
}

// Blocks nest (a frame's write inside Present's block): only the outermost
// changes the mask, so a frame costs two calls however deep it is held.
int SignalBlock::depth_ = 0;

SignalBlock::SignalBlock() {
  if (depth_++ > 0) return;
  sigset_t set = HeldSignals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalBlock::~SignalBlock() {
  if (--depth_ > 0) return;
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void WaitToWrite(int fd, const WakePipe& wake, int milliseconds) {
  sigset_t during;
  sigprocmask(SIG_SETMASK, nullptr, &during);
  ForEachEndSignal([&during](int s) { sigdelset(&during, s); });
  for (int s : kFlagSignals) sigdelset(&during, s);
  timespec limit = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  pollfd fds[2] = {{fd, POLLOUT, 0}, {wake.readEnd(), POLLIN, 0}};
  NoteWaiting(true);
  int ready = ppoll(fds, 2, milliseconds < 0 ? nullptr : &limit, &during);
  NoteWaiting(false);
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) wake.Drain();
}

}  // namespace vantor
