// The four single flags of the target read together, for a script: each
// byte behind its marker, found as its switch finds it (switches.h).
#pragma once

#include <cstdint>

#include "platform/dos/files.h"
#include "target/switches.h"

namespace vantor {

inline constexpr int kFlagCount = 4;

// The switches in the order the run takes them: NOVICE, VID, INV, MSE.
extern const SwitchParameters* const kFlagSwitches[kFlagCount];

struct FlagReading {
  bool found = false;  // the marker is where its switch looks for it
  uint8_t value = 0;   // the flag byte: as read, then as it is to be written
  FlagRead read;       // what was read, for the write (WriteFlag)
};

// The four flags read from a target already open, in kFlagSwitches' order;
// a flag whose marker is not found is left not found.
void ReadFlagsFrom(DosFile& file, FlagReading (&flags)[kFlagCount]);

}  // namespace vantor
