// The working copy of the defaults read from the target.
#pragma once

#include <cstdint>

#include "platform/pc/short_string.h"
#include "state/layout.h"

namespace vantor {

// The three booleans hold the byte as read: any value but 0 means true, and
// the menu and the summary show it as "Yes"; the write stores 1 or 0.
struct DefaultsRecordType {
  ColourTable TargetColours = {};
  int16_t SortChoice = 0;
  ShortString<12> FileMask;
  uint8_t ArcUtility = 0;
  uint8_t CheckSnow = 0;
  uint8_t DirectVideo = 0;
  uint8_t ConfirmExit = 0;
  ShortString<6> TargetVersion;
};

extern DefaultsRecordType DefaultsRecord;

}  // namespace vantor
