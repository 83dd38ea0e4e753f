/*
 * Hands out prepared keys or mouse codes one at a time and returns kKeyBreak once they run out, so
 * a run waiting for input can end.
 */
#include "quiet_host.h"

namespace vantor::testing {

int QuietHost::NextKey() {
  if (next_ >= keys_.size()) {
    afterZero_ = false;
    return kKeyBreak;
  }
  const auto key = static_cast<uint8_t>(keys_[next_++]);
  // A 0 announces a scan code, but a 0 right after it is that code: for 0, 0 the flag goes true,
  // then false.
  afterZero_ = key == 0 && !afterZero_;
  return key;
}

int PointingHost::NextKeyOrMouse(MouseEvent& event) {
  if (next_ >= codes_.size()) {
    afterZero_ = false;
    return kKeyBreak;
  }
  const int code = codes_[next_++];
  if (IsMouseCode(code)) {
    event = MouseOfCode(code);
    afterZero_ = false;
    return kKeyMouse;
  }
  afterZero_ = code == 0 && !afterZero_;
  return code;
}

int PointingHost::NextKey() {
  MouseEvent event;
  // Mouse events are consumed and dropped; the loop ends because an exhausted list gives
  // kKeyBreak.
  for (;;)
    if (int code = NextKeyOrMouse(event); code != kKeyMouse) return code;
}

bool PointingHost::KeyWaiting() { return afterZero_ && next_ < codes_.size(); }

int PressAt(int column, int row) {
  return MouseCode(MouseEvent{MouseAction::Press, static_cast<uint8_t>(column),
                              static_cast<uint8_t>(row)});
}

int Wheel(bool up) {
  return MouseCode(MouseEvent{up ? MouseAction::WheelUp : MouseAction::WheelDown, 1, 1});
}

}  // namespace vantor::testing
