// The four single-setting switches: one operation over a table of parameters.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"
#include "target/locate.h"

namespace vantor {

struct SwitchParameters {
  const char* marker;        // "NOVICE=", "VID=", "INV=", "MSE="
  int32_t backOff;           // 300 or 1350
  bool beepAfterWrite;       // NOVICE only
  const char* questionWhenSet;    // asked when the flag byte is not 0
  const char* questionWhenClear;  // asked when it is 0
  const char* resultSet;          // shown after writing 1
  const char* resultClear;        // shown after writing 0
};

extern const SwitchParameters kNoviceSwitch;
extern const SwitchParameters kVideoSwitch;
extern const SwitchParameters kSortDirSwitch;
extern const SwitchParameters kMouseSwitch;

void SettingSwitch(const SwitchParameters& parameters);

// What a switch read and its write relies on.
struct FlagRead {
  int32_t size = 0;            // the file's size
  int32_t markerPosition = 0;  // the marker's file offset
  uint8_t flagByte = 0;        // the byte behind the marker
};

}  // namespace vantor
