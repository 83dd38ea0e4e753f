// The line editor and the yes/no prompt.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/pc/short_string.h"

namespace vantor {

// A set of key codes that end an edit.
struct KeySet {
  uint64_t bits[4] = {};
  KeySet(std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys) bits[k >> 6] |= uint64_t{1} << (k & 63);
  }
  bool Contains(uint8_t k) const { return (bits[k >> 6] >> (k & 63)) & 1; }
};

void EditLine(ShortString<255>& text, int16_t maxLength, int column, int row,
              const KeySet& terminators, uint8_t& lastKey);
bool AskYesNo(bool defaultAnswer);

}  // namespace vantor
