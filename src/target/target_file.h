// What the operations on the target share: the reading operations' start
// (look-up with the file-name prompt, open, date and time, marker), their
// refusal of a target without its marker, and the check that a write goes
// into the file that was read.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos.h"

namespace vantor {

// Draws the screen a reading operation starts on; drawn afresh after each
// file-name prompt.
using StartScreen = void (*)();

// Looks the target up under TargetFileName (FindTarget), showing the
// file-name prompt and starting over with the name typed until it is found
// (a run given --file, or one that shows no screen, ends instead as
// EndForTarget(kTargetNotFound) does); opens it into
// `file`, records its date and time in SavedFileTime and its identity in
// `identity`, and finds `marker` from `backOff` bytes before the end. Returns
// the marker's file offset with the file still open. Without the marker the
// file is closed and the target refused with `refusal` (the run ends).
int32_t OpenTargetAtMarker(DosFile& file, StartScreen startScreen, std::string_view marker,
                           int32_t backOff, std::string_view refusal, FileIdentity& identity);

// Shows TargetFileName and the message, two empty lines and the normal
// cursor, and ends the run with exit code 0; a run that shows no screen
// ends as EndForTarget(kTargetWrongVersion) does instead.
[[noreturn]] void RefuseTarget(std::string_view message);

// `now` (the file opened for a write) is the file `read` was taken from.
bool SameFile(const FileIdentity& now, const FileIdentity& read);

}  // namespace vantor
