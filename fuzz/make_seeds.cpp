// Writes the seed corpus of the fuzz targets: target files from the fixture
// builder (one per shape that matters) and key streams of typical sessions.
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

  write("target_file/reference", BuildTarget().bytes);
  write("target_file/sample", vantor::sample::SampleTargetBytes());
  TargetShape small;
  small.size = 400;
  small.blockFromEnd = 399;
  small.flags[1].present = small.flags[2].present = small.flags[3].present = false;
  write("target_file/smallest", BuildTarget(small).bytes);
  TargetShape old;
  old.version = VersionBytes("3.1B");
  write("target_file/old_version", BuildTarget(old).bytes);
  TargetShape odd;
  odd.mask = StoredString(12, 200, "*.COM");
  odd.version = StoredString(6, 255, "M3.1H");
  odd.sortLow = 0;
  odd.sortHigh = 1;
  odd.snow = 255;
  odd.archiver = 3;
  write("target_file/odd_values", BuildTarget(odd).bytes);
  TargetShape missing;
  missing.fieldPresent[2] = missing.fieldPresent[7] = false;
  write("target_file/missing_markers", BuildTarget(missing).bytes);
  TargetShape shortBlock;
  shortBlock.size = 600;
  shortBlock.blockFromEnd = 200;
  write("target_file/short_block", BuildTarget(shortBlock).bytes);

  // Key streams: the first byte picks switches (bit 1 /NOVICE, bit 0 /M).
  const std::string down(std::string("\0P", 2));
  std::string sevenDowns;
  for (int i = 0; i < 7; ++i) sevenDowns += down;
  write("keys/typical_run", std::string(1, '\0') + "\r" + sevenDowns + "\ry");
  const std::string right(std::string("\0M", 2));
  std::string sixDowns;
  for (int i = 0; i < 6; ++i) sixDowns += down;
  write("keys/colour_picker",
        std::string(1, '\0') + sixDowns + "\r\r" + right + right + down + "\r\x1b\x1b" + "y");
  write("keys/mask_entry", std::string(1, '\0') + std::string("\0P", 2) + "\r*.PAS\r\x1b" + "y");
  write("keys/novice_switch", std::string(1, '\x02') + "y\x1b");
  write("keys/mono_escape", std::string(1, '\x01') + "\x1bn");
  return 0;
}
