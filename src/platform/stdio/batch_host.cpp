#include "platform/stdio/batch_host.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/pc/console.h"
#include "platform/pc/write_all.h"

namespace vantor {

BatchHost::BatchHost(int inputFd, int outputFd, bool monochrome)
    : fd_(inputFd), outFd_(outputFd), monochrome_(monochrome) {
  // A reader of the transcript that has gone away makes a write fail with
  // EPIPE rather than end the process, perhaps before the target is written.
  std::signal(SIGPIPE, SIG_IGN);
}

BatchHost BatchHost::FromKeys(std::string_view keys, bool monochrome, std::string* transcript) {
  BatchHost host;
  host.keys_.assign(keys);
  host.monochrome_ = monochrome;
  host.transcript_ = transcript;
  return host;
}

bool BatchHost::Fill() {
  if (fd_ < 0) return false;
  if (next_ > 0) {
    keys_.erase(0, next_);
    next_ = 0;
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      keys_.append(buffer, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    fd_ = -1;
    return false;
  }
}

int BatchHost::NextKey() {
  shown_ = true;
  if (next_ >= keys_.size() && !Fill()) {
    afterZero_ = false;
    return kKeyBreak;
  }
  uint8_t key = static_cast<uint8_t>(keys_[next_++]);
  afterZero_ = key == 0 && !afterZero_;
  return key;
}

// Piped keys are never typeahead: only the scan code after a 0 is "waiting".
bool BatchHost::KeyWaiting() {
  if (!afterZero_) return false;
  return next_ < keys_.size() || Fill();
}

void BatchHost::StartTone(unsigned hertz) {
  ++tones_;
  lastToneHertz_ = hertz;
}
void BatchHost::StopTone() {}
void BatchHost::Delay(unsigned milliseconds) {
  shown_ = true;
  delayed_ += milliseconds;
}

void BatchHost::ScreenClearing() {
  if (shown_) PrintScreen();
  shown_ = false;
}

void BatchHost::Finish(int) { PrintScreen(); }

void BatchHost::PrintScreen() {
  const std::string screen = ScreenAsText();
  if (screen.empty()) return;
  // Pages after the first begin with a form feed.
  const std::string text = printed_ ? "\f" + screen : screen;
  printed_ = true;
  if (transcript_ != nullptr) transcript_->append(text);
  if (outFd_ >= 0 && outputError_ == 0) Send(text);
}

void BatchHost::Send(const std::string& text) {
  outputError_ = WriteAllTo(outFd_, text);
  if (outputError_ == 0) return;
  const std::string line =
      std::string("vantor: the transcript could not be written: ") + std::strerror(outputError_) + "\n";
  WriteAllTo(STDERR_FILENO, line);  // nowhere left to report a failure
}

}  // namespace vantor
