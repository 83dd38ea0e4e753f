// The label tables of the defaults menu and of the colour menu, which the
// sample display names its setting line after.
#pragma once

namespace vantor {

extern const char* const MainMenuLabels[9];     // 1..8
extern const char* const ColourMenuLabels[12];  // 1..11

}  // namespace vantor
