// The terminal host's keys: input read and decoded into a queue, handed to
// the core one code at a time, with a frame presented before each wait.
// The terminal is waited on only when the queue is empty, and read into
// only while the queue has room: what is typed or pasted beyond that stays
// in the kernel's terminal buffer, whose flow control holds the sender back
// until it is read, so no key is lost and the queue stays small.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/pc/terminate.h"
#include "platform/terminal/host.h"
#include "platform/pc/exit_status.h"

namespace vantor {

bool TerminalHost::InputWaiting() {
  pollfd fd = {in_, POLLIN, 0};
  ++inputCounts_.polls;
  return poll(&fd, 1, 0) > 0 && fd.revents != 0;
}

void TerminalHost::ReadInput() {
  // Each byte gives at most one code, so a read of `room` bytes keeps the
  // queue within the bound, but for the few codes of a sequence held
  // across reads.
  if (keys_.size() >= kTypeAheadKeys) return;
  char bytes[kTypeAheadKeys];
  const size_t room = kTypeAheadKeys - keys_.size();
  ++inputCounts_.reads;
  ssize_t n = read(in_, bytes, room);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) Terminate(ExitForSignal(SIGHUP));  // the terminal has gone away
  // A read that took less than it asked for took all that was waiting.
  moreInputMayWait_ = static_cast<size_t>(n) == room;
  decoded_.clear();
  const bool held = decoder_.Incomplete();
  decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), decoded_);
  lastInput_ = Clock::now();
  if (!held) heldSince_ = lastInput_;
  HandleReplies();
  Queue();
}

void TerminalHost::ExpireHeldInput() {
  if (!decoder_.Incomplete() || MillisecondsSince(HeldFrom()) < escapeDelayMs_) return;
  decoded_.clear();
  decoder_.Expire(decoded_);
  Queue();
}

void TerminalHost::Queue() {
  bool suspend = false;
  for (int key : decoded_) {
    if (key == kKeySuspend)
      suspend = true;
    else if (!(tooSmall_ && IsMouseCode(key)))  // a click on the notice means nothing
      keys_.push_back(key);
  }
  inputCounts_.mostQueued = std::max(inputCounts_.mostQueued, keys_.size());
  if (suspend) Suspend();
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

void TerminalHost::DropMouseAhead() {
  while (!keys_.empty() && IsMouseCode(keys_.front())) keys_.pop_front();
}

int TerminalHost::NextKey() { return NextCode(false); }

int TerminalHost::NextKeyOrMouse(MouseEvent& event) {
  int code = NextCode(true);
  if (!IsMouseCode(code)) return code;
  event = MouseOfCode(code);
  return kKeyMouse;
}

int TerminalHost::NextCode(bool mouse) {
  loneZero_ = false;
  for (;;) {
    // While the notice shows, what is typed waits for the screen to come
    // back; only Ctrl-C (ending the run at once) and Ctrl-Z act. With the
    // queue full, the rest waits in the terminal (a Ctrl-C in it too).
    while (tooSmall_) {
      const bool room = keys_.size() < kTypeAheadKeys;
      if (Wait(-1, room, true) && room) ReadInput();
      if (std::find(keys_.begin(), keys_.end(), kKeyBreak) != keys_.end()) {
        keys_.clear();
        return kKeyBreak;
      }
    }
    if (!mouse) DropMouseAhead();
    if (!keys_.empty()) return TakeKey();  // typed ahead: no wait, no frame
    if (decoder_.Incomplete()) {  // the rest of a sequence, or a plain Esc
      // What has come is read before the delay is judged: a run that gets
      // the processor late (a loaded machine) does not cut a sequence whose
      // rest came in time. ExpireHeldInput takes the held bytes only once
      // the delay is over, not when a signal ended the wait.
      long long left = escapeDelayMs_ - MillisecondsSince(HeldFrom());
      if (Wait(left > 0 ? static_cast<int>(left) : 0, true))
        ReadInput();
      else
        ExpireHeldInput();
      continue;
    }
    // Typed ahead beyond the last read: no frame in between. After a read
    // that took all that waited there is nothing to look for.
    if (moreInputMayWait_ && Wait(0, true)) {
      ReadInput();
      continue;
    }
    moreInputMayWait_ = true;  // for the frame and the wait that follow
    Present();
    if (Wait(-1, true)) ReadInput();
  }
}

bool TerminalHost::KeyWaiting() {
  if (loneZero_) return false;
  DropMouseAhead();
  if (keys_.empty()) {
    if (InputWaiting()) ReadInput();
    ExpireHeldInput();
    DropMouseAhead();
  }
  return !keys_.empty();
}

}  // namespace vantor
