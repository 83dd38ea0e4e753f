// The name=value pairs of --set: read and checked before the target is
// looked at, compared with the target as read, and written.
#pragma once

#include "platform/dos/files.h"
#include "script/long_options.h"
#include "script/settings.h"

namespace vantor {

// Reads every pair without looking at the target: each name must be known
// and named once, each value one the setting takes. Every pair that is not
// gets its message; true when there was none.
bool ReadPairs(const LongOptions& options);

// Compares every pair with the target as read (`flags`, and `identity`,
// the file's): the target must hold each setting named, and a read-only one
// (the file, the version, its mark) must be what the target has. True when
// all are.
bool CheckPairsWithTarget(const FlagReadings& flags, const FileIdentity& identity);

// Writes what the pairs name, through the writes of the full-screen run:
// the defaults' (the values named, and the version, which takes its mark as
// the menu's write gives it) and the switches' (each flag named).
void WriteNamedSettings(FlagReadings& flags);

}  // namespace vantor
