// The virtual PC text mode: screen memory, cursor, BIOS bytes and the
// mode-select port, with the writes, wrap and scroll of the BIOS teletype.
#include <array>
#include <cstring>

#include "platform/pc/console.h"
#include "platform/pc/console_host.h"
#include "platform/pc/exit_status.h"
#include "platform/pc/keys.h"
#include "platform/pc/terminate.h"

namespace vantor {

uint8_t TextAttribute = 7;
bool SnowCheck = false;
bool DirectWrites = true;

namespace {

uint8_t colourMemory[kScreenBytes];  // B800:0000
uint8_t monoMemory[kScreenBytes];    // B000:0000
uint8_t biosData[256];
int cursorColumn = 1;
int cursorRow = 1;
PortWrite lastPortWrite;
ConsoleHost* host = nullptr;

uint16_t BiosWord(int offset) {
  return static_cast<uint16_t>(biosData[offset] | (biosData[offset + 1] << 8));
}

void SetBiosWord(int offset, uint16_t value) {
  biosData[offset] = static_cast<uint8_t>(value & 0xFF);
  biosData[offset + 1] = static_cast<uint8_t>(value >> 8);
}

uint8_t* Cell(int column, int row) {
  return ScreenMemory() + ((row - 1) * kScreenColumns + (column - 1)) * 2;
}

void BlankRow(int row) {
  uint8_t* cell = Cell(1, row);
  for (int c = 0; c < kScreenColumns; ++c) {
    cell[2 * c] = ' ';
    cell[2 * c + 1] = TextAttribute;
  }
}

void ScrollUp() {
  uint8_t* screen = ScreenMemory();
  std::memmove(screen, screen + kScreenColumns * 2, (kScreenRows - 1) * kScreenColumns * 2);
  BlankRow(kScreenRows);
}

void NextRow() {
  if (cursorRow >= kScreenRows) {
    ScrollUp();
    cursorRow = kScreenRows;
  } else {
    ++cursorRow;
  }
}

// One glyph at the cursor in TextAttribute; the cursor advances, wrapping
// after column 80 and scrolling past row 25.
void PutGlyph(uint8_t ch) {
  uint8_t* cell = Cell(cursorColumn, cursorRow);
  cell[0] = ch;
  cell[1] = TextAttribute;
  if (++cursorColumn > kScreenColumns) {
    cursorColumn = 1;
    NextRow();
  }
}

// PutGlyph for the leading bytes of `text` that go into the cursor's row, up
// to its end; how many it took.
size_t PutGlyphRun(std::string_view text) {
  const size_t room = static_cast<size_t>(kScreenColumns - cursorColumn + 1);
  const size_t n = text.size() < room ? text.size() : room;
  uint8_t* cell = Cell(cursorColumn, cursorRow);
  for (size_t i = 0; i < n; ++i) {
    cell[2 * i] = static_cast<uint8_t>(text[i]);
    cell[2 * i + 1] = TextAttribute;
  }
  cursorColumn += static_cast<int>(n);
  if (cursorColumn > kScreenColumns) {
    cursorColumn = 1;
    NextRow();
  }
  return n;
}

}  // namespace

void InstallConsoleHost(ConsoleHost* h) { host = h; }
ConsoleHost* CurrentConsoleHost() { return host; }

void ResetConsole(Adapter adapter) {
  std::memset(biosData, 0, sizeof biosData);
  bool mono = adapter == Adapter::Monochrome;
  biosData[kBiosVideoModeOffset] = mono ? 7 : 3;
  SetBiosWord(kBiosCrtBaseOffset, mono ? 0x3B4 : 0x3D4);
  biosData[kBiosModeSelectOffset] = 0x29;  // 80x25 text, video on, blink
  SetCursorShape(mono ? kMonochromeCursor : kColourCursor);
  lastPortWrite = PortWrite{};
  SnowCheck = false;
  DirectWrites = true;
  TextAttribute = 7;
  for (int i = 0; i < kScreenBytes; i += 2) {
    colourMemory[i] = monoMemory[i] = ' ';
    colourMemory[i + 1] = monoMemory[i + 1] = 7;
  }
  cursorColumn = cursorRow = 1;
}

uint8_t BiosVideoMode() { return biosData[kBiosVideoModeOffset]; }
uint8_t* BiosDataArea() { return biosData; }
uint8_t* ScreenMemory() { return BiosVideoMode() == 7 ? monoMemory : colourMemory; }

void SetCursorShape(uint8_t start, uint8_t end) {
  SetBiosWord(kBiosCursorShapeOffset, static_cast<uint16_t>((start << 8) | end));
}
uint16_t CursorShape() { return BiosWord(kBiosCursorShapeOffset); }
bool CursorVisible() {
  uint8_t start = static_cast<uint8_t>(CursorShape() >> 8);
  uint8_t end = static_cast<uint8_t>(CursorShape() & 0xFF);
  return (start & 0x20) == 0 && (start & 0x1F) <= (end & 0x1F);
}

void SetModeRegister(uint8_t value) {
  lastPortWrite.port = static_cast<uint16_t>(BiosWord(kBiosCrtBaseOffset) + 4);
  lastPortWrite.value = value;
  ++lastPortWrite.count;
}
PortWrite LastModeRegisterWrite() { return lastPortWrite; }

uint8_t CellChar(int column, int row) { return Cell(column, row)[0]; }
uint8_t CellAttribute(int column, int row) { return Cell(column, row)[1]; }

void ClearScreen() {
  if (host) host->ScreenClearing();
  for (int row = 1; row <= kScreenRows; ++row) BlankRow(row);
  cursorColumn = cursorRow = 1;
}

void ClearToEndOfLine() {
  for (int column = cursorColumn; column <= kScreenColumns; ++column) {
    uint8_t* cell = Cell(column, cursorRow);
    cell[0] = ' ';
    cell[1] = TextAttribute;
  }
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  cursorColumn = column;
  cursorRow = row;
}
uint8_t CursorColumn() { return static_cast<uint8_t>(cursorColumn); }
uint8_t CursorRow() { return static_cast<uint8_t>(cursorRow); }

// Every byte is a glyph of code page 437: the 7, 10 and 13 of a mask or a
// version read from the target show as the PC shows them, not as a bell or a
// line end. Only WriteNewLine goes to the next line.
void WriteChar(uint8_t ch) {
  if (ch == kKeyBackspace) {
    if (cursorColumn > 1) --cursorColumn;
    return;
  }
  PutGlyph(ch);
}

// PutGlyph for every byte, but a row's run of them at a time: drawing a
// screen is mostly such runs.
void WriteText(std::string_view text, int width) {
  static constexpr auto kBlanks = [] {
    std::array<char, kScreenColumns> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  for (int pad = width - static_cast<int>(text.size()); pad > 0;) {
    const size_t run = static_cast<size_t>(pad < kScreenColumns ? pad : kScreenColumns);
    pad -= static_cast<int>(PutGlyphRun(std::string_view(kBlanks.data(), run)));
  }
  while (!text.empty()) text.remove_prefix(PutGlyphRun(text));
}

void WriteNewLine() {
  cursorColumn = 1;
  NextRow();
}

namespace {

// Ctrl-Break ends the run where a key is read.
int EndOnBreak(int key) {
  if (key == kKeyBreak) {
    WriteText("^C");
    WriteNewLine();
    Terminate(kExitBreak);
  }
  return key;
}

}  // namespace

uint8_t ReadKey() { return static_cast<uint8_t>(EndOnBreak(host ? host->NextKey() : kKeyBreak)); }

int ReadKeyOrMouse(MouseEvent& event) {
  return EndOnBreak(host ? host->NextKeyOrMouse(event) : kKeyBreak);
}

bool KeyPressed() { return host && host->KeyWaiting(); }

void StartTone(unsigned hertz) {
  if (host) host->StartTone(hertz);
}
void StopTone() {
  if (host) host->StopTone();
}
void Delay(unsigned milliseconds) {
  if (host) host->Delay(milliseconds);
}

}  // namespace vantor
