// The batch host: keys are the bytes of standard input (or of a buffer, in
// tests), taken as PC key codes. Nothing is drawn while the run goes on; the
// output is a transcript of the screens the user would have seen: each screen
// that was shown while waiting for a key or a delay is printed as UTF-8 text
// when it is cleared, and the final screen when the run ends. Pages after
// the first begin with a form feed. Each page goes out as it is printed and
// nothing of it is kept, so the host's memory stays flat however long the run.
//
// A transcript that cannot be written does not stop the run: the target
// matters more. The first failure is said on standard error, once, and no
// more pages are written; a reader that has gone away gets no SIGPIPE.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc/console_host.h"
#include "platform/pc/screen_text.h"

namespace vantor {

class BatchHost : public ConsoleHost {
 public:
  // Keys from a file descriptor (standard input), pages written to outputFd.
  explicit BatchHost(int inputFd, int outputFd, bool monochrome = false);
  // Keys from a buffer; the pages appended to *transcript when one is given,
  // else printed nowhere.
  static BatchHost FromKeys(std::string_view keys, bool monochrome = false, std::string* transcript = nullptr);

  bool Monochrome() const override { return monochrome_; }
  int NextKey() override;
  bool KeyWaiting() override;
  void StartTone(unsigned hertz) override;
  void StopTone() override;
  void Delay(unsigned milliseconds) override;
  void Present() override {}
  void ScreenClearing() override;
  void Finish(int exitCode) override;

  // What the run asked of the host, for tests.
  unsigned tones() const { return tones_; }
  unsigned lastToneHertz() const { return lastToneHertz_; }
  unsigned long delayedMilliseconds() const { return delayed_; }
  // The errno value of the write of the transcript that failed; 0 while none has.
  int outputError() const { return outputError_; }
  size_t keysLeft() const { return keys_.size() - next_ + (fd_ >= 0 ? 1 : 0); }

 private:
  BatchHost() = default;
  bool Fill();  // reads more input from the descriptor; false at its end
  void PrintScreen();
  void Send(const std::string& text);  // to the output descriptor

  int fd_ = -1;
  int outFd_ = -1;
  bool monochrome_ = false;
  std::string keys_;
  size_t next_ = 0;
  bool afterZero_ = false;  // the last key returned was a 0
  bool shown_ = false;      // the screen was shown (a key wait or a delay) since its last clear
  bool printed_ = false;    // a page has been printed
  std::string* transcript_ = nullptr;  // where FromKeys's pages go
  int outputError_ = 0;
  unsigned tones_ = 0;
  unsigned lastToneHertz_ = 0;
  unsigned long delayed_ = 0;
};

}  // namespace vantor
