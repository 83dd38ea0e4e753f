// The listing --show prints: the target's path, then every setting the
// target holds, one name=value a line or one JSON object.
#pragma once

#include "script/settings.h"

namespace vantor {

// Prints the listing on standard output (kept until it is flushed), from
// the DefaultsRecord and the flags as read.
void PrintSettings(const FlagReadings& flags, bool json);

}  // namespace vantor
