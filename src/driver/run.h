// The run sequence, the command line and the preparation of the colour tables.
#pragma once

namespace vantor {

// Puts the shared state and the screen save stack into their load-time
// state, and makes the DOS services forget what earlier runs in this process
// taught them: what a run starts from.
void StartRun();
void ParseCommandLine();
void PrepareColours();
// The whole run, from the reset of the run flags to Terminate(0).
[[noreturn]] void RunSequence();

}  // namespace vantor
