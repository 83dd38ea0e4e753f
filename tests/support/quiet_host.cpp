#include "quiet_host.h"

namespace vantor::testing {

int QuietHost::NextKey() {
  if (next_ >= keys_.size()) {
    afterZero_ = false;
    return kKeyBreak;
  }
  const auto key = static_cast<uint8_t>(keys_[next_++]);
  afterZero_ = key == 0 && !afterZero_;
  return key;
}

}  // namespace vantor::testing
