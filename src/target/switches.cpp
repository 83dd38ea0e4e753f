// The single-setting switches. Each flag is one byte directly behind its own
// marker; the switch shows the flag's state in a question and, on "Y", writes
// the opposite value back into a file that still holds what was read,
// keeping the file's date and time.
#include "target/switches.h"

#include "console/helpers.h"
#include "console/line_editor.h"
#include "state/state.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "target/locate.h"
#include "target/target_file.h"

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

}  // namespace

void SettingSwitch(const SwitchParameters& parameters) {
  const std::string_view marker = parameters.marker;
  const int32_t markerPosition = OpenTargetAtMarker(flagFile, SwitchStartScreen, marker, parameters.backOff,
                                                    "is wrong version of Brisko...");
  // What the write relies on: the size, the marker where it was found and
  // the flag byte behind it.
  const int32_t size = FileSizeOf(flagFile);
  const auto markerLength = static_cast<int32_t>(marker.size());
  const int32_t flagPosition = markerPosition + markerLength;
  SeekFile(flagFile, flagPosition);
  const uint8_t flagByte = ReadByte(flagFile);
  const bool currentState = flagByte != 0;
  CloseFile(flagFile);

  TextAttribute = ColourRole[1];
  PathText displayName = TargetFileName;
  displayName.UpperCase();
  WriteText(currentState ? parameters.questionWhenSet : parameters.questionWhenClear);
  WriteNewLine();

  if (AskYesNo(false)) {
    const uint8_t newByte = currentState ? 0 : 1;
    TextAttribute = ColourRole[5];
    WriteNewLine();
    WriteNewLine();
    // Only a file that still holds what was read is written, whatever file
    // it is now; else the run ends saying that nothing was written.
    PathText found = displayName;
    if (!LocateFile(found, found)) LoseWrite(displayName, LostWrite::NotFound);
    OpenTargetFile(flagFile, found);
    if (FileSizeOf(flagFile) != size ||
        !HoldsBytes(flagFile, markerPosition, reinterpret_cast<const uint8_t*>(marker.data()), markerLength) ||
        !HoldsBytes(flagFile, flagPosition, &flagByte, 1)) {
      CloseFile(flagFile);
      LoseWrite(displayName, LostWrite::NotAsRead);
    }
    SeekFile(flagFile, flagPosition);
    WriteByte(flagFile, newByte);
    SetFileTime(flagFile, SavedFileTime);
    CloseFile(flagFile);
    if (parameters.beepAfterWrite) Beep();
    WriteText(found);
    WriteText(" successfully set to ");
    WriteText(newByte != 0 ? parameters.resultSet : parameters.resultClear);
    WriteNewLine();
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
