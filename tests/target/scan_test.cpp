// The marker scan: where its 255-byte windows fall for each back-off, the
// seams between windows, the ends of the file, and the byte search under it.
#include <gtest/gtest.h>

#include <string>

#include "host_faults.h"
#include "platform/dos/files.h"
#include "target/locate.h"
#include "target/marker_scan.h"
#include "target_fixture.h"

namespace vantor {
namespace {

using testing::BuildTarget;
using testing::TargetScene;
using testing::TargetShape;

TEST(FindBytes, MatchesOnlyWhollyInsideTheLength) {
  const auto* buffer = reinterpret_cast<const uint8_t*>("abcVID=xyVID=");
  const auto* vid = reinterpret_cast<const uint8_t*>("VID=");
  EXPECT_EQ(FindBytes(buffer, 13, vid, 4), 3);                          // first of two
  EXPECT_EQ(FindBytes(buffer, 6, vid, 4), -1);                          // cut by the length
  EXPECT_EQ(FindBytes(buffer, 7, vid, 4), 3);                           // ends on the last byte
  EXPECT_EQ(FindBytes(buffer, 3, vid, 4), -1);                          // shorter than the pattern
  EXPECT_EQ(FindBytes(buffer, 13, vid, 0), -1);                         // empty pattern
  EXPECT_EQ(FindBytes(buffer, 13, reinterpret_cast<const uint8_t*>("vid="), 4), -1);  // case counts
  const uint8_t nuls[] = {'A', 0, 'B', 0, 0, 'C'};
  const uint8_t pair[] = {0, 0};
  EXPECT_EQ(FindBytes(nuls, 6, pair, 2), 3);
}

// A file of filler that never holds "=", with one or two markers put in.
struct ScanCase {
  const char* what;
  int32_t backOff;
  const char* marker;
  int32_t size;
  int32_t at;       // file offset of the marker's first byte; < 0: from the end
  bool found;
};

int32_t Place(int32_t size, int32_t at) { return at < 0 ? size + at : at; }

// Host reads in the log of host calls.
int Reads() {
  int reads = 0;
  for (const testing::HostCallRecord& call : testing::HostCallLog())
    reads += call.call == testing::HostCall::Pread;
  return reads;
}

class MarkerScanTest : public ::testing::Test {
 protected:
  MarkerScanResult Scan(const std::string& bytes, std::string_view marker, int32_t backOff) {
    scene.Console("");
    testing::WriteFileBytes(scene / "T.BIN", bytes);
    static DosFile file;
    OpenTargetFile(file, FileName("T.BIN"));
    testing::ResetCallCounts();
    MarkerScanResult result = MarkerScan(file, marker, backOff);
    endPosition = FilePosition(file);
    CloseFile(file);
    return result;
  }
  static std::string Filler(int32_t size) {
    TargetShape shape;
    shape.size = size;
    shape.withBlock = false;
    for (auto& flag : shape.flags) flag.present = false;
    return BuildTarget(shape).bytes;
  }
  TargetScene scene{testing::SceneFiles::Memory};
  int32_t endPosition = 0;  // where the scan left the file
};

TEST_F(MarkerScanTest, WindowTable) {
  const ScanCase cases[] = {
      // Back-off 300: windows read completely cover S-300..S-46.
      {"file of exactly the back-off, marker at 1", 300, "NOVICE=", 300, 1, true},
      {"marker at offset 0 never counts", 300, "NOVICE=", 300, 0, false},
      {"first byte of the first window", 300, "NOVICE=", 1000, -300, true},
      {"one byte before the first window", 300, "NOVICE=", 1000, -301, false},
      {"last byte at S-46", 300, "NOVICE=", 1000, -52, true},
      {"last byte at S-45: only in the window reaching the end", 300, "NOVICE=", 1000, -51, false},
      {"in the last bytes of the file", 300, "NOVICE=", 1000, -7, false},
      // Back-off 400: S-400..S-146.
      {"file of exactly the back-off", 400, "COLORS=", 400, 5, true},
      {"last byte at S-146", 400, "COLORS=", 5000, -152, true},
      {"last byte at S-145", 400, "COLORS=", 5000, -151, false},
      // Back-off 1350: windows at S-1350, S-1096, S-842, S-588, S-334; the last ends at S-80.
      {"file of exactly the back-off", 1350, "VID=", 1350, 3, true},
      {"first window, first byte", 1350, "VID=", 4000, -1350, true},
      {"before the first window", 1350, "VID=", 4000, -1351, false},
      {"ends on the first seam byte", 1350, "VID=", 4000, -1099, true},
      {"across the first seam", 1350, "VID=", 4000, -1098, false},
      {"across the first seam, one on", 1350, "VID=", 4000, -1097, false},
      {"starts on the seam byte: second window", 1350, "VID=", 4000, -1096, true},
      {"across the second seam", 1350, "INV=", 4000, -844, false},
      {"across the second seam, one on", 1350, "INV=", 4000, -843, false},
      {"across the third seam", 1350, "MSE=", 4000, -590, false},
      {"across the fourth seam", 1350, "MSE=", 4000, -335, false},
      {"after the fourth seam", 1350, "MSE=", 4000, -334, true},
      {"last byte at S-80", 1350, "MSE=", 4000, -83, true},
      {"last byte at S-79", 1350, "MSE=", 4000, -82, false},
      {"the file's last bytes, the fill past the end repeating its \"=\"", 1350, "MSE=", 2000, -4,
       false},
      {"a seam of the 7-character marker", 1350, "NOVICE=", 4000, -1101, false},
      {"the 7-character marker before that seam", 1350, "NOVICE=", 4000, -1102, true},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what << " (back-off " << c.backOff << ")");
    std::string bytes = Filler(c.size);
    const int32_t at = Place(c.size, c.at);
    bytes.replace(static_cast<size_t>(at), std::char_traits<char>::length(c.marker), c.marker);
    MarkerScanResult result = Scan(bytes, c.marker, c.backOff);
    EXPECT_EQ(result.Found, c.found);
    if (c.found) {
      EXPECT_EQ(result.MarkerPosition, at);
    }
  }
}

TEST_F(MarkerScanTest, ShorterThanTheBackOffReadsNothing) {
  std::string bytes = Filler(299);
  bytes.replace(10, 7, "NOVICE=");
  EXPECT_FALSE(Scan(bytes, "NOVICE=", 300).Found);
  EXPECT_EQ(Reads(), 0);
  EXPECT_EQ(endPosition, 0);
  EXPECT_FALSE(Scan("", "VID=", 1350).Found);
}

TEST_F(MarkerScanTest, NoMarkerEndsAfterTheWindowThatReachesTheEnd) {
  MarkerScanResult result = Scan(Filler(4000), "VID=", 1350);
  EXPECT_FALSE(result.Found);
  EXPECT_EQ(endPosition, 4000);  // the window reaching the end read up to it
  EXPECT_EQ(Reads(), 1);  // every window from the one cache piece
}

TEST_F(MarkerScanTest, FirstOccurrenceInTheFirstWindowHoldingOne) {
  std::string bytes = Filler(4000);
  bytes.replace(4000 - 1000, 4, "VID=");  // second window
  bytes.replace(4000 - 1200, 4, "VID=");  // first window
  bytes.replace(4000 - 1300, 4, "VID=");  // first window, earlier
  EXPECT_EQ(Scan(bytes, "VID=", 1350).MarkerPosition, 4000 - 1300);
}

}  // namespace
}  // namespace vantor
