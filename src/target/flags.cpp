#include "target/flags.h"

#include "target/marker_scan.h"

namespace vantor {

const SwitchParameters* const kFlagSwitches[kFlagCount] = {&kNoviceSwitch, &kVideoSwitch,
                                                           &kSortDirSwitch, &kMouseSwitch};

void ReadFlagsFrom(DosFile& file, FlagReading (&flags)[kFlagCount]) {
  // The scans that start furthest from the end go first, so that the first
  // piece read covers every later one: VID, INV and MSE, then NOVICE.
  for (int n = 0; n < kFlagCount; ++n) {
    const int i = (n + 1) % kFlagCount;
    const SwitchParameters& parameters = *kFlagSwitches[i];
    const std::string_view marker = parameters.marker;
    const MarkerScanResult scan = MarkerScan(file, marker, parameters.backOff);
    FlagReading& flag = flags[i];
    flag = FlagReading{};
    if (!scan.Found) continue;
    flag.found = true;
    flag.read.size = FileSizeOf(file);
    flag.read.markerPosition = scan.MarkerPosition;
    SeekFile(file, scan.MarkerPosition + static_cast<int32_t>(marker.size()));
    flag.value = flag.read.flagByte = ReadByte(file);
  }
}

}  // namespace vantor
