// A stack of up to three saved screens with their cursor positions.
#pragma once

#include <cstdint>

namespace vantor {

inline constexpr int kScreenSaveEntries = 3;
extern int16_t ScreenSaveDepth;

void SetVideoEnable(bool on);
void SaveScreen();
void RestoreScreen();
void ResetScreenSaveStack();  // depth 0, entries cleared: the start of a run

}  // namespace vantor
