// The defaults block of the target: a run of marker strings near the end of
// the program file, each followed by its value. ReadDefaults finds the block
// by its "COLORS=" marker, notes where each value lies and reads them,
// keeping what it read; WriteDefaults, in a file that still holds that, puts
// the values back at the same places, marks the version with a leading "M"
// and gives the file back its date and time.
#include "target/defaults.h"

#include "console/helpers.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/target_access.h"
#include "platform/pc/console.h"
#include "platform/dos/files.h"
#include "target/access.h"
#include "target/locate.h"
#include "target/marker_scan.h"
#include "target/target_file.h"
#include "target/write_outcome.h"
#include "target/values.h"

namespace vantor {

namespace {

constexpr int32_t kBlockBackOff = 400;

// The eight markers in block order, where each value starts relative to the
// marker's 1-based position in the block (its length less one, except after
// "QEXIT=", where one byte is passed over), and the value's bytes.
struct FieldMarker {
  const char* text;
  int length;
  int32_t valueShift;
  int32_t valueLength;
};
constexpr FieldMarker kFieldMarkers[kFieldCount + 1] = {
    {"", 0, 0, 0},
    {"COLORS=", 7, 6, kColourSlots},
    {"SORT=", 5, 4, 2},
    {"MASK=", 5, 4, 13},
    {"ALTARC=", 7, 6, 1},
    {"CHKSNOW=", 8, 7, 1},
    {"DIRECTVIDEO=", 12, 11, 1},
    {"QEXIT=", 6, 6, 1},
    {"VERn=", 5, 4, 7},
};

// The furthest a value reaches from BlockPosition: its marker ending the block.
constexpr bool ValuesFitBlockBytes() {
  for (int i = 1; i <= kFieldCount; ++i) {
    const FieldMarker& m = kFieldMarkers[i];
    if ((kBlockSize - m.length) + 1 + m.valueShift + m.valueLength > kBlockBytesCapacity) return false;
  }
  return true;
}
static_assert(ValuesFitBlockBytes(), "a value can reach past BlockBytes");

// The target while an operation holds it open.
DosFile target;

// Position of a value in the file. Offsets are small, so the sum stays in
// range; it wraps like the 32-bit position it is rather than overflowing.
int32_t ValuePosition(int field) {
  return static_cast<int32_t>(static_cast<uint32_t>(BlockPosition) +
                              static_cast<uint32_t>(FieldOffset[field]));
}

// The bytes read of a value.
const uint8_t* ValueBytes(int field) { return BlockBytes + FieldOffset[field]; }

template <int N>
void TakeShortString(ShortString<N>& value, const uint8_t* bytes) {
  value.length = bytes[0];
  for (int place = 0; place < N; ++place) value.text[place] = static_cast<char>(bytes[1 + place]);
}

uint8_t BooleanByte(uint8_t value) { return value != 0 ? 1 : 0; }

// The letter two places after the first "." decides whether the target is
// recent enough; without a "." there is nothing to test. When the "." is the
// fifth or sixth character, that place is not stored at all: the version
// cannot be confirmed, and a file of unknown version is not written into.
bool VersionAccepted(const ShortString<6>& version) {
  const int dot = version.Find('.');
  if (dot == 0) return true;
  const int letterPlace = dot + 2;
  if (letterPlace > ShortString<6>::kCapacity) return false;
  return static_cast<uint8_t>(version.At(letterPlace)) >= 'C';
}

// The names the screen gives the values when it says what a failed write
// reached.
constexpr const char* kFieldLabels[kFieldCount + 1] = {
    "", "Colors", "Sort", "File mask", "ARC Utilities", "Check Snow", "Direct Video", "Confirm Quit", "Version",
};

// The screen ReadDefaults starts on: its banner in the current colours.
void DefaultsStartScreen() {
  ApplyColourRoles();
  TextAttribute = ColourRole[1];
  ClearScreen();
  WriteText("VANTOR 1.7: For Brisko versions 3.1H or newer.");
  WriteNewLine();
  WriteNewLine();
}

// The open file still holds what ReadDefaultsBlock read.
bool DefaultsStillRead(DosFile& file) {
  if (TooLargeForPositions(file) || FileSizeOf(file) != TargetSize) return false;
  if (!HoldsBytes(file, BlockPosition, BlockBytes, kBlockSize)) return false;
  for (int i = 1; i <= kFieldCount; ++i)
    if (FieldOffset[i] > 0 && !HoldsBytes(file, ValuePosition(i), ValueBytes(i), kFieldMarkers[i].valueLength))
      return false;
  return true;
}

}  // namespace

std::string_view FieldMarkerText(int field) { return kFieldMarkers[field].text; }
int32_t FieldPosition(int field) { return ValuePosition(field); }
int32_t FieldLength(int field) { return kFieldMarkers[field].valueLength; }
const uint8_t* FieldBytesRead(int field) { return ValueBytes(field); }

void ReadDefaultsBlock(DosFile& file) {
  TargetSize = FileSizeOf(file);
  SeekFile(file, BlockPosition);
  for (int k = 0; k < kBlockSize; ++k) BlockBytes[k] = ReadByte(file);

  for (int i = 1; i <= kFieldCount; ++i) {
    const FieldMarker& marker = kFieldMarkers[i];
    const int16_t at = FindBytes(BlockBytes, kBlockSize, reinterpret_cast<const uint8_t*>(marker.text),
                                 marker.length);
    FieldOffset[i] = at >= 0 ? (at + 1) + marker.valueShift : 0;
  }

  // Each value is read where it lies, its bytes kept with the block's.
  for (int i = 1; i <= kFieldCount; ++i) {
    if (FieldOffset[i] <= 0) continue;
    SeekFile(file, ValuePosition(i));
    for (int32_t k = 0; k < kFieldMarkers[i].valueLength; ++k) BlockBytes[FieldOffset[i] + k] = ReadByte(file);
  }

  DefaultsRecordType& record = DefaultsRecord;
  for (int i = 1; i <= kFieldCount; ++i) {
    if (FieldOffset[i] <= 0) continue;
    const uint8_t* value = ValueBytes(i);
    switch (i) {
      case kFieldColours:
        for (int slot = 1; slot <= kColourSlots; ++slot) record.TargetColours[slot] = value[slot - 1];
        break;
      case kFieldSort:
        record.SortChoice = static_cast<int16_t>(static_cast<uint16_t>(value[0] | value[1] << 8));
        break;
      case kFieldMask:
        TakeShortString(record.FileMask, value);
        break;
      case kFieldArchiver:
        record.ArcUtility = value[0];
        break;
      case kFieldSnow:
        record.CheckSnow = value[0];
        break;
      case kFieldDirectVideo:
        record.DirectVideo = value[0];
        break;
      case kFieldConfirmExit:
        record.ConfirmExit = value[0];
        break;
      case kFieldVersion:
        TakeShortString(record.TargetVersion, value);
        break;
    }
  }
}

bool FindDefaultsBlock(DosFile& file) {
  const MarkerScanResult scan = MarkerScan(file, "COLORS=", kBlockBackOff);
  if (scan.Found) BlockPosition = scan.MarkerPosition;
  return scan.Found;
}

bool TargetVersionAccepted() { return VersionAccepted(DefaultsRecord.TargetVersion); }

bool VersionToWrite(ShortString<6>& version) {
  if (VersionMarked(version)) return false;
  ShortString<6> marked = version;
  MarkVersion(marked);
  // A six-character version loses its last character to the mark; where
  // that would leave a version the check refuses (100.1H, which would become
  // M100.1), it stays as it is, so that the file stays readable.
  if (!VersionAccepted(marked)) return false;
  version = marked;
  return true;
}

int32_t FieldBytesToWrite(int field, uint8_t* out, bool exact) {
  const DefaultsRecordType& record = DefaultsRecord;
  auto yesNo = [exact](uint8_t value) { return exact ? value : BooleanByte(value); };
  switch (field) {
    case kFieldColours:
      for (int slot = 1; slot <= kColourSlots; ++slot) out[slot - 1] = record.TargetColours[slot];
      break;
    case kFieldSort: {
      const auto value = static_cast<uint16_t>(record.SortChoice);
      out[0] = static_cast<uint8_t>(value & 0xFF);
      out[1] = static_cast<uint8_t>(value >> 8);
      break;
    }
    case kFieldMask:
      out[0] = record.FileMask.length;
      for (int place = 0; place < 12; ++place) out[1 + place] = static_cast<uint8_t>(record.FileMask.text[place]);
      break;
    case kFieldArchiver:
      out[0] = record.ArcUtility;
      break;
    case kFieldSnow:
      out[0] = yesNo(record.CheckSnow);
      break;
    case kFieldDirectVideo:
      out[0] = yesNo(record.DirectVideo);
      break;
    case kFieldConfirmExit:
      out[0] = yesNo(record.ConfirmExit);
      break;
    case kFieldVersion:
      out[0] = record.TargetVersion.length;
      for (int place = 0; place < 6; ++place) out[1 + place] = static_cast<uint8_t>(record.TargetVersion.text[place]);
      break;
    default:
      return 0;
  }
  return kFieldMarkers[field].valueLength;
}

void ReadDefaults() {
  BlockPosition = OpenTargetAtMarker(target, DefaultsStartScreen, "COLORS=", kBlockBackOff,
                                     " is wrong version of Brisko...");
  ReadDefaultsBlock(target);
  WriteNewLine();
  WriteNewLine();
  CloseFile(target);
  if (!TargetVersionAccepted()) RefuseTarget("is wrong version of Brisko...");
}

void WriteDefaults() {
  TextAttribute = ColourRole[1];
  ClearScreen();

  // Only a file that still holds what was read is written, whatever file it
  // is now; else the run ends saying that nothing was written. The lock
  // keeps every other run out from the check through the close.
  FileName working = TargetFileName;
  OpenTargetForWrite(target, working, TargetFileName);
  if (!DefaultsStillRead(target)) {
    CloseFile(target);
    LoseWrite(TargetFileName, LostWrite::NotAsRead);
  }
  CheckStampKeepable(target);

  BeginWritePlan(TargetFileName.View());
  for (int i = 1; i <= kFieldCount; ++i) {
    if (FieldOffset[i] <= 0) continue;
    if (i == kFieldVersion && !VersionToWrite(DefaultsRecord.TargetVersion)) continue;
    uint8_t bytes[kColourSlots];
    const int32_t length = FieldBytesToWrite(i, bytes, false);
    WriteValue(target, kFieldLabels[i], ValuePosition(i), ValueBytes(i), bytes, length);
  }
  SetFileTime(target, SavedFileTime);
  CommitTargetWrite(target);
}

}  // namespace vantor
