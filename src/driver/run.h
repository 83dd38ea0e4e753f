// The run sequence, the command line and the preparation of the colour tables.
#pragma once

namespace vantor {

void ParseCommandLine();
void PrepareColours();
// The whole run, from the reset of the run flags to Terminate(0).
[[noreturn]] void RunSequence();

}  // namespace vantor
