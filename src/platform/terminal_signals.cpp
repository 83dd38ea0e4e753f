// The terminal host's signal handlers, the flags they leave and the self-pipe
// through which they wake a wait.
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantor {

namespace {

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
char exitBytes[512];
volatile sig_atomic_t exitLength = 0;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT, SIGWINCH};

// The byte stays in the pipe, so a signal that comes just before the poll still ends it. errno is
// put back because the interrupted code may be about to read it. A failed write on a full pipe
// loses nothing: bytes to wake the wait are already there.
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
    // TCSADRAIN lets the exit bytes reach the terminal before its modes change.
    tcsetattr(signalInputFd, TCSADRAIN, &signalSavedModes);
  }
  // The status a shell reports for a death by signal: SIGTERM, 15, gives 143. _exit skips the exit
  // handlers, which may not run inside a signal handler.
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

// Each handler runs with every handled signal held back.
void Install(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int s : kHandledSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// Clears the flag before the caller acts, so a signal that comes during that work is kept for the
// next call. Several signals before one call count as one.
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
  // Ends when the empty pipe makes the non-blocking read fail.
  while (read(fds_[0], drain, sizeof drain) > 0) {
  }
}

void InstallTerminalSignals(int inputFd, int outputFd, const WakePipe& wake,
                            const termios& saved) {
  // The handlers read these, so they are set before the first Install.
  signalInputFd = inputFd;
  signalOutputFd = outputFd;
  signalWakeFd = wake.writeEnd();
  signalSavedModes = saved;
  for (int s : kEndSignals) Install(s, OnEndSignal);
  Install(SIGTSTP, OnSuspend);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
}

void NoteRawMode(bool on) { rawMode = on ? 1 : 0; }

void SetSignalExitBytes(std::string_view bytes) {
  size_t n = bytes.size() < sizeof exitBytes ? bytes.size() : sizeof exitBytes;
  // A handler running between the copy and the new length would pair new bytes with the old
  // length; a SignalBlock around the call rules that out.
  std::memcpy(exitBytes, bytes.data(), n);
  exitLength = static_cast<sig_atomic_t>(n);
}

void NoteWaiting(bool waiting) { inWait = waiting ? 1 : 0; }

bool SignalWaiting() { return endSignal || suspendAsked || continued || resized; }
int EndSignal() { return endSignal; }
bool TakeSuspendRequest() { return Take(suspendAsked); }
bool TakeContinued() { return Take(continued); }
bool TakeResized() { return Take(resized); }

// Must not be called under a SignalBlock: SIGTSTP would stay pending past raise and reach
// OnSuspend instead of stopping the process.
void StopAsTheTerminalWould() {
  Install(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  Install(SIGTSTP, OnSuspend);
  continued = 0;  // the continue that ended this stop needs no handling
}

SignalBlock::SignalBlock() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kHandledSignals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

// Signals held back meanwhile are delivered here. Putting back the earlier mask lets blocks nest.
SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vantor
