// Small procedures every screen is drawn with, and the colour roles.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/keys.h"
#include "platform/pc/short_string.h"

namespace vantor {

void Beep();  // 1200 Hz for 60 ms
ShortString<80> Replicate(char ch, int16_t count);
ShortString<255> CentreText(std::string_view text, uint8_t width);
uint16_t VideoMode();
void ApplyColourRoles();
void HideCursor();
void ShowCursor();
// Cuts the text to 80 characters, sets TextAttribute, moves the cursor and
// writes the text; the attribute stays current afterwards.
void WriteAt(int16_t column, int16_t row, uint8_t attribute, std::string_view text);
template <int N>
void WriteAt(int16_t column, int16_t row, uint8_t attribute, const ShortString<N>& text) {
  WriteAt(column, row, attribute, text.View());
}

// The menus' and the picker's key: a 0 is replaced by the scan code after it.
uint8_t ReadKeyCode();

// The same with the mouse: a key's code, the wheel's turns as the codes of
// Up and Down, or a press of the button on a cell (`pressed`, code 0).
struct MenuInput {
  uint8_t code = 0;
  bool pressed = false;
  int column = 0, row = 0;
};
MenuInput ReadMenuInput();

// What a press means on a list of `count` items, one a row from `firstRow`,
// each from `firstColumn` to `lastColumn`: on the item `index` names,
// Enter; on another one, `index` moves there and the code is 0 (no key);
// off the list, 0.
uint8_t PressOnList(const MenuInput& input, int firstRow, int count, int firstColumn,
                    int lastColumn, int16_t& index);

}  // namespace vantor
