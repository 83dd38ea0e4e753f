// The signals the terminal host handles and what their handlers share with it.
// An ending signal (SIGTERM, SIGHUP, SIGINT) that comes outside a wait ends
// the process at once, restoring the terminal with async-signal-safe calls
// only; inside a wait it is a flag like the others (SIGTSTP, SIGCONT,
// SIGWINCH), and every flag wakes the wait through the host's self-pipe.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace vantor {

// The self-pipe: a handler writes a byte into it, so that a poll on its read
// end ends. Both ends are non-blocking.
class WakePipe {
 public:
  WakePipe() = default;
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  bool Open();  // false when no pipe could be made
  int readEnd() const { return fds_[0]; }
  int writeEnd() const { return fds_[1]; }
  void Drain() const;  // takes away the wake-ups that came

 private:
  int fds_[2] = {-1, -1};
};

// Installs the handlers for the terminal on these descriptors: `saved` is
// the modes an ending signal puts back, `wake` the pipe a flag is told by.
void InstallTerminalSignals(int inputFd, int outputFd, const WakePipe& wake,
                            const termios& saved);

// Raw mode is on: only then does an ending signal put the saved modes back.
void NoteRawMode(bool on);
// What an ending signal writes before the process ends: what leaves the
// terminal tidy after the frame last shown (cut at 512 bytes).
void SetSignalExitBytes(std::string_view bytes);

// A wait on the wake pipe begins or ends.
void NoteWaiting(bool waiting);
// Some signal has come that the host has not handled yet.
bool SignalWaiting();
// The ending signal that came during a wait, or 0.
int EndSignal();
// Each is true once for the signals that came since it was last asked.
bool TakeSuspendRequest();
bool TakeContinued();
bool TakeResized();

// Stops the process with SIGTSTP's own default action and returns once it
// is continued. The system skips that stop where no shell could continue
// the process (an orphaned process group), where a SIGSTOP would leave it
// stopped for good.
void StopAsTheTerminalWould();

// Holds the handled signals back while the terminal is written to, so that
// no handler cuts a frame or an escape sequence in two.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vantor
