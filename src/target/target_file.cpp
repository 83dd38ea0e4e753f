#include "target/target_file.h"

#include "console/helpers.h"
#include "platform/pc/console.h"
#include "state/state.h"
#include "target/access.h"
#include "target/locate.h"
#include "target/marker_scan.h"
#include "platform/pc/terminate.h"
#include "platform/pc/exit_status.h"

namespace vantor {

int32_t OpenTargetAtMarker(DosFile& file, StartScreen startScreen, std::string_view marker,
                           int32_t backOff, std::string_view refusal) {
  for (;;) {
    startScreen();
    FileName working = TargetFileName;
    if (!FindTarget(working)) {
      // The prompt asks for a DOS name: not for a target --file named, nor
      // in a run that shows no screen.
      if (TargetAccess.hostPath != nullptr || TargetAccess.script) EndForTarget(kTargetNotFound);
      PromptForTargetName();
      continue;  // start over with the name typed
    }
    OpenFoundTarget(file, working);
    SavedFileTime = GetFileTime(file);
    const MarkerScanResult scan = MarkerScan(file, marker, backOff);
    if (!scan.Found) {
      CloseFile(file);
      RefuseTarget(refusal);
    }
    return scan.MarkerPosition;
  }
}

void RefuseTarget(std::string_view message) {
  if (TargetAccess.script) EndForTarget(kTargetWrongVersion);
  ShowCursor();
  WriteText(TargetFileName);
  WriteText(message);
  WriteNewLine();
  WriteNewLine();
  Terminate(kExitNormal);
}

void LoseWrite(const FileName& name, LostWrite why) {
  if (TargetAccess.script) {
    ReportProblem(TargetSubject(), why == LostWrite::NotFound ? "not found: nothing written"
                                                              : "changed since it was read: nothing written");
    Terminate(kExitWriteLost);
  }
  ShowCursor();
  WriteText(name);
  WriteText(why == LostWrite::NotFound ? " not found... nothing written."
                                       : " changed since it was read... nothing written.");
  WriteNewLine();
  WriteNewLine();
  Terminate(kExitWriteLost);
}

bool HoldsBytes(DosFile& file, int32_t at, const uint8_t* bytes, int32_t length) {
  SeekFile(file, at);
  for (int32_t k = 0; k < length; ++k)
    if (ReadByte(file) != bytes[k]) return false;
  return true;
}

}  // namespace vantor
