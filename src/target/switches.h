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

// The write step of a switch: looks the target up under `found` (which
// becomes the name it was found under) and writes `newByte` behind
// `marker`, in a file that still holds what was read, keeping the date and
// time in SavedFileTime; else the run ends saying that nothing was written
// (LoseWrite, naming the file as `found` named it).
void WriteFlag(std::string_view marker, const FlagRead& read, uint8_t newByte, FileName& found);

// The open file still holds what a switch read: its size, the marker and
// the flag byte.
bool FlagStillRead(DosFile& file, std::string_view marker, const FlagRead& read);

}  // namespace vantor
