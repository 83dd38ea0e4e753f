// The terminal host's keys: input read and decoded into a queue, handed to
// the core one code at a time, with a frame presented before each wait.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/dos.h"
#include "platform/terminal_host.h"

namespace vantor {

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

}  // namespace vantor
