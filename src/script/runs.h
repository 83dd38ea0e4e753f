// The long options of the Linux edition (--show, --set, --json, --file)
// and the runs that print instead of drawing: --show prints the target's
// settings, --set writes the settings named.
#pragma once

#include <cstdint>

#include "platform/pc/exit_status.h"

namespace vantor {

enum class RunMode : uint8_t { Interactive, Show, Set };

struct LongOptions {
  static constexpr int kMaxPairs = 256;
  RunMode mode = RunMode::Interactive;
  bool json = false;
  const char* file = nullptr;  // --file PATH
  bool noMouse = false;        // --no-mouse: a full-screen run leaves the mouse to the terminal
  const char* pairs[kMaxPairs] = {};  // the name=value words after --set
  int pairCount = 0;
};

// Takes the long options out of the command line. What is left in argv
// (argc words, the program's name first) are the words of the DOS-style
// command line, whose switches keep their rules. 0, or kExitBadUsage after
// a message on standard error: an unknown long option, --file without its
// path, --show with --set, --json without --show, --set without a pair,
// or a DOS-style word beside --show or --set.
int TakeLongOptions(int& argc, char** argv, LongOptions& options);

// Runs --show or --set on the console, state and DOS services as they are
// at the start of a run (StartRun), and ends the run: 0, or the status of
// what went wrong after one line on standard error each.
[[noreturn]] void RunScript(const LongOptions& options);

// For a full-screen run given --file: checks the file before the screen is
// taken over. 0 when the run may go on; otherwise the status of a missing
// file, of one that is not a regular file or not writable, after a line on
// standard error.
int CheckTargetPath(const char* path);
// Makes the run's operations reach the target at this Linux path (after
// StartRun, which forgets it).
void UseTargetPath(const char* path);

}  // namespace vantor
