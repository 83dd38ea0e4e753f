// The DOS date and time stamp of a target, and the exact times behind the
// stamps given out: GetFileTime and SetFileTime (declared in files.h) are
// here, with what the close needs of them.
#pragma once

#include "platform/dos/files.h"

namespace vantor {

// Gives the file the time SetFileTime asked for, if it asked; called after
// the last write, just before the close. A failure goes unnoticed.
void ApplyPendingStamp(DosFile& f);

// Forgets the exact times behind the stamps given so far (a new run).
void ForgetSeenTimes();

}  // namespace vantor
