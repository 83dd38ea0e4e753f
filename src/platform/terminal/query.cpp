// The terminal host's question whether the terminal takes direct colour. It
// goes out with the start of the run and nothing waits for it: the first
// frame is drawn in the colours the description gives, and an answer that
// the terminal takes direct colour repaints the screen in the exact ones.
// Its answers come in among the keys and are taken out by the decoder.
#include <poll.h>
#include <unistd.h>

#include "platform/terminal/choice.h"
#include "platform/terminal/host.h"

namespace vantor {

namespace {

// How long after the question its answers may still come: a terminal that
// has not answered the sentinel by then does not answer it. Only the end of
// a run that comes sooner waits (the rest of that time), so that no answer
// arrives after the modes are restored, where the terminal would echo it
// into the shell's next command line.
constexpr int kQueryAnswerMs = 100;

}  // namespace

void TerminalHost::AppendQuery(std::string& out) {
  if (!queryToSend_) return;
  out += kDirectColourQuery;  // its state is reset by the clear that follows
  queryToSend_ = false;
  queryOpen_ = true;
  queried_ = Clock::now();
}

void TerminalHost::HandleReplies() {
  replies_.clear();
  decoder_.TakeReplies(replies_);
  for (const std::string& reply : replies_) {
    if (!queryOpen_) return;  // later replies answer no question of ours
    if (NamesGnuScreen(reply)) presenter_.LeaveMouse();
    switch (ReadQueryReply(reply, term_)) {
      case QueryReply::DirectColour:
        if (presenter_.profile().colours != ColourDepth::TrueColour)
          presenter_.UseColours(ColourDepth::TrueColour);
        if (reply.starts_with("\x1b[?")) queryOpen_ = false;  // st's device attributes
        break;
      case QueryReply::Attributes:
        queryOpen_ = false;
        break;
      case QueryReply::NoDirectColour:
      case QueryReply::Other:
        break;
    }
  }
}

void TerminalHost::AwaitQueryAnswers() {
  while (queryOpen_) {
    // What has come is read even once the time is up (one look, no wait):
    // a run that gets the processor late still takes the answers that came
    // in time.
    const long long left = kQueryAnswerMs - MillisecondsSince(queried_);
    pollfd fd = {in_, POLLIN, 0};
    if (poll(&fd, 1, left > 0 ? static_cast<int>(left) : 0) <= 0) return;
    char bytes[256];
    const ssize_t n = read(in_, bytes, sizeof bytes);
    if (n <= 0) return;
    decoded_.clear();  // keys typed meanwhile come after the end: dropped
    decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), decoded_);
    HandleReplies();
    if (left <= 0) return;
  }
}

}  // namespace vantor
