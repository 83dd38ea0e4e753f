// The defaults block of the target: a run of marker strings near the end of
// the program file, each followed by its value. ReadDefaults finds the block
// by its "COLORS=" marker, notes where each value lies and reads them;
// WriteDefaults puts them back at the same places, marks the version with a
// leading "M" and gives the file back its date and time.
#include "target/defaults.h"

#include "console/helpers.h"
#include "state/state.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "target/access.h"
#include "target/locate.h"
#include "target/target_file.h"

namespace vantor {

namespace {

constexpr int kBlockSize = 255;
constexpr int32_t kBlockBackOff = 400;

// The eight markers in block order, and where each value starts relative to
// the marker's 1-based position in the block: its length less one, except
// after "QEXIT=", where one byte is passed over.
struct FieldMarker {
  const char* text;
  int length;
  int32_t valueShift;
};
constexpr FieldMarker kFieldMarkers[kFieldCount + 1] = {
    {"", 0, 0},
    {"COLORS=", 7, 6},
    {"SORT=", 5, 4},
    {"MASK=", 5, 4},
    {"ALTARC=", 7, 6},
    {"CHKSNOW=", 8, 7},
    {"DIRECTVIDEO=", 12, 11},
    {"QEXIT=", 6, 6},
    {"VERn=", 5, 4},
};

// The target while an operation holds it open.
DosFile target;

// Position of a value in the file. Offsets are small, so the sum stays in
// range; it wraps like the 32-bit position it is rather than overflowing.
int32_t ValuePosition(int field) {
  return static_cast<int32_t>(static_cast<uint32_t>(BlockPosition) +
                              static_cast<uint32_t>(FieldOffset[field]));
}

template <int N>
void ReadShortString(ShortString<N>& value) {
  value.length = ReadByte(target);
  for (char& place : value.text) place = static_cast<char>(ReadByte(target));
}

template <int N>
void WriteShortString(const ShortString<N>& value) {
  WriteByte(target, value.length);
  for (char place : value.text) WriteByte(target, static_cast<uint8_t>(place));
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

// The version as the writer stores it: "M" in front of the text, cut to six
// characters. The places after the new length keep what they held.
void MarkVersion(ShortString<6>& version) {
  const int newLength = version.Length() < 6 ? version.Length() + 1 : 6;
  for (int place = newLength; place >= 2; --place) version.SetAt(place, version.At(place - 1));
  version.SetAt(1, 'M');
  version.length = static_cast<uint8_t>(newLength);
}

// The screen ReadDefaults starts on: its banner in the current colours.
void DefaultsStartScreen() {
  ApplyColourRoles();
  TextAttribute = ColourRole[1];
  ClearScreen();
  WriteText("VANTOR 1.7: For Brisko versions 3.1H or newer.");
  WriteNewLine();
  WriteNewLine();
}

}  // namespace

std::string_view FieldMarkerText(int field) { return kFieldMarkers[field].text; }

void ReadDefaults() {
  BlockPosition = OpenTargetAtMarker(target, DefaultsStartScreen, "COLORS=", kBlockBackOff,
                                     " is wrong version of Brisko...", TargetIdentity);
  SeekFile(target, BlockPosition);
  uint8_t block[kBlockSize];
  for (uint8_t& byte : block) byte = ReadByte(target);
  WriteNewLine();
  WriteNewLine();

  for (int i = 1; i <= kFieldCount; ++i) {
    const FieldMarker& marker = kFieldMarkers[i];
    const int16_t at = FindBytes(block, kBlockSize, reinterpret_cast<const uint8_t*>(marker.text),
                                 marker.length);
    FieldOffset[i] = at >= 0 ? (at + 1) + marker.valueShift : 0;
  }

  DefaultsRecordType& record = DefaultsRecord;
  for (int i = 1; i <= kFieldCount; ++i) {
    if (FieldOffset[i] <= 0) continue;
    SeekFile(target, ValuePosition(i));
    switch (i) {
      case kFieldColours:
        for (int slot = 1; slot <= kColourSlots; ++slot)
          record.TargetColours[slot] = ReadByte(target);
        break;
      case kFieldSort: {
        const uint8_t low = ReadByte(target);
        const uint8_t high = ReadByte(target);
        record.SortChoice = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
        break;
      }
      case kFieldMask:
        ReadShortString(record.FileMask);
        break;
      case kFieldArchiver:
        record.ArcUtility = ReadByte(target);
        break;
      case kFieldSnow:
        record.CheckSnow = ReadByte(target);
        break;
      case kFieldDirectVideo:
        record.DirectVideo = ReadByte(target);
        break;
      case kFieldConfirmExit:
        record.ConfirmExit = ReadByte(target);
        break;
      case kFieldVersion:
        ReadShortString(record.TargetVersion);
        break;
    }
  }
  CloseFile(target);

  if (!VersionAccepted(record.TargetVersion)) RefuseTarget("is wrong version of Brisko...");
}

bool WriteDefaults(uint16_t fields) {
  TextAttribute = ColourRole[1];
  ClearScreen();

  PathText working = TargetFileName;
  if (!FindTarget(working)) return false;
  OpenTarget(target, working);
  // Only the file that was read is written: another file found under the name
  // now (replaced, or found elsewhere along PATH) is left alone.
  if (!SameFile(IdentityOf(target), TargetIdentity)) {
    CloseFile(target);
    return false;
  }

  DefaultsRecordType& record = DefaultsRecord;
  for (int i = 1; i <= kFieldCount; ++i) {
    if (FieldOffset[i] <= 0 || (fields & DefaultsFieldBit(i)) == 0) continue;
    if (i == kFieldVersion && record.TargetVersion.At(1) == 'M') continue;  // marked already
    SeekFile(target, ValuePosition(i));
    switch (i) {
      case kFieldColours:
        for (int slot = 1; slot <= kColourSlots; ++slot) WriteByte(target, record.TargetColours[slot]);
        break;
      case kFieldSort: {
        const auto value = static_cast<uint16_t>(record.SortChoice);
        WriteByte(target, static_cast<uint8_t>(value & 0xFF));
        WriteByte(target, static_cast<uint8_t>(value >> 8));
        break;
      }
      case kFieldMask:
        WriteShortString(record.FileMask);
        break;
      case kFieldArchiver:
        WriteByte(target, record.ArcUtility);
        break;
      case kFieldSnow:
        WriteByte(target, BooleanByte(record.CheckSnow));
        break;
      case kFieldDirectVideo:
        WriteByte(target, BooleanByte(record.DirectVideo));
        break;
      case kFieldConfirmExit:
        WriteByte(target, BooleanByte(record.ConfirmExit));
        break;
      case kFieldVersion:
        MarkVersion(record.TargetVersion);
        WriteShortString(record.TargetVersion);
        break;
    }
  }
  SetFileTime(target, SavedFileTime);
  CloseFile(target);
  return true;
}

}  // namespace vantor
