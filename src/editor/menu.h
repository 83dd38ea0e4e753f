// The defaults menu.
#pragma once

#include <cstdint>

namespace vantor {

void DrawMenu(bool colourList);
void DefaultsMenu();

// What a press means on the colour list that DrawMenu(true) draws: as
// PressOnList, with ColourMenuIndex.
struct MenuInput;
uint8_t PressOnColourList(const MenuInput& input);

}  // namespace vantor
