// The write of a target as one critical section: from the first write that
// goes into the file through the setting of its stamp and its close, every
// signal that can be held is held, so that no ending signal leaves the file
// with its new values and the time of the write. The mask comes back once
// the file is closed, and a signal held meanwhile acts then.
#pragma once

#include "platform/dos/files.h"

namespace vantor {

// Before a write goes into f; the first of an open holds the signals.
void BeginWriteSection(DosFile& f);
// After f is closed: the signals as they were before its first write.
void EndWriteSection(DosFile& f);

}  // namespace vantor
