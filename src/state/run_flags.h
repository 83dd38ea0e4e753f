// The run's flags and where the menus' bars stand.
#pragma once

#include <cstdint>

namespace vantor {

extern bool Changed;
extern bool MonoOverride;
extern bool DoNovice;
extern bool DoVideo;
extern bool DoSortDir;
extern bool DoMouse;

extern int16_t MenuIndex;        // 1..8
extern int16_t ColourMenuIndex;  // 1..11

}  // namespace vantor
