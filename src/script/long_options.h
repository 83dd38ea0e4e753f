// The long options of the Linux edition (--show, --set, --json, --names,
// --file), taken out of the command line before the DOS-style words are
// read. "--" ends them, as GNU programs take it: every word after it is a
// DOS-style word.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantor {

enum class RunMode : uint8_t { Interactive, Show, Set, Completions };

// Every long option, with what it is for, as the completions offer them
// (--help and --version are the program's entry's, which has its own
// text for --help).
struct LongOption {
  std::string_view name;
  bool takesWord;  // the next word is its value
  const char* summary;
};
inline constexpr LongOption kLongOptions[] = {
    {"--file", true, "the target at this Linux path"},
    {"--show", false, "print every setting of the target"},
    {"--json", false, "with --show: one JSON object"},
    {"--names", false, "with --show: colours in words"},
    {"--set", false, "write the settings named: NAME=VALUE..."},
    {"--dry-run", false, "with --set: say what it would change, write nothing"},
    {"--quiet", false, "with --set: print nothing"},
    {"--allow-new-time", false, "with --set: write a file whose time cannot be kept"},
    {"--no-mouse", false, "leave the mouse to the terminal"},
    {"--completions", true, "print the completions for bash, zsh or fish"},
    {"--help", false, "show the help and exit"},
    {"--version", false, "show the version and exit"},
    {"--", false, "end the options"},
};

struct LongOptions {
  static constexpr int kMaxPairs = 256;
  RunMode mode = RunMode::Interactive;
  bool json = false;
  bool names = false;  // --names: colours as names
  bool dryRun = false;        // --dry-run: --set says what it would change, and writes nothing
  bool quiet = false;         // --quiet: --set prints no lines
  bool allowNewTime = false;  // --allow-new-time: --set writes a file whose time it cannot give back
  const char* file = nullptr;  // --file PATH
  const char* shell = nullptr;  // --completions SHELL
  bool noMouse = false;        // --no-mouse: a full-screen run leaves the mouse to the terminal
  const char* pairs[kMaxPairs] = {};  // the name=value words after --set
  int pairCount = 0;
};

// Takes the long options out of the command line. What is left in argv
// (argc words, the program's name first) are the words of the DOS-style
// command line, whose switches keep their rules. 0, or kExitBadUsage after
// a message on standard error: an unknown long option, --file without its
// path, --show with --set, --json or --names without --show, --dry-run,
// --quiet or --allow-new-time without --set, --set without a pair, or a
// DOS-style word beside --show or --set.
int TakeLongOptions(int& argc, char** argv, LongOptions& options);

}  // namespace vantor
