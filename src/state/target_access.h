// The target: its name, how this run reaches it, where its defaults are,
// what was read of them and what the run's writes did.
#pragma once

#include <cstdint>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "state/layout.h"

namespace vantor {

extern FileName TargetFileName;  // starts as "Zumo.exe  "
inline constexpr const char* kDefaultTargetName = "Zumo.exe  ";

extern int32_t BlockPosition;                // file offset of the "C" of "COLORS="
extern int32_t FieldOffset[kFieldCount + 1];  // 1..8, from BlockPosition; 0 = absent
extern uint32_t SavedFileTime;               // packed DOS date and time

// What ReadDefaults read, so that the write goes only into a file that
// still holds it: the file's size, and the bytes from BlockPosition on, as
// read before any change: the block's 255 bytes, then every value's bytes
// at their offsets (FieldOffset), also where they reach past the block.
extern int32_t TargetSize;
extern uint8_t BlockBytes[kBlockBytesCapacity];

// How this run reaches the target. By default as the installer always has:
// TargetFileName looked up by DOS rules, opened for reading and writing,
// and a missing target brings the file-name prompt.
struct TargetAccessType {
  // A Linux path that names the target as it stands (--file): no look-up
  // and no DOS name rules. Null: TargetFileName is looked up.
  const char* hostPath = nullptr;
  // How the look-up tries each copy and the operations open the one found:
  // for reading and writing, as the installer always has; for reading only
  // (--show); or for reading and writing where the copy allows it, else
  // for reading (--set), so that the first copy that opens for reading is
  // the one a script sees and changes, and one it need not change may be
  // read-only.
  FileAccess access = FileAccess::ReadWrite;
  // The run shows no screen (--show, --set): no prompt, and a target that
  // cannot be used ends the run with a line on standard error.
  bool script = false;
  // The screen is not shown while the run goes on (batch mode): a wait for
  // another program is said on standard error, as a script says it.
  bool waitsOnStandardError = false;
  // A script may write into a target whose date and time it cannot give
  // back (--allow-new-time): the file then has the time of the write.
  bool stampMayChange = false;
};
extern TargetAccessType TargetAccess;
// The Linux path of the target a script run found, for its output and its
// messages; empty until then.
extern HostPath TargetHostPath;

// What this run's writes into the target did: bytes went into it (so a
// later write that cannot go ahead does not say that nothing was written),
// and whether the last write could not give the file back its date and
// time, and why (it belongs to another user, or the file system refused the
// time set back), which the run says.
enum class StampLoss : uint8_t { None, OtherOwner, NotSetBack };
extern bool TargetWritten;
extern StampLoss StampLost;

}  // namespace vantor
