// The defaults menu.
#pragma once

#include <cstdint>

#include "platform/pc/short_string.h"

namespace vantor {

extern const char* const MainMenuLabels[9];     // 1..8
extern const char* const SortChoiceNames[5];    // 0..4, 12 characters each
extern const char* const ColourMenuLabels[12];  // 1..11

// The 12-character text shown for a sort choice, also outside 0..4.
const char* SortChoiceText(int16_t sortChoice);

// A configured target carries its version with a leading "M"; the menu and
// the summary show it without, and the write puts it back. Takes one
// leading "M" away.
void UnmarkVersion(ShortString<6>& version);

void DrawMenu(bool colourList);
void DefaultsMenu();

// What a press means on the colour list that DrawMenu(true) draws: as
// PressOnList, with ColourMenuIndex.
struct MenuInput;
uint8_t PressOnColourList(const MenuInput& input);

}  // namespace vantor
