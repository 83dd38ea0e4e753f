// The single-setting switches. Each flag is one byte directly behind its own
// marker; the switch shows the flag's state in a question and, on "Y", writes
// the opposite value back into a file that still holds what was read,
// keeping the file's date and time.
#include "target/switches.h"

#include "console/helpers.h"
#include "console/line_editor.h"
#include "state/colours.h"
#include "state/target_access.h"
#include "platform/pc/console.h"
#include "platform/dos/files.h"
#include "target/access.h"
#include "target/locate.h"
#include "target/target_file.h"
#include "target/write_outcome.h"

namespace vantor {

const SwitchParameters kNoviceSwitch = {
    "NOVICE=",
    300,
    true,
    "BRISKO currently in NOVICE mode... Change to INTERMEDIATE?  Y/[N]",
    "BRISKO currently in INTERMEDIATE mode... Change to NOVICE?  Y/[N]",
    "NOVICE mode",
    "INTERMEDIATE mode",
};

const SwitchParameters kVideoSwitch = {
    "VID=",
    1350,
    false,
    "BRISKO currently in EGA/VGA mode... Change to CGA?  Y/[N]",
    "BRISKO currently in CGA mode... Change to EGA/VGA?  Y/[N]",
    "EGA/VGA mode",
    "CGA mode",
};

const SwitchParameters kSortDirSwitch = {
    "INV=",
    1350,
    false,
    "BRISKO currently sorting size|date descending... Change to ascending?  Y/[N]",
    "BRISKO currently sorting size|date ascending... Change to descending?  Y/[N]",
    "size|date descending",
    "size|date ascending",
};

const SwitchParameters kMouseSwitch = {
    "MSE=",
    1350,
    false,
    "BRISKO currently recognizes mouse. Change to ignore mouse?  Y/[N]",
    "BRISKO currently ignores mouse. Change to recognize mouse?  Y/[N]",
    "recognize mouse.",
    "ignore mouse.",
};

namespace {

// The target while the switch holds it open.
DosFile flagFile;

// The screen a switch starts on.
void SwitchStartScreen() {
  TextAttribute = ColourRole[5];
  ClearScreen();
}

// The open file still holds what a switch read: its size, the marker and
// the flag byte.
bool FlagStillRead(DosFile& file, std::string_view marker, const FlagRead& read) {
  const auto markerLength = static_cast<int32_t>(marker.size());
  return !TooLargeForPositions(file) && FileSizeOf(file) == read.size &&
         HoldsBytes(file, read.markerPosition, reinterpret_cast<const uint8_t*>(marker.data()), markerLength) &&
         HoldsBytes(file, read.markerPosition + markerLength, &read.flagByte, 1);
}

// The write step of a switch: looks the target up under `found` (which
// becomes the name it was found under) and writes `newByte` behind
// `marker`, in a file that still holds what was read, keeping the date and
// time in SavedFileTime; else the run ends saying that nothing was written
// (LoseWrite, naming the file as `found` named it).
void WriteFlag(std::string_view marker, const FlagRead& read, uint8_t newByte, FileName& found) {
  const FileName asked = found;
  const int32_t flagPosition = read.markerPosition + static_cast<int32_t>(marker.size());
  OpenTargetForWrite(flagFile, found, asked);
  if (!FlagStillRead(flagFile, marker, read)) {
    CloseFile(flagFile);
    LoseWrite(asked, LostWrite::NotAsRead);
  }
  CheckStampKeepable(flagFile);
  BeginWritePlan(asked.View());
  WriteValue(flagFile, marker.substr(0, marker.size() - 1), flagPosition, &read.flagByte, &newByte, 1);
  SetFileTime(flagFile, SavedFileTime);
  CommitTargetWrite(flagFile);
}

}  // namespace

void SettingSwitch(const SwitchParameters& parameters) {
  const std::string_view marker = parameters.marker;
  // What the write relies on: the size, the marker where it was found and
  // the flag byte behind it.
  FlagRead read;
  read.markerPosition = OpenTargetAtMarker(flagFile, SwitchStartScreen, marker, parameters.backOff,
                                           "is wrong version of Brisko...");
  read.size = FileSizeOf(flagFile);
  SeekFile(flagFile, read.markerPosition + static_cast<int32_t>(marker.size()));
  read.flagByte = ReadByte(flagFile);
  const bool currentState = read.flagByte != 0;
  CloseFile(flagFile);

  TextAttribute = ColourRole[1];
  FileName displayName = TargetFileName;
  if (TargetAccess.hostPath == nullptr) displayName.UpperCase();  // a Linux path stays as given
  WriteText(currentState ? parameters.questionWhenSet : parameters.questionWhenClear);
  WriteNewLine();

  if (AskYesNo(false)) {
    const uint8_t newByte = currentState ? 0 : 1;
    TextAttribute = ColourRole[5];
    WriteNewLine();
    WriteNewLine();
    // Only a file that still holds what was read is written, whatever file
    // it is now; else the run ends saying that nothing was written.
    FileName found = displayName;
    WriteFlag(marker, read, newByte, found);
    if (parameters.beepAfterWrite) Beep();
    WriteText(found);
    WriteText(" successfully set to ");
    WriteText(newByte != 0 ? parameters.resultSet : parameters.resultClear);
    WriteNewLine();
    if (StampLost != StampLoss::None) {
      WriteText(StampLostLine());
      WriteNewLine();
    }
    Delay(2000);
    WriteNewLine();
    WriteNewLine();
  } else {
    TextAttribute = ColourRole[5];
    WriteNewLine();
    WriteNewLine();
    WriteText(displayName);
    WriteText(" unchanged. ");
    WriteNewLine();
    WriteNewLine();
  }
  ShowCursor();
}

}  // namespace vantor
