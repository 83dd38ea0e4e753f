// A console host that draws nothing and keeps nothing: keys from a buffer
// (Ctrl-Break once they run out), no transcript, the tone and the delays
// only counted. For runs whose screens are of no interest, as in the
// fuzzers, and as the base of hosts that act while a key is awaited.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/console_host.h"

namespace vantor::testing {

class QuietHost : public ConsoleHost {
 public:
  explicit QuietHost(std::string_view keys = {}, bool monochrome = false)
      : keys_(keys), monochrome_(monochrome) {}

  bool Monochrome() const override { return monochrome_; }
  int NextKey() override;
  // As in the batch host, typed-ahead keys do not count as waiting: only the
  // scan code behind a 0 does, so that no prompt discards the keys given.
  bool KeyWaiting() override { return afterZero_ && next_ < keys_.size(); }
  void StartTone(unsigned) override { ++tones; }
  void StopTone() override {}
  void Delay(unsigned milliseconds) override { delayed += milliseconds; }
  void Present() override {}
  void Finish(int) override {}

  // Keys handed out so far.
  size_t KeysTaken() const { return next_; }

  unsigned tones = 0;
  unsigned long delayed = 0;

 private:
  std::string keys_;
  bool monochrome_ = false;
  size_t next_ = 0;
  bool afterZero_ = false;
};

// The quiet host with a mouse: codes from a list, key bytes (0..255) and
// the mouse's events (MouseCode) among them in the order given. As in the
// terminal host, NextKey drops the events before a key.
class PointingHost : public QuietHost {
 public:
  explicit PointingHost(std::vector<int> codes) : codes_(std::move(codes)) {}
  int NextKey() override;
  int NextKeyOrMouse(MouseEvent& event) override;
  bool KeyWaiting() override;

 private:
  std::vector<int> codes_;
  size_t next_ = 0;
  bool afterZero_ = false;
};

// A press of the button on a cell, and a turn of the wheel, as PointingHost codes.
int PressAt(int column, int row);
int Wheel(bool up);

}  // namespace vantor::testing
