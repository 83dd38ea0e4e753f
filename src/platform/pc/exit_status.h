// Every exit status a run can end with. A failed file operation ends with
// its DOS error number instead (2 to 162, dos/runtime_error.h), and an
// ending signal with ExitForSignal of it.
#pragma once

namespace vantor {

enum ExitStatus : int {
  kExitNormal = 0,
  // --help, --version or --show could not write standard output.
  kExitOutputFailed = 1,
  // A command line the long options cannot take, or a --set pair that
  // cannot be taken: nothing is written.
  kExitBadUsage = 2,
  // A confirmed write could not go ahead: the target was gone, no longer
  // opened for reading and writing, or no longer held what was read.
  kExitWriteLost = 75,
  // Standard input is a terminal that cannot show the screen (TERM=dumb).
  kExitNoTerminal = 78,
  // A target the long options cannot use.
  kExitTargetNotFound = 90,
  kExitTargetNotRegular = 91,
  kExitTargetNotWritable = 92,
  kExitTargetWrongVersion = 93,
  // --set would write into a target whose date and time it cannot give back
  // (another user owns it), and was not told to write all the same.
  kExitStampNotKept = 94,
  // Ctrl-Break, or piped keys that ran out.
  kExitBreak = 255,
};

// The status of a run ended by a signal, as a shell reports it.
constexpr int ExitForSignal(int signal) { return 128 + signal; }

}  // namespace vantor
