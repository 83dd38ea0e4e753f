// Fuzzes key streams through the whole program on the batch host, on the
// sample target: the first byte picks the command-line switches, the rest
// are the keys. Nothing may crash or hang, and a write may change only the
// value places of the defaults block and the four flag bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/state.h"
#include "fuzz_support.h"
#include "run_harness.h"
#include "sample_target.h"

using namespace vantor;
using vantor::fuzzing::Range;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static sample::SampleLayout layout;
  static const std::string original = sample::SampleTargetBytes(&layout);
  static const std::vector<Range> allowed = [] {
    std::vector<Range> places;
    const int32_t offsets[] = {7, 37, 45, 67, 78, 92, 101, 127};
    const int32_t lengths[] = {24, 2, 13, 1, 1, 1, 1, 7};
    for (int i = 0; i < 8; ++i)
      places.push_back({layout.blockPosition + offsets[i], layout.blockPosition + offsets[i] + lengths[i]});
    places.push_back({layout.noviceMarker + 7, layout.noviceMarker + 8});
    places.push_back({layout.videoMarker + 4, layout.videoMarker + 5});
    places.push_back({layout.sortDirMarker + 4, layout.sortDirMarker + 5});
    places.push_back({layout.mouseMarker + 4, layout.mouseMarker + 5});
    return places;
  }();
  const std::string path = fuzzing::FuzzDirectory() + "/ZUMO.EXE";
  testing::WriteFileBytes(path, original);

  std::vector<std::string> args;
  uint8_t pick = size > 0 ? data[0] : 0;
  const char* const kSwitches[] = {"/M", "/NOVICE", "/EGA", "/I", "/MOUSE", "/cga", "/m", "junk"};
  for (int bit = 0; bit < 8; ++bit)
    if (pick & (1u << bit)) args.push_back(kSwitches[bit]);
  std::string keys = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";

  testing::RunOptions options;
  options.environment = {"PATH="};
  testing::RunResult result = testing::RunProgram(args, keys, options);
  if (result.exitCode != 0 && result.exitCode != 255) {
    std::fprintf(stderr, "unexpected exit code %d\n%s", result.exitCode, result.screen.c_str());
    std::abort();
  }
  fuzzing::CheckOnlyRangesChanged(original, testing::ReadFileBytes(path), allowed, "a run");
  return 0;
}
