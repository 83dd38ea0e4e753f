// The long options of the Linux edition (--show, --set, --json, --file),
// taken out of the command line before the DOS-style words are read.
#pragma once

#include <cstdint>

namespace vantor {

enum class RunMode : uint8_t { Interactive, Show, Set };

struct LongOptions {
  static constexpr int kMaxPairs = 256;
  RunMode mode = RunMode::Interactive;
  bool json = false;
  bool dryRun = false;        // --dry-run: --set says what it would change, and writes nothing
  bool quiet = false;         // --quiet: --set prints no lines
  bool allowNewTime = false;  // --allow-new-time: --set writes a file whose time it cannot give back
  const char* file = nullptr;  // --file PATH
  bool noMouse = false;        // --no-mouse: a full-screen run leaves the mouse to the terminal
  const char* pairs[kMaxPairs] = {};  // the name=value words after --set
  int pairCount = 0;
};

// Takes the long options out of the command line. What is left in argv
// (argc words, the program's name first) are the words of the DOS-style
// command line, whose switches keep their rules. 0, or kExitBadUsage after
// a message on standard error: an unknown long option, --file without its
// path, --show with --set, --json without --show, --dry-run, --quiet or
// --allow-new-time without --set, --set without a pair, or a DOS-style word
// beside --show or --set.
int TakeLongOptions(int& argc, char** argv, LongOptions& options);

}  // namespace vantor
