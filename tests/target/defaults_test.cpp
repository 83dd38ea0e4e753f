// Reading the defaults block and writing it back: offsets, encodings, the
// version check and its messages, the version mark, and that a write changes
// the values' bytes alone, in the file that was read, keeping its stamp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/target_access.h"
#include "platform/pc/console.h"
#include "target/defaults.h"
#include "target_fixture.h"
#include "platform/pc/exit_status.h"

namespace vantor {
namespace {

using testing::BuildTarget;
using testing::CatchEnd;
using testing::ReadFileBytes;
using testing::RowText;
using testing::Trimmed;
using testing::StampOf;
using testing::TargetFile;
using testing::TargetScene;
using testing::TargetShape;


// The stored bytes of the record's short strings.
template <int N>
std::string Stored(const ShortString<N>& s) {
  return std::string(1, static_cast<char>(s.length)) + std::string(s.text, N);
}

class DefaultsTest : public ::testing::Test {
 protected:
  // Writes the target as ZUMO.EXE, stamps it, and reads it; the exit code
  // (-1 when ReadDefaults returned).
  int Read(const TargetFile& target, std::string_view keys = "") {
    scene.Console(keys);
    target.WriteTo(File());
    testing::SetStamp(File(), 1'000'000'000, 123'456'789);
    return CatchEnd([] { ReadDefaults(); });
  }
  int Write() { return CatchEnd([] { WriteDefaults(); }); }
  std::string File() const { return scene / "ZUMO.EXE"; }
  TargetScene scene{testing::SceneFiles::Memory};
};

TEST_F(DefaultsTest, ReferenceLayout) {
  TargetShape shape;
  shape.passedOver = 1;  // the byte right behind "QEXIT=" is not the value
  shape.confirmExit = 0;
  shape.mask = testing::MaskBytes("*.DOC", 'x');
  const TargetFile target = BuildTarget(shape);
  ASSERT_EQ(Read(target), -1);
  EXPECT_EQ(BlockPosition, target.blockPosition);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(FieldOffset[i], layout::kFields[i].valueAt) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(DefaultsRecord.TargetColours + 1), 24),
            testing::BuiltInColourBytes());
  EXPECT_EQ(DefaultsRecord.SortChoice, 1);
  EXPECT_EQ(Stored(DefaultsRecord.FileMask), shape.mask);  // the places after the text too
  EXPECT_EQ(DefaultsRecord.ArcUtility, 1);
  EXPECT_EQ(DefaultsRecord.CheckSnow, 0);
  EXPECT_EQ(DefaultsRecord.DirectVideo, 1);
  EXPECT_EQ(DefaultsRecord.ConfirmExit, 0);
  EXPECT_EQ(DefaultsRecord.TargetVersion, "3.1H");
  EXPECT_EQ(Trimmed(RowText(1)), "VANTOR 1.7: For Brisko versions 3.1H or newer.");
  EXPECT_EQ(CellAttribute(1, 1), ColourRole[1]);
}

TEST_F(DefaultsTest, Encodings) {
  struct Case {
    uint8_t sortLow, sortHigh;
    int16_t sort;
    uint8_t boolean;  // the three boolean bytes
  };
  const Case cases[] = {{2, 0, 2, 0}, {0, 1, 256, 1}, {0xFF, 0xFF, -1, 255}, {7, 0, 7, 2}};
  for (const Case& c : cases) {
    TargetShape shape;
    shape.sortLow = c.sortLow;
    shape.sortHigh = c.sortHigh;
    shape.snow = shape.directVideo = shape.confirmExit = c.boolean;
    shape.archiver = 3;  // no range test
    ASSERT_EQ(Read(BuildTarget(shape)), -1);
    EXPECT_EQ(DefaultsRecord.SortChoice, c.sort);
    EXPECT_EQ(DefaultsRecord.CheckSnow != 0, c.boolean != 0);
    EXPECT_EQ(DefaultsRecord.DirectVideo != 0, c.boolean != 0);
    EXPECT_EQ(DefaultsRecord.ConfirmExit != 0, c.boolean != 0);
    EXPECT_EQ(DefaultsRecord.ArcUtility, 3);
  }
}

// Markers missing, doubled or cut by the end of the block.
TEST_F(DefaultsTest, MarkersInTheBlock) {
  for (int field = 2; field <= 8; ++field) {
    SCOPED_TRACE(field);
    TargetShape shape;
    shape.fieldPresent[static_cast<size_t>(field)] = false;
    shape.sortLow = 3;
    shape.version = testing::VersionBytes("3.1Z");
    ASSERT_EQ(Read(BuildTarget(shape)), -1);
    for (int i = 1; i <= 8; ++i)
      EXPECT_EQ(FieldOffset[i], i == field ? 0 : layout::kFields[i].valueAt) << i;
    // The field keeps its starting content.
    if (field == 2) {
      EXPECT_EQ(DefaultsRecord.SortChoice, 1);
    }
    if (field == 8) {
      EXPECT_EQ(DefaultsRecord.TargetVersion, "");
    }
  }

  TargetShape doubled;  // a second "MASK=" later in the block does not count
  doubled.patches = {{doubled.BlockAt(150), "MASK=" + testing::MaskBytes("*.BAK")}};
  ASSERT_EQ(Read(BuildTarget(doubled)), -1);
  EXPECT_EQ(FieldOffset[3], 45);
  EXPECT_EQ(DefaultsRecord.FileMask, "*.*");

  TargetShape earlier;  // one earlier in the block (over colour slots) does
  earlier.patches = {{earlier.BlockAt(20), "ALTARC=\x04"}};
  ASSERT_EQ(Read(BuildTarget(earlier)), -1);
  EXPECT_EQ(FieldOffset[4], 27);
  EXPECT_EQ(DefaultsRecord.ArcUtility, 4);

  // "VERn=" moved to the end of the block: ending on its last byte it counts
  // and its value is read from beyond the block; one byte later it is cut.
  for (int at : {250, 251}) {
    TargetShape cut;
    cut.fieldPresent[8] = false;
    cut.patches = {{cut.BlockAt(at), "VERn=" + testing::VersionBytes("3.1K")}};
    ASSERT_EQ(Read(BuildTarget(cut)), -1) << at;
    EXPECT_EQ(FieldOffset[8], at == 250 ? 255 : 0);
    EXPECT_EQ(DefaultsRecord.TargetVersion, at == 250 ? "3.1K" : "");
  }
}

TEST_F(DefaultsTest, VersionCheck) {
  struct Case {
    std::string stored;  // length byte and six places
    bool accepted;
  };
  const Case cases[] = {
      {testing::VersionBytes("3.1C"), true},
      {testing::VersionBytes("3.1H"), true},
      {testing::VersionBytes("M3.1H"), true},
      {testing::VersionBytes("M3.1C"), true},
      {testing::VersionBytes("3.1B"), false},
      {testing::VersionBytes("3.10"), false},
      {testing::VersionBytes("31"), true},                          // no "."
      {testing::VersionBytes(""), true},
      {testing::StoredString(6, 3, "3.1H"), true},                  // the letter lies past the length
      {testing::StoredString(6, 3, "3.1"), false},                  // ... and is a NUL there
      {testing::StoredString(6, 2, "31.A"), true},                  // "." past the length is no "."
      {testing::StoredString(6, 255, "3.1H"), true},                // length above the capacity
      {testing::VersionBytes("3.1\xC8"), true},                     // codes above 127 are high
      {testing::VersionBytes("1234.H"), false},                     // "." 5th: no letter stored
      {testing::VersionBytes("12345."), false},                     // "." 6th
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    TargetShape shape;
    shape.version = c.stored;
    const int code = Read(BuildTarget(shape));
    EXPECT_EQ(code, c.accepted ? -1 : 0);
    if (!c.accepted) {
      EXPECT_EQ(Trimmed(RowText(5)), "Zumo.exe  is wrong version of Brisko...");
    }
  }
}

TEST_F(DefaultsTest, RefusalsAndFailedReads) {
  // No "COLORS=": the message has its own blank, three in all.
  TargetShape missing;
  missing.fieldPresent[1] = false;
  EXPECT_EQ(Read(BuildTarget(missing)), 0);
  EXPECT_EQ(Trimmed(RowText(3)), "Zumo.exe   is wrong version of Brisko...");
  EXPECT_EQ(CellAttribute(1, 3), ColourRole[1]);
  EXPECT_EQ(CursorShape(), 0x0607);

  // Shorter than the back-off.
  TargetShape tiny;
  tiny.size = 399;
  tiny.blockFromEnd = 300;
  EXPECT_EQ(Read(BuildTarget(tiny)), 0);
  EXPECT_EQ(Trimmed(RowText(3)), "Zumo.exe   is wrong version of Brisko...");

  // A typed name has no trailing blanks and runs into "is".
  TargetShape old;
  old.version = testing::VersionBytes("3.1A");
  scene.Console("");
  BuildTarget(old).WriteTo(scene / "B.EXE");
  TargetFileName = "B.EXE";
  EXPECT_EQ(CatchEnd([] { ReadDefaults(); }), 0);
  EXPECT_EQ(Trimmed(RowText(5)), "B.EXEis wrong version of Brisko...");

  // "COLORS=" with only 200 bytes from it to the end: the block read fails.
  TargetShape shortBlock;
  shortBlock.blockFromEnd = 200;
  const TargetFile target = BuildTarget(shortBlock);
  EXPECT_EQ(Read(target), 100);
  EXPECT_NE(RowText(3).find("Runtime error 100 at "), std::string::npos);
  EXPECT_EQ(ReadFileBytes(File()), target.bytes);
}

// ---- Writing back ----

// The file's bytes with the record's values put at the places the fixture
// says they lie: what a write must produce.
std::string Expected(const TargetFile& target, const DefaultsRecordType& r, bool withVersion) {
  std::string bytes = target.bytes;
  auto put = [&](int field, std::string_view value) {
    bytes.replace(static_cast<size_t>(target.valueAt[static_cast<size_t>(field)]), value.size(), value);
  };
  put(kFieldColours, std::string(reinterpret_cast<const char*>(r.TargetColours + 1), 24));
  const auto sort = static_cast<uint16_t>(r.SortChoice);
  put(kFieldSort, std::string{static_cast<char>(sort & 0xFF), static_cast<char>(sort >> 8)});
  put(kFieldMask, Stored(r.FileMask));
  put(kFieldArchiver, std::string(1, static_cast<char>(r.ArcUtility)));
  put(kFieldSnow, std::string(1, r.CheckSnow ? '\1' : '\0'));
  put(kFieldDirectVideo, std::string(1, r.DirectVideo ? '\1' : '\0'));
  put(kFieldConfirmExit, std::string(1, r.ConfirmExit ? '\1' : '\0'));
  if (withVersion) put(kFieldVersion, Stored(r.TargetVersion));
  return bytes;
}

TEST_F(DefaultsTest, WriteChangesOnlyTheValuesAndKeepsSizeAndStamp) {
  TargetShape shape;
  shape.snow = 255;  // written back as 1
  shape.mask = testing::MaskBytes("*.C", 'q');
  const TargetFile target = BuildTarget(shape);
  ASSERT_EQ(Read(target), -1);
  const auto stamp = StampOf(File());

  DefaultsRecord.TargetColours[1] = 0x1E;
  DefaultsRecord.TargetColours[24] = 0x07;
  DefaultsRecord.SortChoice = 256;
  DefaultsRecord.FileMask = "*.PAS";  // shorter than the old places: all 13 bytes go
  DefaultsRecord.ArcUtility = 4;
  DefaultsRecord.DirectVideo = 0;
  DefaultsRecord.ConfirmExit = 2;
  ASSERT_EQ(Write(), -1);

  std::string expected = Expected(target, DefaultsRecord, true);
  EXPECT_EQ(DefaultsRecord.TargetVersion, "M3.1H");
  EXPECT_EQ(expected.substr(static_cast<size_t>(target.valueAt[8]), 7), std::string("\x05M3.1H\0", 7));
  EXPECT_EQ(expected.substr(static_cast<size_t>(target.valueAt[2]), 2), std::string("\0\1", 2));
  EXPECT_EQ(expected[static_cast<size_t>(target.valueAt[5])], '\1');
  EXPECT_EQ(ReadFileBytes(File()), expected);
  EXPECT_EQ(StampOf(File()), stamp);
  // The screen is cleared in role 1 and nothing is shown.
  EXPECT_EQ(Trimmed(RowText(1)), "");
  EXPECT_EQ(CellAttribute(80, 25), ColourRole[1]);
}

TEST_F(DefaultsTest, VersionMark) {
  struct Case {
    std::string stored, written;  // length byte and six places
  };
  const Case cases[] = {
      {testing::VersionBytes("3.1H"), testing::VersionBytes("M3.1H")},
      {testing::VersionBytes("3.1Hab"), testing::VersionBytes("M3.1Ha")},
      {testing::StoredString(6, 3, "3.1Hyz"), testing::StoredString(6, 4, "M3.1yz")},  // places kept
      {testing::StoredString(6, 255, "3.1H\0\0"), testing::StoredString(6, 6, "M3.1H\0")},
      {testing::VersionBytes("M3.1H"), testing::VersionBytes("M3.1H")},  // not written again
      {testing::VersionBytes("10.1Hx"), testing::VersionBytes("M10.1H")},
      {testing::VersionBytes("ABCDEF"), testing::VersionBytes("MABCDE")},  // no "." to test
      // The mark would push the letter the check reads out of the six
      // places (M100.1), and the file would be refused afterwards: left as
      // it is.
      {testing::VersionBytes("100.1H"), testing::VersionBytes("100.1H")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    TargetShape shape;
    shape.version = c.stored;
    const TargetFile target = BuildTarget(shape);
    ASSERT_EQ(Read(target), -1);
    ASSERT_EQ(Write(), -1);
    const std::string bytes = ReadFileBytes(File());
    EXPECT_EQ(bytes.substr(static_cast<size_t>(target.valueAt[8]), 7), c.written);
    TargetFile again = target;
    again.bytes = bytes;
    EXPECT_EQ(Read(again), -1);  // what was written is still taken
  }

  // A version still marked is left in the file as it is, whatever the record
  // holds after it; everything else is written.
  const TargetFile target = BuildTarget();
  ASSERT_EQ(Read(target), -1);
  DefaultsRecord.TargetVersion = "M9.9Z";
  DefaultsRecord.ArcUtility = 2;
  ASSERT_EQ(Write(), -1);
  EXPECT_EQ(ReadFileBytes(File()), Expected(target, DefaultsRecord, false));
}

TEST_F(DefaultsTest, OversizedLengthBytesAreCarriedThrough) {
  TargetShape shape;
  shape.mask = testing::StoredString(12, 200, "*.*");
  shape.version = testing::StoredString(6, 255, "M3.1H");
  const TargetFile target = BuildTarget(shape);
  ASSERT_EQ(Read(target), -1);
  EXPECT_EQ(DefaultsRecord.FileMask.length, 200);
  EXPECT_EQ(DefaultsRecord.FileMask.Length(), 12);
  ASSERT_EQ(Write(), -1);
  EXPECT_EQ(ReadFileBytes(File()), target.bytes);  // nothing changed, nothing beyond
}

TEST_F(DefaultsTest, MissingValuesAreNotWritten) {
  TargetShape shape;
  shape.fieldPresent[kFieldSort] = false;
  shape.fieldPresent[kFieldConfirmExit] = false;
  const TargetFile target = BuildTarget(shape);
  ASSERT_EQ(Read(target), -1);
  DefaultsRecord.SortChoice = 4;
  DefaultsRecord.ConfirmExit = 0;
  DefaultsRecord.ArcUtility = 2;
  ASSERT_EQ(Write(), -1);
  std::string expected = target.bytes;
  expected[static_cast<size_t>(target.valueAt[kFieldArchiver])] = 2;
  expected.replace(static_cast<size_t>(target.valueAt[8]), 7, testing::VersionBytes("M3.1H"));
  EXPECT_EQ(ReadFileBytes(File()), expected);
}

// The target gone between the read and the write, a copy of it found along
// PATH: the write goes there when the copy holds what was read, and nowhere
// when it holds other values, the run ending with its own status.
TEST_F(DefaultsTest, ACopyAlongPathTakesTheWriteOnlyWhenItHoldsWhatWasRead) {
  for (const bool identical : {true, false}) {
    SCOPED_TRACE(identical ? "an identical copy" : "a copy with other values");
    TargetScene here(testing::SceneFiles::Memory);
    here.SetEnvironment({"PATH=p"});
    here.Console("");
    const TargetFile target = BuildTarget();
    target.WriteTo(here / "ZUMO.EXE");
    ASSERT_EQ(CatchEnd([] { ReadDefaults(); }), -1);
    TargetShape other;
    other.archiver = 2;
    const std::string copy = identical ? target.bytes : BuildTarget(other).bytes;
    testing::WriteFileBytes(here / "p/ZUMO.EXE", copy);
    testing::RemoveFile(here / "ZUMO.EXE");
    DefaultsRecord.ArcUtility = 4;
    const int code = CatchEnd([] { WriteDefaults(); });
    const std::string now = ReadFileBytes(here / "p/ZUMO.EXE");
    if (identical) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(static_cast<uint8_t>(now[static_cast<size_t>(target.valueAt[kFieldArchiver])]), 4);
      EXPECT_EQ(Trimmed(RowText(1)), "");
    } else {
      EXPECT_EQ(code, kExitWriteLost);
      EXPECT_TRUE(now == copy);
      EXPECT_EQ(Trimmed(RowText(1)), "Zumo.exe   changed since it was read... nothing written.");
    }
  }
}

// The check before a write covers every byte that was read: the block's 255
// bytes and every value, also one that reaches past them ("VERn=" ending
// the block, its value at 255 to 261). A byte changed in place there leaves
// the file unwritten; one changed where nothing was read does not count.
TEST_F(DefaultsTest, TheWriteChecksEveryByteThatWasRead) {
  struct Case {
    int32_t at;  // from BlockPosition
    bool written;
  };
  const Case cases[] = {
      {258, false},  // in the version, beyond the block
      {255, false},  // the version's length byte
      {100, false},  // the byte behind "QEXIT=", read with the block only
      {0, false},    // the "C" of "COLORS="
      {262, true},   // right after the version: never read
      {-1, true},    // right before the block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    TargetShape shape;
    shape.fieldPresent[kFieldVersion] = false;
    shape.patches = {{shape.BlockAt(250), "VERn=" + testing::VersionBytes("3.1K")}};
    const TargetFile target = BuildTarget(shape);
    ASSERT_EQ(Read(target), -1);
    ASSERT_EQ(FieldOffset[kFieldVersion], 255);
    std::string changed = target.bytes;
    const auto at = static_cast<size_t>(target.blockPosition + c.at);
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    testing::WriteFileBytes(File(), changed);  // in place
    DefaultsRecord.ArcUtility = 4;
    EXPECT_EQ(Write(), c.written ? -1 : kExitWriteLost);
    EXPECT_EQ(ReadFileBytes(File()) == changed, !c.written);
  }
}

// A write that fails partway: the values that went into the file stay, the
// run ends with the error's number, and the line after the report says
// which values reached the file and which did not, as the file shows. The
// changed values are three runs of bytes: colours 1 and 2, the archiver,
// and the version's mark.
TEST_F(DefaultsTest, AWriteThatFailsPartwaySaysWhatReachedTheFile) {
  using testing::HostCall;
  struct Case {
    const char* what;
    std::vector<testing::HostFault> faults;
    int code;
    int coloursWritten;  // of the two changed slots
    bool archiverWritten, versionWritten;
    const char* line;
  };
  const Case cases[] = {
      {"the first write finds no room", {{1, ENOSPC, HostCall::Pwrite}}, 101, 0, false, false,
       "Zumo.exe   nothing written."},
      {"the first write falls short, the rest finds no room",
       {{1, 0, HostCall::Pwrite}, {2, ENOSPC, HostCall::Pwrite}}, 101, 1, false, false,
       "Zumo.exe   partly written: Colors cut short; ARC Utilities and Version not written."},
      {"the second write meets a device error", {{2, EIO, HostCall::Pwrite}}, 160, 2, false, false,
       "Zumo.exe   partly written: Colors written; ARC Utilities and Version not written."},
      {"the last write finds no room", {{3, ENOSPC, HostCall::Pwrite}}, 101, 2, true, false,
       "Zumo.exe   partly written: Colors and ARC Utilities written; Version not written."},
      {"the flush fails", {{1, EIO, HostCall::Fdatasync}}, 160, 2, true, true,
       "Zumo.exe   written, but perhaps not kept by the device: Colors, ARC Utilities and Version."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TargetFile target = BuildTarget();
    ASSERT_EQ(Read(target), -1);
    DefaultsRecord.TargetColours[1] = 0x4E;
    DefaultsRecord.TargetColours[2] = 0x4E;
    DefaultsRecord.ArcUtility = 4;
    testing::ArmHostFaults(c.faults);
    EXPECT_EQ(Write(), c.code);
    const std::string bytes = ReadFileBytes(File());
    std::string expected = target.bytes;
    const auto colours = static_cast<size_t>(target.valueAt[kFieldColours]);
    for (int k = 0; k < c.coloursWritten; ++k) expected[colours + static_cast<size_t>(k)] = 0x4E;
    if (c.archiverWritten) expected[static_cast<size_t>(target.valueAt[kFieldArchiver])] = 4;
    if (c.versionWritten)
      expected.replace(static_cast<size_t>(target.valueAt[kFieldVersion]), 6, "\x05M3.1H");
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Trimmed(RowText(1)).substr(0, 20), "Runtime error " + std::to_string(1000 + c.code).substr(1) + " at");
    const std::string said = Trimmed(RowText(2) + RowText(3));  // a long line goes on in row 3
    EXPECT_EQ(said, c.line);
  }
}

}  // namespace
}  // namespace vantor
