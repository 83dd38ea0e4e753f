// What the operations on the target share: the reading operations' start
// (look-up with the file-name prompt, open, date and time, marker), their
// refusal of a target without its marker, and the end of a run whose
// confirmed write cannot go ahead.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/files.h"
#include "platform/dos/locks.h"
#include "target/locate.h"

namespace vantor {

// Draws the screen a reading operation starts on; drawn afresh after each
// file-name prompt.
using StartScreen = void (*)();

// Looks the target up under TargetFileName (FindTarget), showing the
// file-name prompt and starting over with the name typed until it is found
// (a run given --file, or one that shows no screen, ends instead as
// EndForTarget(kTargetNotFound) does); opens it into `file` and holds it
// locked as `lock` says, records its date and time in SavedFileTime, and
// finds `marker` from `backOff` bytes before the end. Returns the marker's
// file offset with the file still open, under a shared lock. Without the
// marker, or for a file too large to be a Brisko program file, the file is
// closed and the target refused (with `refusal`, or RefuseTooLarge; the run
// ends).
int32_t OpenTargetAtMarker(DosFile& file, StartScreen startScreen, std::string_view marker,
                           int32_t backOff, std::string_view refusal);

// Looks the target up (FindTarget) under `found`, a copy of the name asked
// for, which becomes the name it is found under; opens it as TargetAccess
// says and locks it as `lock` says (a copy opened for reading only takes a
// shared lock). A copy saved over it while an exclusive lock was awaited is
// looked up afresh, a few times over; when copies keep coming, or the
// target is not found, nothing is left open and the result says which.
enum class TargetOpen : uint8_t { Held, NotFound, KeptReplaced };
TargetOpen OpenLockedTarget(DosFile& file, FileName& found, FileLock lock);

// Shows TargetFileName and the message, two empty lines and the normal
// cursor, and ends the run with exit code 0; a run that shows no screen
// ends as EndForTarget(kTargetWrongVersion) does instead.
[[noreturn]] void RefuseTarget(std::string_view message);
// The same for a file of 2 GiB or more: too large to be a Brisko program
// file, which none is.
[[noreturn]] void RefuseTooLarge();

// The start of a confirmed write: looks the target up again under `found`
// (which becomes the name it is found under), without a prompt, opens it
// and holds it locked against every other run until it is closed. When it
// is gone the run ends saying so (LoseWrite, naming `asked`). A copy saved
// over it while the lock was awaited is looked up afresh. The caller checks
// that it still holds what was read.
void OpenTargetForWrite(DosFile& file, FileName& found, const FileName& asked);

// Notes whether the open target's date and time can be given back after
// the write about to be made (StampLost, which the run then says); a
// script that was not told to write all the same ends instead, writing
// nothing (kExitStampNotKept).
void CheckStampKeepable(DosFile& file);
// What the screen says after a write that could not keep them (StampLost
// not None).
std::string_view StampLostLine();

// Why a confirmed write cannot go ahead: the target is not found (gone, or
// no longer opening for reading and writing), or the file found no longer
// holds what was read.
enum class LostWrite : uint8_t { NotFound, NotAsRead };

// Shows `name` and why the write did not go ahead on one line, then an
// empty line and the normal cursor, and ends the run with kExitWriteLost; a
// run that shows no screen says it on standard error instead, naming the
// target by its Linux path. The line says "nothing written" when the run
// wrote nothing into the target before, and "not written" when an earlier
// write of the run (a switch's) stands.
[[noreturn]] void LoseWrite(const FileName& name, LostWrite why);

// Whether the open `file` holds the `length` bytes at `at`, which lie within
// it (a file of the size read: they were read from there).
bool HoldsBytes(DosFile& file, int32_t at, const uint8_t* bytes, int32_t length);

}  // namespace vantor
