#include "target/target_file.h"

#include "console/helpers.h"
#include "platform/console.h"
#include "state/state.h"
#include "target/access.h"
#include "target/locate.h"
#include "target/marker_scan.h"

namespace vantor {

int32_t OpenTargetAtMarker(DosFile& file, StartScreen startScreen, std::string_view marker,
                           int32_t backOff, std::string_view refusal, FileIdentity& identity) {
  for (;;) {
    startScreen();
    PathText working = TargetFileName;
    if (!FindTarget(working)) {
      // The prompt asks for a DOS name: not for a target --file named, nor
      // in a run that shows no screen.
      if (TargetAccess.hostPath != nullptr || TargetAccess.script) EndForTarget(kTargetNotFound);
      PromptForTargetName();
      continue;  // start over with the name typed
    }
    OpenTarget(file, working);
    SavedFileTime = GetFileTime(file);
    identity = IdentityOf(file);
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
  Terminate(0);
}

// A file that was never opened has no identity: nothing matches it.
bool SameFile(const FileIdentity& now, const FileIdentity& read) {
  return read.inode != 0 && now.device == read.device && now.inode == read.inode &&
         now.size == read.size;
}

}  // namespace vantor
