// The PC text console: a virtual 80x25 colour or monochrome text mode with its
// screen memory, cursor, BIOS data bytes and mode-select port. The core draws
// only through these procedures; a host (terminal or batch) presents the
// screen and supplies the keys, the tone and the timer.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/mouse.h"
#include "platform/pc/short_string.h"

namespace vantor {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;  // 4000

// BIOS data area offsets within segment 0040.
inline constexpr int kBiosVideoModeOffset = 0x49;
inline constexpr int kBiosCrtBaseOffset = 0x63;     // 16-bit, low byte first
inline constexpr int kBiosModeSelectOffset = 0x65;  // last value of the mode-select register
inline constexpr int kBiosCursorShapeOffset = 0x60;  // 16-bit: end line low, start line high

// Cursor shapes by their start and end scan lines: the normal underline of
// each adapter, and the shape the installer hides the cursor with (a start
// line below the end line).
struct CursorLines {
  uint8_t start;
  uint8_t end;
};
inline constexpr CursorLines kColourCursor = {6, 7};
inline constexpr CursorLines kMonochromeCursor = {12, 13};
inline constexpr CursorLines kHiddenCursor = {15, 0};

// The attribute every write uses. Callers assign it.
extern uint8_t TextAttribute;
// The installer's own output switches, as the defaults menu sets them (Enter
// on its snow and direct-write items makes them follow the new value): on a
// PC, SnowCheck waits for the retrace before each access to a colour
// adapter's screen memory and DirectWrites writes there rather than through
// the BIOS. This virtual console has neither a retrace nor a BIOS path, so
// its writes are the same either way: neither it nor any host reads the
// switches, which only record the menu's choice. ResetConsole sets them to
// false and true.
extern bool SnowCheck;
extern bool DirectWrites;

enum class Adapter : uint8_t { Colour, Monochrome };

// Puts the console into its start-up state for the given adapter: BIOS mode 3
// (colour, CRT base 3D4h, B800) or 7 (monochrome, CRT base 3B4h, B000), a blank
// screen in attribute 7, cursor at (1,1) with the adapter's normal shape.
void ResetConsole(Adapter adapter);

void ClearScreen();       // all cells blank in TextAttribute; cursor to (1,1)
void ClearToEndOfLine();  // blanks from the cursor to column 80; cursor stays
void MoveCursor(int column, int row);
uint8_t CursorColumn();
uint8_t CursorRow();

// Writes width minus length blanks first when the width is larger, then the
// text, advancing the cursor with wrap at column 80 and scroll past row 25.
// Every byte of the text is a code-page-437 glyph, control bytes included.
void WriteText(std::string_view text, int width = 0);
template <int N>
void WriteText(const ShortString<N>& text, int width = 0) {
  WriteText(text.View(), width);
}
// One glyph, as in WriteText; only 8 is not drawn: it moves the cursor one
// column left without erasing.
void WriteChar(uint8_t ch);
void WriteNewLine();  // column 1 of the next row, scrolling at the bottom: the one line end

// Waits for a key and returns its character; an extended key gives 0 and its
// scan code is then waiting. Ctrl-Break (or the end of piped input) writes
// "^C" and a line end and ends the run with exit code 255.
uint8_t ReadKey();
// The same, or, where the host has a mouse, kKeyMouse with a press or a
// wheel turn in `event`. ReadKey and KeyPressed leave the mouse out.
int ReadKeyOrMouse(MouseEvent& event);
bool KeyPressed();  // a character is waiting; never waits

void StartTone(unsigned hertz);
void StopTone();
void Delay(unsigned milliseconds);

// BIOS video function 01h: start line in the high byte, end line in the low.
void SetCursorShape(uint8_t start, uint8_t end);
inline void SetCursorShape(CursorLines lines) { SetCursorShape(lines.start, lines.end); }
uint16_t CursorShape();
// Start 32 (bit 5) or a start line above the end line hides the cursor.
bool CursorVisible();

uint8_t BiosVideoMode();  // the byte at 0040:0049
uint8_t* BiosDataArea();  // the 256 bytes of segment 0040
// 4000 bytes at B000:0000 when BiosVideoMode is 7, else at B800:0000.
uint8_t* ScreenMemory();

// Writes a byte to the port named by the word at 0040:0063, plus 4.
void SetModeRegister(uint8_t value);
// The last write to the mode-select register, for hosts and tests.
struct PortWrite {
  uint16_t port = 0;
  uint8_t value = 0;
  uint32_t count = 0;  // number of writes so far
};
PortWrite LastModeRegisterWrite();

// Cell access for hosts and tests, 1-based column and row.
uint8_t CellChar(int column, int row);
uint8_t CellAttribute(int column, int row);

}  // namespace vantor
