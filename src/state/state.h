// The run's shared state: single, statically allocated variables that live
// for the whole run. Arrays are indexed as the installer counts them, from 1;
// element 0 is unused.
#pragma once

#include <cstdint>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/pc/short_string.h"

namespace vantor {

inline constexpr int kColourSlots = 24;  // 1..12 colour adapter, 13..24 monochrome
inline constexpr int kFieldCount = 8;
// The defaults block is read as 255 bytes from BlockPosition; a value whose
// marker ends near their end reaches past them, the colours (24 bytes) the
// furthest.
inline constexpr int kBlockSize = 255;
inline constexpr int kBlockBytesCapacity = kBlockSize + kColourSlots;
using ColourTable = uint8_t[kColourSlots + 1];

// The eight values of the defaults block, in block order: the indices of
// FieldOffset.
enum DefaultsField : int {
  kFieldColours = 1,
  kFieldSort,
  kFieldMask,
  kFieldArchiver,
  kFieldSnow,
  kFieldDirectVideo,
  kFieldConfirmExit,
  kFieldVersion,
};

// The working copy of the defaults read from the target. The three booleans
// hold the byte as read: any value but 0 means true, and the menu and the
// summary show it as "Yes"; the write stores 1 or 0.
struct DefaultsRecordType {
  ColourTable TargetColours = {};
  int16_t SortChoice = 0;
  ShortString<12> FileMask;
  uint8_t ArcUtility = 0;
  uint8_t CheckSnow = 0;
  uint8_t DirectVideo = 0;
  uint8_t ConfirmExit = 0;
  ShortString<6> TargetVersion;
};

extern FileName TargetFileName;  // starts as "Zumo.exe  "
extern DefaultsRecordType DefaultsRecord;
extern ColourTable WorkingColours;  // what the installer's own screens use
extern ColourTable FactoryColours;  // built-in copy kept by PrepareColours
extern uint8_t ColourRole[13];      // 1..12, derived by ApplyColourRoles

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

// Run flags.
extern bool Changed;
extern bool MonoOverride;
extern bool DoNovice;
extern bool DoVideo;
extern bool DoSortDir;
extern bool DoMouse;

extern int16_t MenuIndex;        // 1..8
extern int16_t ColourMenuIndex;  // 1..11

// The built-in factory colours, slots 1..24.
extern const ColourTable kBuiltInColours;
inline constexpr const char* kDefaultTargetName = "Zumo.exe  ";

// Puts every shared variable into its load-time state (the start of a run).
// The console keeps its own screen save stack; the driver resets both.
void InitialiseState();

}  // namespace vantor
