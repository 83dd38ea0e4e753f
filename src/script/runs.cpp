#include "script/runs.h"

#include <string_view>

#include "platform/dos/host_paths.h"
#include "platform/dos/runtime_error.h"
#include "platform/pc/exit_status.h"
#include "platform/pc/terminate.h"
#include "platform/stdio/text_output.h"
#include "script/completions.h"
#include "script/set_pairs.h"
#include "script/settings.h"
#include "script/show.h"
#include "state/target_access.h"
#include "target/access.h"
#include "target/defaults.h"
#include "target/flags.h"
#include "target/target_file.h"
#include "target/write_outcome.h"
#include "platform/dos/locks.h"

namespace vantor {

namespace {

// The flags as read, then as they are to be written.
FlagReadings flags;
// The target, open from the look-up to the end of the run: every setting is
// read, and what changes written, through this one open under one lock.
DosFile target;

void ReportRuntimeError(std::string_view report) { ReportProblem(TargetSubject(), report); }

// Finds the target, the first copy that opens for reading, and opens it,
// locked as `lock` says where it opened for writing and shared where it
// opened for reading only. Ends the run when there is none, or when copies
// keep being saved over it while its lock is awaited.
void OpenScriptTarget(FileLock lock) {
  FileName working = TargetFileName;
  const TargetOpen opened = OpenLockedTarget(target, working, lock);
  if (opened == TargetOpen::NotFound) EndForTarget(kTargetNotFound);
  if (opened == TargetOpen::KeptReplaced) LoseWrite(TargetFileName, LostWrite::NotAsRead);
}

// Ends the run for a target refused while it is open.
[[noreturn]] void Refuse(bool tooLarge) {
  CloseFile(target);
  if (tooLarge) RefuseTooLarge();
  EndForTarget(kTargetWrongVersion);
}

// Reads every setting: the flags first, whose markers lie furthest from the
// end, so that the one piece read covers the defaults block too; then the
// block. A target without the block, of too old a version or too large to
// be a Brisko program file is refused.
void ReadScriptTarget() {
  if (TooLargeForPositions(target)) Refuse(true);
  SavedFileTime = GetFileTime(target);
  ReadFlagsFrom(target, flags);
  if (!FindDefaultsBlock(target)) Refuse(false);
  ReadDefaultsBlock(target);
  if (!TargetVersionAccepted()) Refuse(false);
}

// Sends what was printed: 0, or kExitOutputFailed after a line on standard
// error when standard output does not take it.
int FlushedOutputStatus() {
  if (const int error = FlushTextOutput()) {
    ReportProblem("write error", ErrorText(error));
    return kExitOutputFailed;
  }
  return kExitNormal;
}

[[noreturn]] void EndWithOutput() { Terminate(FlushedOutputStatus()); }

}  // namespace

void RunScript(const LongOptions& options) {
  const bool setting = options.mode == RunMode::Set;
  TargetAccess.hostPath = options.file;
  TargetAccess.access = setting ? FileAccess::ReadWriteElseRead : FileAccess::ReadOnly;
  TargetAccess.script = true;
  TargetAccess.stampMayChange = options.allowNewTime;
  SetRuntimeErrorReporter(ReportRuntimeError);

  if (setting && !ReadPairs(options)) Terminate(kExitBadUsage);
  OpenScriptTarget(setting && !options.dryRun ? FileLock::Exclusive : FileLock::Shared);
  ReadScriptTarget();
  if (!setting) {
    PrintSettings(flags, options.json, options.names ? ColourForm::Names : ColourForm::Hex);
    CloseFile(target);
    EndWithOutput();
  }
  if (!CheckPairsWithTarget(flags, IdentityOf(target))) {
    CloseFile(target);
    Terminate(kExitBadUsage);
  }
  // Nothing differs: nothing is written, the stamp and the mark stay.
  if (PlanChanges(flags) == 0) {
    CloseFile(target);
    Terminate(kExitNormal);
  }
  if (!Writable(target)) {
    CloseFile(target);
    EndForTarget(kTargetNotWritable);
  }
  CheckStampKeepable(target);
  if (!options.dryRun) {
    WriteChanges(target);
    SetFileTime(target, SavedFileTime);
  }
  CommitTargetWrite(target);
  if (!options.quiet) PrintChanges();
  EndWithOutput();
}

int RunCompletions(const LongOptions& options) {
  PrintCompletions(options.shell);
  return FlushedOutputStatus();
}

int CheckTargetPath(const char* path) {
  TargetAccess.hostPath = path;
  TargetAccess.script = true;  // the messages go to standard error
  FileName unused;
  int status = 0;
  if (!FindTarget(unused)) {
    status = KindOfHostPath(path) == PathKind::NotRegular ? kTargetNotRegular : kTargetNotFound;
  } else if (!TargetWritable(unused)) {
    status = kTargetNotWritable;
  }
  if (status != 0) ReportProblem(path, ProblemText(static_cast<TargetProblem>(status)));
  TargetAccess = TargetAccessType{};
  return status;
}

void UseTargetPath(const char* path) {
  TargetAccess.hostPath = path;
  TargetFileName = std::string_view(path);  // what the screens call the target
}

}  // namespace vantor
