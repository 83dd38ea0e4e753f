// How the operations on the target reach it, as TargetAccess says: finding
// it (the DOS look-up of TargetFileName, or the Linux path --file gives),
// opening it, and ending a run whose target cannot be used.
#pragma once

#include "platform/dos/files.h"
#include "target/locate.h"
#include "platform/pc/exit_status.h"

namespace vantor {

// What makes a target unusable; each is also the exit status of a script
// run it ends.
enum TargetProblem : int {
  kTargetNotFound = kExitTargetNotFound,
  kTargetNotRegular = kExitTargetNotRegular,
  kTargetNotWritable = kExitTargetNotWritable,
  kTargetWrongVersion = kExitTargetWrongVersion,
  kTargetStampNotKept = kExitStampNotKept,
};

// Finds the target: `found` (a copy of TargetFileName) becomes the name the
// look-up found it under. With --file only the Linux path is looked at: a
// regular file there is found (whether it opens is the open's to say), and
// `found` becomes the path, cut to 255 characters, for the screens.
// False when there is no target.
bool FindTarget(FileName& found);

// The target FindTarget found would open for reading and writing.
bool TargetWritable(const FileName& found);

// Opens the target FindTarget found, as TargetAccess.access says (taking
// the look-up's own open of it).
void OpenFoundTarget(DosFile& file, const FileName& found);

// Ends the run for a target that cannot be used. A script run writes one
// line on standard error, "vantor: NAME: not found" and the like, NAME
// being the Linux path when it is known and the name asked for otherwise;
// any other run shows the name and the problem on the screen, as the
// refusals of a wrong version do.
// With --file, a target not found is told apart: nothing there, or no
// regular file.
[[noreturn]] void EndForTarget(TargetProblem problem);

// The words for a problem: "not found", "not a regular file", ...
std::string_view ProblemText(TargetProblem problem);

// What the messages of a script run call the target: its Linux path once
// it has been found (TargetHostPath), the name asked for until then.
std::string_view TargetSubject();

// The message line of a script run, on standard error: "vantor: ", the
// subject, ": ", the text and a line end.
void ReportProblem(std::string_view subject, std::string_view text);

}  // namespace vantor
