#include "editor/colour.h"

#include "console/helpers.h"
#include "console/save_stack.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/run_flags.h"
#include "editor/menu.h"
#include "editor/sample.h"
#include "platform/pc/console.h"

namespace vantor {

// Slot of the colour-adapter set that each colour-menu item sets; 12 higher
// on a monochrome adapter.
const int16_t ColourSlotOfItem[11] = {0, 1, 3, 5, 6, 4, 9, 10, 8, 11, 12};

namespace {

constexpr int kColourItemCount = 11;
constexpr int kRestoreItem = 11;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBoxOutside = 15;  // white on black, where the box leaves the grid

constexpr uint8_t kBoxTopLeft = 218, kBoxTopRight = 191, kBoxBottomLeft = 192,
                  kBoxBottomRight = 217, kBoxHorizontal = 196, kBoxVertical = 179;

void BoxChar(int column, int row, uint8_t attribute, uint8_t ch) {
  MoveCursor(column, row);
  TextAttribute = attribute;
  WriteChar(ch);
}

// Bright white on the background of grid column `background`.
uint8_t OnColumn(int background) { return static_cast<uint8_t>(background * 16 + 15); }

// The grid's cells: " x " for each background from column 4, a row for each
// foreground from row 3. A press on the cell the box stands on is Enter, on
// another one moves the box there (code 0); a key's code is as it came.
uint8_t PressOnGrid(const MenuInput& input, uint8_t& b, uint8_t& f) {
  if (!input.pressed) return input.code;
  if (input.column < 4 || input.column > 3 + 3 * 8 || input.row < 3 || input.row > 2 + 16) return 0;
  const auto pressedB = static_cast<uint8_t>((input.column - 4) / 3);
  const auto pressedF = static_cast<uint8_t>(input.row - 3);
  if (pressedB == b && pressedF == f) return kKeyEnter;
  b = pressedB;
  f = pressedF;
  return 0;
}

}  // namespace

void DrawPickerBox(uint8_t b, uint8_t f) {
  const int left = 3 * b + 3, right = 3 * b + 7, top = f + 2;
  const bool firstColumn = b == 0, lastColumn = b == 7, firstRow = f == 0, lastRow = f == 15;

  BoxChar(left, top, firstColumn || firstRow ? kBoxOutside : OnColumn(b - 1), kBoxTopLeft);
  for (int c = left + 1; c <= left + 3; ++c)
    BoxChar(c, top, firstRow ? kBoxOutside : OnColumn(b), kBoxHorizontal);
  BoxChar(right, top, lastColumn || firstRow ? kBoxOutside : OnColumn(b + 1), kBoxTopRight);

  BoxChar(left, top + 1, firstColumn ? kBoxOutside : OnColumn(b - 1), kBoxVertical);
  BoxChar(right, top + 1, lastColumn ? kBoxOutside : OnColumn(b + 1), kBoxVertical);

  BoxChar(left, top + 2, firstColumn || lastRow ? kBoxOutside : OnColumn(b - 1), kBoxBottomLeft);
  for (int c = left + 1; c <= left + 3; ++c)
    BoxChar(c, top + 2, lastRow ? kBoxOutside : OnColumn(b), kBoxHorizontal);
  BoxChar(right, top + 2, lastColumn || lastRow ? kBoxOutside : OnColumn(b + 1), kBoxBottomRight);
}

uint8_t ColourPicker(uint8_t entryAttribute, int16_t slot) {
  // The grid offers backgrounds 0 to 7. An entry attribute with the blink bit
  // set (only a target file can hold one) is placed on the column of its
  // background without the bit, and the bit is kept in every candidate, so
  // that the box stays on the grid and Enter without a move gives the entry
  // value back unchanged.
  auto b = static_cast<uint8_t>((entryAttribute >> 4) & 7);
  auto f = static_cast<uint8_t>(entryAttribute & 15);
  const uint8_t blink = entryAttribute & kBlinkBit;
  const uint8_t entryWorking = WorkingColours[slot];

  TextAttribute = 7;
  ClearScreen();
  SampleDisplay(true);
  WriteAt(8, 1, ColourRole[7], "Color Selections");
  WriteAt(45, 1, ColourRole[7], "Sample Brisko Display");
  WriteAt(1, 21, ColourRole[7], CentreText("Use cursor keys to select color,", 80));
  WriteAt(1, 22, ColourRole[7], CentreText("then <Enter> to accept it, or <ESC> to abort.,", 80));

  MoveCursor(1, 3);
  for (int foreground = 0; foreground <= 15; ++foreground) {
    WriteText("   ");
    for (int background = 0; background <= 7; ++background) {
      TextAttribute = static_cast<uint8_t>(background * 16 + foreground);
      WriteText(" x ");
    }
    TextAttribute = ColourRole[5];
    WriteNewLine();
  }

  uint8_t code = 0;
  do {
    SaveScreen();
    WorkingColours[slot] = static_cast<uint8_t>(blink | (b * 16 + f));
    SampleDisplay(true);
    DrawPickerBox(b, f);
    code = PressOnGrid(ReadMenuInput(), b, f);
    if (code == kKeyRight) ++b;
    if (code == kKeyLeft) --b;
    if (code == kKeyUp) --f;
    if (code == kKeyDown) ++f;
    if (b == 8) b = 0;
    if (b == 255) b = 7;
    if (f == 16) f = 0;
    if (f == 255) f = 15;
    RestoreScreen();
  } while (code != kKeyEnter && code != kKeyEsc);

  if (code == kKeyEsc) WorkingColours[slot] = entryWorking;
  SampleDisplay(true);
  return code == kKeyEnter ? static_cast<uint8_t>(blink | (b * 16 + f)) : entryAttribute;
}

void ColourMenu() {
  for (;;) {
    DrawMenu(true);
    uint8_t code = 0;
    do {
      const MenuInput input = ReadMenuInput();
      code = input.pressed ? PressOnColourList(input) : input.code;
      if (code == kKeyUp) --ColourMenuIndex;
      if (code == kKeyDown) ++ColourMenuIndex;
      if (ColourMenuIndex < 1) ColourMenuIndex = kColourItemCount;
      if (ColourMenuIndex > kColourItemCount) ColourMenuIndex = 1;
      DrawMenu(true);
    } while (code != kKeyEnter && code != kKeyEsc);

    if (code == kKeyEsc) return;

    if (ColourMenuIndex == kRestoreItem) {
      for (int i = 1; i <= kColourSlots; ++i) {
        DefaultsRecord.TargetColours[i] = FactoryColours[i];
        WorkingColours[i] = FactoryColours[i];
      }
      ColourMenuIndex = 1;
      return;
    }

    int16_t slot = ColourSlotOfItem[ColourMenuIndex];
    if (VideoMode() == 7) slot = static_cast<int16_t>(slot + 12);
    DefaultsRecord.TargetColours[slot] = ColourPicker(DefaultsRecord.TargetColours[slot], slot);
    ClearScreen();  // in the attribute the picker's sample left
  }
}

}  // namespace vantor
