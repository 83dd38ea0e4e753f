// The sample target: a plausible DOS executable that the installer reads
// like the real program, with every marker where the scans find it.
#include <gtest/gtest.h>

#include <string>

#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/target_access.h"
#include "platform/dos/files.h"
#include "sample_target.h"
#include "target/defaults.h"
#include "target/marker_scan.h"
#include "target/switches.h"
#include "target_fixture.h"

namespace vantor {
namespace {

using testing::CatchEnd;
using testing::TargetScene;

// The search resumes one byte past the last hit, so overlapping occurrences would count as well.
size_t Count(const std::string& bytes, std::string_view text) {
  size_t n = 0;
  for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++n;
  return n;
}

// Little-endian, as DOS stores words: bytes 0x4D 0x5A give 0x5A4D. The casts to uint8_t keep a
// byte of 0x80 or more from widening as a negative number where char is signed. The caller keeps
// at + 1 inside the string.
uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

TEST(SampleTarget, IsADeterministicExecutableWithEachMarkerOnce) {
  sample::SampleLayout where;
  const std::string bytes = sample::SampleTargetBytes(&where);
  EXPECT_EQ(bytes, sample::SampleTargetBytes());
  ASSERT_EQ(static_cast<int32_t>(bytes.size()), where.size);
  EXPECT_EQ(bytes.substr(0, 2), "MZ");
  // Rounded up, since a part-filled last page counts: 39731 bytes make 78 pages, the last holding
  // 307.
  EXPECT_EQ(Word(bytes, 4), (bytes.size() + 511) / 512);  // pages
  EXPECT_EQ(Word(bytes, 2), bytes.size() % 512);          // bytes on the last page
  EXPECT_EQ(Word(bytes, 0x18), 0x1C);                     // relocation table
  // A scan stops at the first match it meets, so a chance second copy in the filler could hide the
  // real marker.
  for (const char* marker : {"COLORS=", "SORT=", "MASK=", "ALTARC=", "CHKSNOW=", "DIRECTVIDEO=", "QEXIT=",
                             "VERn=", "NOVICE=", "VID=", "INV=", "MSE="})
    EXPECT_EQ(Count(bytes, marker), 1u) << marker;
}

TEST(SampleTarget, ReadsAsAConfiguredTarget) {
  TargetScene scene;
  scene.Console("");
  std::string error;
  ASSERT_TRUE(sample::WriteSampleTarget(scene / "ZUMO.EXE", &error)) << error;
  ASSERT_EQ(CatchEnd([] { ReadDefaults(); }), -1);
  // A second build gives the places in the file on disk, which works only because the same bytes
  // come out each time.
  sample::SampleLayout where;
  sample::SampleTargetBytes(&where);
  EXPECT_EQ(BlockPosition, where.blockPosition);
  // Both tables count from 1 and hold offsets from the block's start, not the file's: the mask is
  // at 45.
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(FieldOffset[i], layout::kFields[i].valueAt);
  for (int slot = 1; slot <= kColourSlots; ++slot) EXPECT_EQ(DefaultsRecord.TargetColours[slot], kBuiltInColours[slot]);
  EXPECT_EQ(DefaultsRecord.SortChoice, 1);
  EXPECT_EQ(DefaultsRecord.FileMask, "*.*");
  EXPECT_EQ(DefaultsRecord.ArcUtility, 1);
  EXPECT_EQ(DefaultsRecord.CheckSnow, 0);
  EXPECT_EQ(DefaultsRecord.DirectVideo, 1);
  EXPECT_EQ(DefaultsRecord.ConfirmExit, 1);
  EXPECT_EQ(DefaultsRecord.TargetVersion, "3.1H");

  // Each switch's scan finds its marker, and the flags hold 1, 1, 0, 1.
  const SwitchParameters* switches[] = {&kNoviceSwitch, &kVideoSwitch, &kSortDirSwitch, &kMouseSwitch};
  // The three arrays share one order. In this file of 39731 bytes the places are 39487, 38551,
  // 38771 and 39011.
  const int32_t places[] = {where.noviceMarker, where.videoMarker, where.sortDirMarker, where.mouseMarker};
  const uint8_t values[] = {1, 1, 0, 1};
  static DosFile file;
  for (int k = 0; k < 4; ++k) {
    OpenTargetFile(file, FileName("ZUMO.EXE"));
    const MarkerScanResult scan = MarkerScan(file, switches[k]->marker, switches[k]->backOff);
    EXPECT_TRUE(scan.Found) << switches[k]->marker;
    EXPECT_EQ(scan.MarkerPosition, places[k]);
    // The flag byte follows the marker's last character: VID= at 38551 puts it at 38555.
    SeekFile(file, places[k] + static_cast<int32_t>(std::string_view(switches[k]->marker).size()));
    EXPECT_EQ(ReadByte(file), values[k]) << switches[k]->marker;
    CloseFile(file);
  }
}

// The missing directory makes the open itself fail.
TEST(SampleTarget, WriteFailureIsReported) {
  std::string error;
  EXPECT_FALSE(sample::WriteSampleTarget("/nonexistent-dir/ZUMO.EXE", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vantor
