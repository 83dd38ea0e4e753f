// What the operations on the target share: the reading operations' start
// (look-up with the file-name prompt, open, date and time, marker), their
// refusal of a target without its marker, and the end of a run whose
// confirmed write cannot go ahead.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"
#include "target/locate.h"

namespace vantor {

// Draws the screen a reading operation starts on; drawn afresh after each
// file-name prompt.
using StartScreen = void (*)();

// Looks the target up under TargetFileName (FindTarget), showing the
// file-name prompt and starting over with the name typed until it is found
// (a run given --file, or one that shows no screen, ends instead as
// EndForTarget(kTargetNotFound) does); opens it into `file`, records its
// date and time in SavedFileTime, and finds `marker` from `backOff` bytes
// before the end. Returns the marker's file offset with the file still
// open. Without the marker the file is closed and the target refused with
// `refusal` (the run ends).
int32_t OpenTargetAtMarker(DosFile& file, StartScreen startScreen, std::string_view marker,
                           int32_t backOff, std::string_view refusal);

// Shows TargetFileName and the message, two empty lines and the normal
// cursor, and ends the run with exit code 0; a run that shows no screen
// ends as EndForTarget(kTargetWrongVersion) does instead.
[[noreturn]] void RefuseTarget(std::string_view message);

// Why a confirmed write cannot go ahead: the target is not found (gone, or
// no longer opening for reading and writing), or the file found no longer
// holds what was read.
enum class LostWrite : uint8_t { NotFound, NotAsRead };

// Shows `name` and why nothing was written on one line, then an empty line
// and the normal cursor, and ends the run with kExitWriteLost; a run that
// shows no screen says it on standard error instead, naming the target by
// its Linux path.
[[noreturn]] void LoseWrite(const FileName& name, LostWrite why);

// Whether the open `file` holds the `length` bytes at `at`, which lie within
// it (a file of the size read: they were read from there).
bool HoldsBytes(DosFile& file, int32_t at, const uint8_t* bytes, int32_t length);

}  // namespace vantor
