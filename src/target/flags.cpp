#include "target/flags.h"

#include "state/state.h"
#include "target/access.h"
#include "target/locate.h"
#include "target/marker_scan.h"

namespace vantor {

const SwitchParameters* const kFlagSwitches[kFlagCount] = {&kNoviceSwitch, &kVideoSwitch,
                                                           &kSortDirSwitch, &kMouseSwitch};

namespace {

// The target while the flags are read.
DosFile flagsFile;

}  // namespace

void ReadFlags(FlagReading (&flags)[kFlagCount], FileIdentity& identity) {
  FileName working = TargetFileName;
  if (!FindTarget(working)) EndForTarget(kTargetNotFound);
  OpenFoundTarget(flagsFile, working);
  identity = IdentityOf(flagsFile);
  for (int i = 0; i < kFlagCount; ++i) {
    const SwitchParameters& parameters = *kFlagSwitches[i];
    const std::string_view marker = parameters.marker;
    const MarkerScanResult scan = MarkerScan(flagsFile, marker, parameters.backOff);
    FlagReading& flag = flags[i];
    flag = FlagReading{};
    if (!scan.Found) continue;
    flag.found = true;
    flag.read.size = FileSizeOf(flagsFile);
    flag.read.markerPosition = scan.MarkerPosition;
    SeekFile(flagsFile, scan.MarkerPosition + static_cast<int32_t>(marker.size()));
    flag.value = flag.read.flagByte = ReadByte(flagsFile);
  }
  CloseFile(flagsFile);
}

}  // namespace vantor
