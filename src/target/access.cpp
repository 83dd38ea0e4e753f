/*
 * Finds, tests and opens the target, or ends a run that cannot use it, by one of two routes: the
 * Linux path in TargetAccess.hostPath, or the DOS name when that is null. FindTarget comes before
 * OpenFoundTarget, which on the DOS route opens the name it found. In a script run FindTarget also
 * stores TargetHostPath, from which TargetSubject names the target in messages.
 */
#include "target/access.h"

#include "console/helpers.h"
#include "platform/pc/console.h"
#include "platform/stdio/text_output.h"
#include "state/target_access.h"
#include "platform/pc/terminate.h"
#include "platform/dos/host_paths.h"

namespace vantor {

namespace {

// The file FindTarget asks about; nothing else is open while it runs.
DosFile probe;

// The name the target was asked for: the --file path, or TargetFileName
// without the blanks that end it.
std::string_view AskedName() {
  if (TargetAccess.hostPath != nullptr) return TargetAccess.hostPath;
  // Only the view shrinks, TargetFileName keeps its blanks: "Zumo.exe  " is shown as "Zumo.exe".
  std::string_view name = TargetFileName.View();
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

std::string_view ProblemText(TargetProblem problem) {
  switch (problem) {
    case kTargetNotFound: return "not found";
    case kTargetNotRegular: return "not a regular file";
    case kTargetNotWritable: return "not writable";
    case kTargetWrongVersion: return "wrong version of Brisko";
    case kTargetStampNotKept:
      return "its date and time could not be kept (another user owns it): nothing written";
  }
  return "";
}

bool FindTarget(FileName& found) {
  if (TargetAccess.hostPath == nullptr) {
    // The same variable carries the name asked for in and the name found out.
    if (!LocateFile(found, found, TargetAccess.access)) return false;
    // A script's messages name the target by its Linux path from here on.
    return !TargetAccess.script || HostPathOfName(found, TargetHostPath);
  }
  found = std::string_view(TargetAccess.hostPath);  // for the messages that name it
  if (TargetAccess.script) TargetHostPath.Assign(TargetAccess.hostPath);
  const PathKind kind = KindOfHostPath(TargetAccess.hostPath);
  // An Unknown kind passes as found, leaving it to the open to succeed or fail.
  return kind == PathKind::Regular || kind == PathKind::Unknown;
}

bool TargetWritable(const FileName& found) {
  // Asks for ReadWrite whatever TargetAccess.access says, so a run that opened the target for
  // reading can still learn whether it could write. The probe is closed at once.
  const bool writable = TargetAccess.hostPath != nullptr
                            ? TryOpenHostFile(probe, TargetAccess.hostPath, FileAccess::ReadWrite)
                            : TryOpen(probe, found, FileAccess::ReadWrite);
  if (writable) CloseFile(probe);
  return writable;
}

std::string_view TargetSubject() {
  return TargetHostPath.length > 0 ? TargetHostPath.View() : AskedName();
}

void OpenFoundTarget(DosFile& file, const FileName& found) {
  if (TargetAccess.hostPath != nullptr)
    OpenHostFile(file, TargetAccess.hostPath, TargetAccess.access);
  else
    OpenTargetFile(file, found, TargetAccess.access);
}

void ReportProblem(std::string_view subject, std::string_view text) {
  WriteTextTo(TextStream::Error, "vantor: ");
  WriteTextTo(TextStream::Error, subject);
  WriteTextTo(TextStream::Error, ": ");
  WriteTextTo(TextStream::Error, text);
  WriteTextTo(TextStream::Error, "\n");
}

void EndForTarget(TargetProblem problem) {
  // FindTarget returns only false, so the path's kind is asked again here to tell a directory, for
  // one, from nothing there. The changed problem also becomes the exit status.
  if (problem == kTargetNotFound && TargetAccess.hostPath != nullptr &&
      KindOfHostPath(TargetAccess.hostPath) == PathKind::NotRegular)
    problem = kTargetNotRegular;
  if (TargetAccess.script) {
    // A target not found goes by the name asked for, even if TargetHostPath has been filled.
    ReportProblem(problem == kTargetNotFound ? AskedName() : TargetSubject(), ProblemText(problem));
  } else {
    ShowCursor();
    WriteText(AskedName());
    WriteText(": ");
    WriteText(ProblemText(problem));
    WriteNewLine();
    WriteNewLine();
  }
  Terminate(problem);
}

}  // namespace vantor
