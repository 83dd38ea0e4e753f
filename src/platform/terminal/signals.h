// The signals the terminal host handles and what their handlers share with it.
//
// Ending signals are every signal whose default action ends the process
// without a fault: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
// SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
// SIGSTKFLT and the real-time signals (one that was ignored when the host
// started stays ignored). Outside a wait one ends the process at once with
// 128 + its number, restoring the terminal and writing the final screen's
// text with async-signal-safe calls only; inside a wait (for input, a time
// or room to write) it is a flag like SIGTSTP, SIGCONT and SIGWINCH, and
// every flag wakes a wait for input through the host's self-pipe.
//
// Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) restore
// the terminal the same way and are raised again with the action they had
// before, so that core dumps and the shell's report stay right.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace vantor {

// How long the bytes that end a run wait for a terminal that takes nothing
// (a stalled link, flow control): an ending signal waits no longer.
inline constexpr int kExitGraceMs = 250;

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
// `sharedFlags`, unless -1, are the output's file status flags to put back
// (it shares its open file with others).
void InstallTerminalSignals(int inputFd, int outputFd, int sharedFlags, const WakePipe& wake,
                            const termios& saved);

// Raw mode is on: only then does a signal put the saved modes back and
// write the exit bytes.
void NoteRawMode(bool on);
// What an ending signal writes before the process ends, around the screen's
// text (FormatPlainScreen, in the form SetSignalScreenForm gives): what gives
// the terminal back after the frame last shown (each part cut at 512
// bytes). Both empty (before the first frame): nothing, not even the text.
void SetSignalExitBytes(std::string_view start, std::string_view end);
void SetSignalScreenForm(bool utf8, bool wrapsImmediately);
// What goes before the exit bytes while a frame is only partly written: it
// ends an escape sequence cut in two and leaves the line-drawing set
// (cut at 64 bytes).
void SetSignalCutBytes(std::string_view bytes);
// A frame may be partly written (true: from before its first write until
// its last byte is taken) or is whole (false). The cut bytes are harmless
// where nothing was cut.
void NoteFrameCut(bool cut);
// Where an ending signal writes the final screen as text, after the
// terminal is restored (-1: nowhere).
void SetSignalTranscript(int fd);

// A wait on the wake pipe or for room to write begins or ends.
void NoteWaiting(bool waiting);
// The run is a background job of a shell, which has the terminal: it was
// continued there (bg), and a touch of the terminal would stop it again.
// Async-signal-safe.
bool InTheBackground();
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

// Holds the ending and flag signals back around the few steps that must
// not be cut by a handler: installing the handlers, the end of the run, a
// suspend. Frames are written without it (see NoteFrameCut), so that a
// typed key costs no calls to change the signal mask.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  static int depth_;  // blocks alive; the handlers never make one
  sigset_t previous_;
};

// Waits up to `milliseconds` (negative: without end) until `fd` takes more
// bytes or has failed, with the held-back signals let through for the wait
// alone: a handler that runs ends the wait, an ending signal as a flag (one
// handled by another thread through the wake pipe, which is drained: the
// flags still tell the next wait for input).
void WaitToWrite(int fd, const WakePipe& wake, int milliseconds);

}  // namespace vantor
