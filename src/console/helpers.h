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

}  // namespace vantor
