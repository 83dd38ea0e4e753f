// The colour menu and the attribute picker.
#pragma once

#include <cstdint>

namespace vantor {

extern const int16_t ColourSlotOfItem[11];  // 1..10

void ColourMenu();
uint8_t ColourPicker(uint8_t entryAttribute, int16_t slot);

// The picker's selection box around the grid cell of background b (0..7) and
// foreground f (0..15).
void DrawPickerBox(uint8_t b, uint8_t f);

}  // namespace vantor
