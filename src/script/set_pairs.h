// The name=value pairs of --set: read and checked before the target is
// looked at, compared with the target as read, and what differs written.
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

// Puts every value named into the DefaultsRecord and `flags`, and notes the
// settings whose bytes in the file change: those that do not hold the value
// already (compared as the bytes that would be written: a value in the form
// --show prints for this file is the file's own), and, when a value of the
// defaults block changes, the version, which takes its mark as the menu's
// write gives it. The count of the changed settings.
int PlanChanges(FlagReadings& flags);

// Writes the bytes of the changed settings into the open target (sent when
// it is closed).
void WriteChanges(DosFile& file);

// One line on standard output for each changed setting, in the order
// --show prints them: "name: old -> new", the values in --show's forms.
void PrintChanges();

}  // namespace vantor
