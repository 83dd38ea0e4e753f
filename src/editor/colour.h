// The colour menu and the attribute picker.
#pragma once

#include <cstdint>

namespace vantor {

extern const int16_t ColourSlotOfItem[11];  // 1..10

void ColourMenu();
uint8_t ColourPicker(uint8_t entryAttribute, int16_t slot);

}  // namespace vantor
