// The end of a run: the console host finishes (leaves the terminal as it
// was found, or prints the final screen) and the process exits.
#pragma once

namespace vantor {

// Ends the process (or, in tests, the run) with this exit code, through the
// console host's Finish.
[[noreturn]] void Terminate(int code);

// How Terminate leaves: by default it finishes the host and exits the process.
// Tests install a handler that throws, to end a run without ending the test.
using TerminateHandler = void (*)(int code);
void SetTerminateHandler(TerminateHandler handler);

}  // namespace vantor
