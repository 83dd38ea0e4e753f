#include "target/target_file.h"

#include "console/helpers.h"
#include "platform/pc/console.h"
#include "state/target_access.h"
#include "target/access.h"
#include "target/locate.h"
#include "target/marker_scan.h"
#include "platform/pc/terminate.h"
#include "platform/pc/exit_status.h"

namespace vantor {

namespace {

// How often a write looks its target up again when copies keep being saved
// over it while it waits for the lock; then it takes it as changed.
constexpr int kReplacedTries = 16;

}  // namespace

TargetOpen OpenLockedTarget(DosFile& file, FileName& found, FileLock lock) {
  const FileName name = found;
  for (int tries = 0; tries <= kReplacedTries; ++tries) {
    found = name;
    if (!FindTarget(found)) return TargetOpen::NotFound;
    OpenFoundTarget(file, found);
    if (LockFile(file, lock) == LockResult::Held) return TargetOpen::Held;
    CloseFile(file);  // the look-up finds the copy now there
  }
  return TargetOpen::KeptReplaced;
}

int32_t OpenTargetAtMarker(DosFile& file, StartScreen startScreen, std::string_view marker,
                           int32_t backOff, std::string_view refusal) {
  for (;;) {
    startScreen();
    FileName working = TargetFileName;
    // A shared lock is never turned away by a copy saved over the file:
    // what is read is what was opened.
    if (OpenLockedTarget(file, working, FileLock::Shared) != TargetOpen::Held) {
      // The prompt asks for a DOS name: not for a target --file named, nor
      // in a run that shows no screen.
      if (TargetAccess.hostPath != nullptr || TargetAccess.script) EndForTarget(kTargetNotFound);
      PromptForTargetName();
      continue;  // start over with the name typed
    }
    if (TooLargeForPositions(file)) {
      CloseFile(file);
      RefuseTooLarge();
    }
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

void RefuseTooLarge() {
  if (TargetAccess.script) {
    ReportProblem(TargetSubject(), "too large to be a Brisko program file");
    Terminate(kExitTargetWrongVersion);
  }
  RefuseTarget(" is too large to be a Brisko program file.");
}

void OpenTargetForWrite(DosFile& file, FileName& found, const FileName& asked) {
  const TargetOpen opened = OpenLockedTarget(file, found, FileLock::Exclusive);
  if (opened == TargetOpen::NotFound) LoseWrite(asked, LostWrite::NotFound);
  if (opened == TargetOpen::KeptReplaced) LoseWrite(asked, LostWrite::NotAsRead);
}

void CheckStampKeepable(DosFile& file) {
  StampLost = StampKeepable(file) ? StampLoss::None : StampLoss::OtherOwner;
  if (StampLost != StampLoss::None && TargetAccess.script && !TargetAccess.stampMayChange) {
    CloseFile(file);
    EndForTarget(kTargetStampNotKept);
  }
}

std::string_view StampLostLine() {
  return StampLost == StampLoss::OtherOwner ? "Its date and time could not be kept: another user owns the file."
                                            : "Its date and time could not be set back.";
}

void LoseWrite(const FileName& name, LostWrite why) {
  const bool earlier = TargetWritten;  // a switch of this run wrote its flag
  if (TargetAccess.script) {
    ReportProblem(TargetSubject(), why == LostWrite::NotFound
                                       ? (earlier ? "not found: not written" : "not found: nothing written")
                                       : (earlier ? "changed since it was read: not written"
                                                  : "changed since it was read: nothing written"));
    Terminate(kExitWriteLost);
  }
  ShowCursor();
  WriteText(name);
  WriteText(why == LostWrite::NotFound ? " not found... " : " changed since it was read... ");
  WriteText(earlier ? "not written." : "nothing written.");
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
