// What a run says of its writes into the target and of its waits: the note
// after a write that failed partway (which settings reached the file), and
// the notice while it waits for another program to finish with the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"

namespace vantor {

// The values a write changes, each with the name the run's messages give
// it ("Sort", or "sort" in a script), its file offset and its bytes before
// and after (at most 24), noted as WriteValue writes them into the open
// target (sent when it is closed). A value whose bytes stay the same is
// not part of the write. `subject` is what the messages call the target on
// the screen.
void BeginWritePlan(std::string_view subject);
void WriteValue(DosFile& file, std::string_view label, int32_t at, const uint8_t* before, const uint8_t* after,
                int32_t length);
// Whether a value planned changes a byte.
bool PlanChangesBytes();

// Closes the file the plan's write went into, which commits it (CloseFile),
// and notes that the run has written into the target when it changed a
// byte, and that the file did not take its date and time back when the
// file system refused them (StampLost; a script says it on standard error).
void CommitTargetWrite(DosFile& file);

// Puts the notices in place in the DOS services: a run starts with it.
void InstallTargetNotices();

}  // namespace vantor
