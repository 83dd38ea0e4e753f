// The summary of the new defaults and the write question.
#pragma once

#include <cstdint>

namespace vantor {

// The short name of an archive utility (ARCx, PKARC, PKPAK, PAK); "" for
// any other byte.
const char* ArcUtilityName(uint8_t value);

void SummaryScreen();

}  // namespace vantor
