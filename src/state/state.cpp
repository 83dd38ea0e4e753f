#include "state/state.h"

#include <cstring>

#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/run_flags.h"
#include "state/target_access.h"

namespace vantor {

FileName TargetFileName;
DefaultsRecordType DefaultsRecord;
ColourTable WorkingColours;
ColourTable FactoryColours;
uint8_t ColourRole[13];
int32_t BlockPosition;
int32_t FieldOffset[kFieldCount + 1];
uint32_t SavedFileTime;
int32_t TargetSize;
uint8_t BlockBytes[kBlockBytesCapacity];
TargetAccessType TargetAccess;
HostPath TargetHostPath;
bool TargetWritten;
StampLoss StampLost;
bool Changed;
bool MonoOverride;
bool DoNovice;
bool DoVideo;
bool DoSortDir;
bool DoMouse;
int16_t MenuIndex = 1;
int16_t ColourMenuIndex = 1;

const ColourTable kBuiltInColours = {
    0,
    0x0E, 0x1F, 0x0F, 0x0B, 0x07, 0x17, 0x03, 0x5F, 0x70, 0x71, 0x4F, 0x74,  // colour adapter
    0x0F, 0x09, 0x0F, 0x0F, 0x07, 0x07, 0x07, 0x70, 0x70, 0x0F, 0x70, 0x70,  // monochrome
};

void InitialiseState() {
  TargetFileName = kDefaultTargetName;
  std::memcpy(WorkingColours, kBuiltInColours, sizeof WorkingColours);
  std::memset(FactoryColours, 0, sizeof FactoryColours);
  std::memset(ColourRole, 0, sizeof ColourRole);
  // Fields whose marker is missing from a target keep this content: the
  // built-in colours, sort by name, "*.*", the first archiver, and the
  // switches off, which is what an unconfigured copy of the target runs with.
  DefaultsRecord = DefaultsRecordType{};
  std::memcpy(DefaultsRecord.TargetColours, kBuiltInColours, sizeof WorkingColours);
  DefaultsRecord.SortChoice = 1;
  DefaultsRecord.FileMask = "*.*";
  BlockPosition = 0;
  std::memset(FieldOffset, 0, sizeof FieldOffset);
  SavedFileTime = 0;
  TargetSize = 0;
  std::memset(BlockBytes, 0, sizeof BlockBytes);
  TargetAccess = TargetAccessType{};
  TargetHostPath.Assign("");
  TargetWritten = false;
  StampLost = StampLoss::None;
  Changed = MonoOverride = DoNovice = DoVideo = DoSortDir = DoMouse = false;
  MenuIndex = 1;
  ColourMenuIndex = 1;
}

}  // namespace vantor
