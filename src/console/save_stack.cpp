/*
 * Keeps screen images and cursor positions in a fixed array, last saved first restored, with video
 * switched off around each copy. ScreenSaveDepth is both the count and the index of the top entry.
 */
#include "console/save_stack.h"

#include <cstring>

#include "platform/pc/console.h"

namespace vantor {

int16_t ScreenSaveDepth = 0;

namespace {

struct SaveEntry {
  uint8_t image[kScreenBytes];
  uint16_t column;
  uint16_t row;
};
SaveEntry entries[kScreenSaveEntries + 1];  // 1..3

}  // namespace

void SetVideoEnable(bool on) {
  uint8_t last = BiosDataArea()[kBiosModeSelectOffset];
  // Subtracting 8 clears bit 3 only if the BIOS byte has it set: 0x2D gives 0x25.
  SetModeRegister(on ? static_cast<uint8_t>(last | 8) : static_cast<uint8_t>(last - 8));
}

void SaveScreen() {
  // A save at full depth is dropped, so its matching restore would pop an older screen.
  if (ScreenSaveDepth >= kScreenSaveEntries) return;
  SaveEntry& entry = entries[++ScreenSaveDepth];
  SetVideoEnable(false);
  entry.column = CursorColumn();
  entry.row = CursorRow();
  std::memcpy(entry.image, ScreenMemory(), kScreenBytes);
  SetVideoEnable(true);
}

void RestoreScreen() {
  if (ScreenSaveDepth <= 0) return;
  const SaveEntry& entry = entries[ScreenSaveDepth];
  SetVideoEnable(false);
  std::memcpy(ScreenMemory(), entry.image, kScreenBytes);
  MoveCursor(entry.column, entry.row);
  SetVideoEnable(true);
  --ScreenSaveDepth;
}

void ResetScreenSaveStack() {
  ScreenSaveDepth = 0;
  std::memset(entries, 0, sizeof entries);
}

}  // namespace vantor
