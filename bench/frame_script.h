// The screens of a scripted run, as the terminal host would show them: the
// core runs in this process on the sample target with a host that keeps the
// virtual screen before every key. The frame figures present these screens
// through VANTOR's presenter and through ncurses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/console.h"
#include "platform/terminal/profile.h"

namespace vantor::bench {

// What a frame shows after the key before it.
enum class FrameKind {
  First,            // the defaults menu, on a terminal just taken over
  MenuKey,          // Down in the defaults menu
  ColourMenuOpen,   // Enter on "Colors"
  ColourMenuKey,    // Down in the colour menu
  PickerOpen,       // Enter on a colour item
  PickerKey,        // an arrow key in the colour picker
  PickerClose,      // Esc in the picker: back to the colour menu
  ColourMenuClose,  // Esc in the colour menu: back to the defaults menu
  Other,            // shown during a delay or a tone
};

// Names for the table, in the plural where a figure sums several frames.
const char* KindName(FrameKind kind);

struct ShownScreen {
  FrameKind kind;
  std::array<uint8_t, kScreenBytes> cells;
  int cursorColumn, cursorRow;
  bool cursorVisible;
};

// The script: six Downs to "Colors", the colour menu, the picker on item 1
// once round the grid each way, Esc; Down to item 4 (the file names, which
// recolour most of the sample), the picker, a round, Esc, Esc.
std::vector<ShownScreen> RecordScriptScreens();

// The bytes VANTOR's presenter sends for each screen in turn; the first
// frame includes the clear that takes the terminal over.
std::vector<std::string> PresentScreens(const TerminalProfile& profile,
                                        const std::vector<ShownScreen>& screens);

}  // namespace vantor::bench
