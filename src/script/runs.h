// The runs that print instead of drawing: --show prints the target's
// settings, --set writes the settings named; and the check of the target a
// full-screen run is given with --file.
#pragma once

#include "script/long_options.h"

namespace vantor {

// Runs --show or --set on the console, state and DOS services as they are
// at the start of a run (StartRun), and ends the run: 0, or the status of
// what went wrong after one line on standard error each.
[[noreturn]] void RunScript(const LongOptions& options);

// Prints the completion script of --completions SHELL: 0, or
// kExitOutputFailed when standard output does not take it.
int RunCompletions(const LongOptions& options);

// For a full-screen run given --file: checks the file before the screen is
// taken over. 0 when the run may go on; otherwise the status of a missing
// file, of one that is not a regular file or not writable, after a line on
// standard error.
int CheckTargetPath(const char* path);
// Makes the run's operations reach the target at this Linux path (after
// StartRun, which forgets it).
void UseTargetPath(const char* path);

}  // namespace vantor
