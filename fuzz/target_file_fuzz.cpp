// Fuzzes the target-file path: arbitrary file contents through the marker
// scan and either ReadDefaults and WriteDefaults or one switch. The first
// byte picks which (modulo 5: 0 the defaults, read, all changed and written
// back; 1 to 4 the switches in their order, answered yes); the rest is the
// file. Nothing may crash, hang or change a byte that is not one of the
// values written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/target_access.h"
#include "fuzz_support.h"
#include "run_harness.h"
#include "target/defaults.h"
#include "target/marker_scan.h"
#include "target/switches.h"
#include "target/values.h"

using namespace vantor;
using vantor::fuzzing::Range;

namespace {

// Changes every value, so that every value place is written.
void ChangeEverything() {
  for (int i = 1; i <= kColourSlots; ++i) DefaultsRecord.TargetColours[i] ^= 0x5A;
  DefaultsRecord.SortChoice = static_cast<int16_t>(DefaultsRecord.SortChoice + 1);
  DefaultsRecord.FileMask = "*.FUZ";
  DefaultsRecord.ArcUtility = static_cast<uint8_t>(DefaultsRecord.ArcUtility + 1);
  DefaultsRecord.CheckSnow = !DefaultsRecord.CheckSnow;
  DefaultsRecord.DirectVideo = !DefaultsRecord.DirectVideo;
  DefaultsRecord.ConfirmExit = !DefaultsRecord.ConfirmExit;
  UnmarkVersion(DefaultsRecord.TargetVersion);
}

// The defaults: read, change everything, write back.
void Defaults(const std::string& path, const std::string& original) {
  fuzzing::QuietRun("");
  if (testing::CatchEnd([] { ReadDefaults(); }) == -1) {
    std::vector<Range> places = fuzzing::ValuePlaces();
    ChangeEverything();
    testing::CatchEnd([] { WriteDefaults(); });
    if (fuzzing::TargetWritten())
      fuzzing::CheckOnlyRangesChanged(original, testing::ReadFileBytes(path), places, "WriteDefaults");
  } else if (fuzzing::TargetWritten()) {
    fuzzing::CheckOnlyRangesChanged(original, testing::ReadFileBytes(path), {}, "ReadDefaults");
  }
}

// A switch answered yes may change its one flag byte, and nothing else.
void Switch(const SwitchParameters& parameters, const std::string& path, const std::string& original) {
  fuzzing::QuietRun("y");
  static const SwitchParameters* current;
  current = &parameters;
  testing::CatchEnd([] { SettingSwitch(*current); });
  if (!fuzzing::TargetWritten()) return;
  const std::string after = testing::ReadFileBytes(path);
  std::vector<Range> flag;
  size_t changed = 0;
  for (size_t i = 0; i < original.size() && i < after.size(); ++i)
    if (original[i] != after[i]) {
      ++changed;
      flag.push_back({static_cast<int64_t>(i), static_cast<int64_t>(i) + 1});
    }
  // The one byte that may change is the one right behind the switch's marker.
  const std::string_view marker(parameters.marker);
  const bool behindMarker =
      changed == 1 && flag[0].begin >= static_cast<int64_t>(marker.size()) &&
      original.compare(static_cast<size_t>(flag[0].begin) - marker.size(), marker.size(), marker) == 0;
  fuzzing::CheckOnlyRangesChanged(original, after, behindMarker ? flag : std::vector<Range>{},
                                  parameters.marker);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int scenario = size > 0 ? data[0] % 5 : 0;
  const std::string original = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
  const std::string path = fuzzing::FuzzDirectory() + "/ZUMO.EXE";
  testing::WriteFileBytes(path, original);
  const SwitchParameters* const switches[] = {&kNoviceSwitch, &kVideoSwitch, &kSortDirSwitch,
                                              &kMouseSwitch};
  if (scenario == 0) {
    Defaults(path, original);
  } else {
    Switch(*switches[scenario - 1], path, original);
  }
  return 0;
}
