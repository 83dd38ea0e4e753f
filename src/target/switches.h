// The four single-setting switches: one operation over a table of parameters.
#pragma once

#include <cstdint>

#include "platform/dos.h"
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

// The write step of a switch: looks the target up under `found` (which
// becomes the name it was found under) and writes `newByte` at
// flagPosition, keeping the date and time in SavedFileTime. False, with
// nothing written, when the file read (`readIdentity`) is no longer there.
bool WriteFlag(PathText& found, int32_t flagPosition, uint8_t newByte, const FileIdentity& readIdentity);

}  // namespace vantor
