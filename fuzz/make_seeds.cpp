// Writes the seed corpus of the fuzz targets: target files from the fixture
// builder (one per shape that matters, behind the byte that picks the
// scenario) and key streams of typical sessions. The key streams are short
// on purpose: the fuzzer lengthens them as it goes (its -max_len is far
// above them), and short runs keep it fast from the start.
#include <cstdio>
#include <string>

#include "run_harness.h"
#include "sample_target.h"
#include "target_fixture.h"

using namespace vantor::testing;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_maker CORPUS-DIR\n");
    return 1;
  }
  const std::string dir = argv[1];
  auto write = [&](const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir + "/" + name, bytes);
  };

  // Target files, each behind the byte that picks the scenario: 0 the
  // defaults read and written back, 1 to 4 the switches.
  auto target = [&](const std::string& name, const std::string& bytes, int scenario = 0) {
    write("target_file/" + name, std::string(1, static_cast<char>(scenario)) + bytes);
  };
  target("reference", BuildTarget().bytes);
  const std::string sample = vantor::sample::SampleTargetBytes();
  target("sample", sample);
  const char* const kSwitches[] = {"novice", "video", "sort_direction", "mouse"};
  for (int k = 0; k < 4; ++k) target(std::string("sample_") + kSwitches[k], sample, k + 1);
  TargetShape small;
  small.size = 400;
  small.blockFromEnd = 399;
  small.flags[1].present = small.flags[2].present = small.flags[3].present = false;
  target("smallest", BuildTarget(small).bytes);
  target("smallest_novice", BuildTarget(small).bytes, 1);
  TargetShape old;
  old.version = VersionBytes("3.1B");
  target("old_version", BuildTarget(old).bytes);
  TargetShape odd;
  odd.mask = StoredString(12, 200, "*.COM");
  odd.version = StoredString(6, 255, "M3.1H");
  odd.sortLow = 0;
  odd.sortHigh = 1;
  odd.snow = 255;
  odd.archiver = 3;
  target("odd_values", BuildTarget(odd).bytes);
  TargetShape missing;
  missing.fieldPresent[2] = missing.fieldPresent[7] = false;
  target("missing_markers", BuildTarget(missing).bytes);
  TargetShape shortBlock;
  shortBlock.size = 600;
  shortBlock.blockFromEnd = 200;
  target("short_block", BuildTarget(shortBlock).bytes);

  // Key streams: the first byte picks switches (bit 0 /M, bit 1 /NOVICE,
  // bit 2 /EGA, bit 3 /I, bit 4 /MOUSE).
  const std::string down("\0P", 2), right("\0M", 2);
  auto times = [](int n, const std::string& key) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key;
    return keys;
  };
  auto keys = [&](const std::string& name, char switches, const std::string& stream) {
    write("keys/" + name, std::string(1, switches) + stream);
  };
  keys("typical_run", 0, "\r" + times(7, down) + "\ry");
  keys("colour_picker", 0, times(6, down) + "\r\r" + right + right + down + "\r\x1b\x1b" + "y");
  keys("mask_entry", 0, down + "\r*.PAS\r\x1b" + "y");
  keys("novice_switch", 2, "y\x1b");
  keys("mono_escape", 1, "\x1bn");
  return 0;
}
