/*
 * Sounds the tone, builds padded text, writes it in a given attribute and turns keys and mouse
 * events into menu codes. ColourRole holds copies of WorkingColours, so ApplyColourRoles must run
 * again after those colours, the video mode or MonoOverride change. A menu passes what
 * ReadMenuInput returns to PressOnList, which turns a press into a move or Enter.
 */
#include "console/helpers.h"

#include <cstring>

#include "state/colours.h"
#include "state/run_flags.h"
#include "platform/pc/console.h"

namespace vantor {

void Beep() {
  StartTone(1200);
  Delay(60);
  StopTone();
}

ShortString<80> Replicate(char ch, int16_t count) {
  ShortString<80> result;
  // Clamped first, since a negative count cast to size_t would make memset run far past the text.
  int n = count < 0 ? 0 : (count > 80 ? 80 : count);
  std::memset(result.text, ch, static_cast<size_t>(n));
  result.length = static_cast<uint8_t>(n);
  return result;
}

ShortString<255> CentreText(std::string_view text, uint8_t width) {
  int16_t d = static_cast<int16_t>(width - static_cast<int>(text.size() > 255 ? 255 : text.size()));
  // An odd blank goes to the right: width 10 and 5 characters give d = 5, 2 blanks left, 3 right.
  // Text wider than the field makes both counts negative, so it gets no padding and is not cut.
  auto left = static_cast<int16_t>(static_cast<double>(d) / 2.0);  // truncated toward zero
  return Concat<255>(Replicate(' ', left), text, Replicate(' ', static_cast<int16_t>(d - left)));
}

uint16_t VideoMode() { return BiosVideoMode(); }

void ApplyColourRoles() {
  // Monochrome roles 1 to 12 come from slots 13 to 24.
  int shift = (VideoMode() == 7 || MonoOverride) ? 12 : 0;
  for (int n = 1; n <= 12; ++n) ColourRole[n] = WorkingColours[n + shift];
}

void HideCursor() { SetCursorShape(kHiddenCursor); }

void ShowCursor() { SetCursorShape(VideoMode() == 7 ? kMonochromeCursor : kColourCursor); }

void WriteAt(int16_t column, int16_t row, uint8_t attribute, std::string_view text) {
  if (text.size() > 80) text = text.substr(0, 80);
  TextAttribute = attribute;
  MoveCursor(column, row);
  WriteText(text);
}

uint8_t ReadKeyCode() {
  uint8_t key = ReadKey();
  if (key == 0) key = ReadKey();
  return key;
}

MenuInput ReadMenuInput() {
  MenuInput input;
  MouseEvent event;
  int key = ReadKeyOrMouse(event);
  if (key != kKeyMouse) {
    input.code = static_cast<uint8_t>(key);
    if (input.code == 0) input.code = ReadKey();
    return input;
  }
  if (event.action == MouseAction::WheelUp) {
    input.code = kKeyUp;
  } else if (event.action == MouseAction::WheelDown) {
    input.code = kKeyDown;
  } else {
    input.pressed = true;
    input.column = event.column;
    input.row = event.row;
  }
  return input;
}

uint8_t PressOnList(const MenuInput& input, int firstRow, int count, int firstColumn,
                    int lastColumn, int16_t& index) {
  if (!input.pressed || input.row < firstRow || input.row >= firstRow + count ||
      input.column < firstColumn || input.column > lastColumn)
    return 0;
  // Items count from 1: with firstRow 5, a press on row 7 is item 3.
  const auto item = static_cast<int16_t>(input.row - firstRow + 1);
  if (item == index) return kKeyEnter;
  index = item;
  return 0;
}

}  // namespace vantor
