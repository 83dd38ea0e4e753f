// The terminal host's waits: for input, for a time, and for what signals ask,
// each one poll on the wake pipe and, when input is awaited, the input.
#include <poll.h>

#include <cerrno>
#include <csignal>

#include "platform/pc/terminate.h"
#include "platform/terminal/host.h"
#include "platform/pc/exit_status.h"

namespace vantor {

bool TerminalHost::Wait(int milliseconds, bool forInput, bool whileTooSmall) {
  HandleSignals();
  // Input for the screen is not taken while the notice shows: the caller
  // goes on to wait for the size.
  if (forInput && tooSmall_ && !whileTooSmall) return false;
  pollfd fds[2] = {{wake_.readEnd(), POLLIN, 0}, {in_, POLLIN, 0}};
  int ready = 0;
  NoteWaiting(true);
  if (!SignalWaiting()) {
    if (forInput) ++inputCounts_.polls;
    ready = poll(fds, forInput ? 2 : 1, milliseconds);
  }
  NoteWaiting(false);
  if (ready < 0 && errno != EINTR && errno != EAGAIN)
    Terminate(ExitForSignal(SIGHUP));  // nothing left to wait on
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) wake_.Drain();
  HandleSignals();
  return ready > 0 && forInput && fds[1].revents != 0;
}

void TerminalHost::HandleSignals() {
  if (int signal = EndSignal(); signal != 0) Terminate(ExitForSignal(signal));
  if (TakeSuspendRequest()) Suspend();
  if (TakeContinued()) {  // stopped and continued from outside: the modes may be gone
    EnterRawMode();
    CheckSize(true);
  }
  if (TakeResized()) CheckSize(true);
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

}  // namespace vantor
