// Fuzzes key streams through the whole program on the quiet host, on the
// sample target in memory: the first byte picks the command-line switches,
// the rest are the keys. Nothing may crash or hang, and a write may change
// only the value places of the defaults block and the four flag bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/stdio/batch_host.h"
#include "state/layout.h"
#include "state/target_access.h"
#include "fuzz_support.h"
#include "reference_layout.h"
#include "run_harness.h"
#include "sample_target.h"

using namespace vantor;
using vantor::fuzzing::Range;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static sample::SampleLayout where;
  static const std::string original = sample::SampleTargetBytes(&where);
  static const std::vector<Range> allowed = [] {
    std::vector<Range> places;
    for (int i = 1; i <= kFieldCount; ++i) {
      const int64_t at = where.blockPosition + layout::kFields[i].valueAt;
      places.push_back({at, at + layout::kFields[i].length});
    }
    const int32_t markers[layout::kFlagCount] = {where.noviceMarker, where.videoMarker,
                                                 where.sortDirMarker, where.mouseMarker};
    for (int flag = 0; flag < layout::kFlagCount; ++flag) {
      const int64_t at = markers[flag] + static_cast<int64_t>(std::strlen(layout::kFlagMarkers[flag]));
      places.push_back({at, at + 1});
    }
    return places;
  }();
  const std::string path = fuzzing::FuzzDirectory() + "/ZUMO.EXE";
  static bool written = true;  // the file needs its original bytes (again)
  if (written) testing::WriteFileBytes(path, original);

  std::vector<std::string> args;
  uint8_t pick = size > 0 ? data[0] : 0;
  const char* const kSwitches[] = {"/M", "/NOVICE", "/EGA", "/I", "/MOUSE", "/cga", "/m", "junk"};
  for (int bit = 0; bit < 8; ++bit)
    if (pick & (1u << bit)) args.push_back(kSwitches[bit]);
  std::string keys = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";

  testing::RunOptions options;
  options.environment = {"PATH="};
  options.quiet = true;
  testing::RunResult result = testing::RunProgram(args, keys, options);
  if (result.exitCode != 0 && result.exitCode != 255) {
    std::fprintf(stderr, "unexpected exit code %d\n%s", result.exitCode, ScreenAsText().c_str());
    std::abort();
  }
  written = fuzzing::TargetWritten();
  if (written) fuzzing::CheckOnlyRangesChanged(original, testing::ReadFileBytes(path), allowed, "a run");
  return 0;
}
