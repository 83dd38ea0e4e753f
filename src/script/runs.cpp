#include "script/runs.h"

#include <string_view>

#include "platform/dos/host_paths.h"
#include "platform/dos/runtime_error.h"
#include "platform/pc/exit_status.h"
#include "platform/pc/terminate.h"
#include "platform/stdio/text_output.h"
#include "script/set_pairs.h"
#include "script/settings.h"
#include "script/show.h"
#include "state/state.h"
#include "target/access.h"
#include "target/defaults.h"
#include "target/flags.h"

namespace vantor {

namespace {

// The flags as read, then as they are to be written.
FlagReadings flags;
FileIdentity flagsIdentity;

void ReportRuntimeError(std::string_view report) { ReportProblem(TargetSubject(), report); }

// Finds the target, the first copy that opens for reading, and notes its
// Linux path; ends the run when there is none, or, for --set, when that copy
// is not writable. A copy that is is also the first that opens for reading
// and writing, so the operations of --set look it up so, each taking the
// look-up's open for its own.
void FindScriptTarget(bool forWriting) {
  FileName working = TargetFileName;
  TargetAccess.lookUpForReading = true;
  if (!FindTarget(working)) EndForTarget(kTargetNotFound);
  if (TargetAccess.hostPath != nullptr)
    TargetHostPath.Assign(TargetAccess.hostPath);
  else if (!HostPathOfName(working, TargetHostPath))
    EndForTarget(kTargetNotFound);
  if (!forWriting) return;
  if (!TargetWritable(working)) EndForTarget(kTargetNotWritable);
  TargetAccess.lookUpForReading = false;
}

// Sends the values; a standard output that does not take them is said as
// --help says it.
[[noreturn]] void EndWithOutput() {
  if (const int error = FlushTextOutput()) {
    ReportProblem("write error", ErrorText(error));
    Terminate(kExitOutputFailed);
  }
  Terminate(kExitNormal);
}

}  // namespace

void RunScript(const LongOptions& options) {
  TargetAccess.hostPath = options.file;
  TargetAccess.openReadOnly = options.mode == RunMode::Show;
  TargetAccess.script = true;
  SetRuntimeErrorReporter(ReportRuntimeError);

  const bool setting = options.mode == RunMode::Set;
  if (setting && !ReadPairs(options)) Terminate(kExitBadUsage);
  FindScriptTarget(setting);
  ReadDefaults();
  ReadFlags(flags, flagsIdentity);
  if (!setting) {
    PrintSettings(flags, options.json);
    EndWithOutput();
  }
  if (!CheckPairsWithTarget(flags, flagsIdentity)) Terminate(kExitBadUsage);
  WriteNamedSettings(flags);
  Terminate(kExitNormal);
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
