// Fuzzes the target-file path: arbitrary file contents through the marker
// scan, ReadDefaults, WriteDefaults and a switch. Nothing may crash, hang or
// change a byte that is not one of the values written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/state.h"
#include "fuzz_support.h"
#include "platform/dos.h"
#include "run_harness.h"
#include "target/defaults.h"
#include "target/marker_scan.h"
#include "target/switches.h"

using namespace vantor;
using vantor::fuzzing::Range;

namespace {

const char* const kEnv[] = {"PATH=", nullptr};
const char* const kArgv[] = {"vantor", nullptr};

void Fresh(std::string_view keys) {
  testing::FreshConsole(keys);
  InitDosServices(1, kArgv, kEnv, "/nonexistent/vantor");
}

// Changes every value, so that every value place is written.
void ChangeEverything() {
  for (int i = 1; i <= kColourSlots; ++i) DefaultsRecord.TargetColours[i] ^= 0x5A;
  DefaultsRecord.SortChoice = static_cast<int16_t>(DefaultsRecord.SortChoice + 1);
  DefaultsRecord.FileMask = "*.FUZ";
  DefaultsRecord.ArcUtility = static_cast<uint8_t>(DefaultsRecord.ArcUtility + 1);
  DefaultsRecord.CheckSnow = !DefaultsRecord.CheckSnow;
  DefaultsRecord.DirectVideo = !DefaultsRecord.DirectVideo;
  DefaultsRecord.ConfirmExit = !DefaultsRecord.ConfirmExit;
  if (DefaultsRecord.TargetVersion.Length() > 0 && DefaultsRecord.TargetVersion.At(1) == 'M')
    DefaultsRecord.TargetVersion.Delete(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzing::FuzzDirectory() + "/ZUMO.EXE";
  const std::string original(reinterpret_cast<const char*>(data), size);
  testing::WriteFileBytes(path, original);

  // The defaults: read, change everything, write back.
  Fresh("");
  if (testing::CatchEnd([] { ReadDefaults(); }) == -1) {
    std::vector<Range> places = fuzzing::ValuePlaces();
    ChangeEverything();
    testing::CatchEnd([] { WriteDefaults(); });
    fuzzing::CheckOnlyRangesChanged(original, testing::ReadFileBytes(path), places, "WriteDefaults");
  } else {
    fuzzing::CheckOnlyRangesChanged(original, testing::ReadFileBytes(path), {}, "ReadDefaults");
  }

  // Each switch answered yes may change its one flag byte, and nothing else.
  const SwitchParameters* switches[] = {&kNoviceSwitch, &kVideoSwitch, &kSortDirSwitch,
                                        &kMouseSwitch};
  for (const SwitchParameters* s : switches) {
    testing::WriteFileBytes(path, original);
    Fresh("y");
    static const SwitchParameters* current;
    current = s;
    testing::CatchEnd([] { SettingSwitch(*current); });
    const std::string after = testing::ReadFileBytes(path);
    std::vector<Range> flag;
    size_t changed = 0;
    for (size_t i = 0; i < original.size() && i < after.size(); ++i)
      if (original[i] != after[i]) {
        ++changed;
        flag.push_back({static_cast<int64_t>(i), static_cast<int64_t>(i) + 1});
      }
    // The one byte that may change is the one right behind the switch's marker.
    std::string_view marker(s->marker);
    bool behindMarker =
        changed == 1 && flag[0].begin >= static_cast<int64_t>(marker.size()) &&
        original.compare(static_cast<size_t>(flag[0].begin) - marker.size(), marker.size(), marker) == 0;
    fuzzing::CheckOnlyRangesChanged(original, after, behindMarker ? flag : std::vector<Range>{},
                                    s->marker);
  }
  return 0;
}
