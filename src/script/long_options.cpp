#include "script/long_options.h"

#include <string_view>
#include <utility>

#include "platform/pc/exit_status.h"
#include "platform/pc/short_string.h"
#include "script/completions.h"
#include "target/access.h"

namespace vantor {

namespace {

constexpr std::string_view kSeeHelp = "see vantor --help";

bool StartsWith(std::string_view word, std::string_view prefix) {
  return word.substr(0, prefix.size()) == prefix;
}

int Refuse(std::string_view subject, std::string_view text) {
  ReportProblem(subject, text);
  return kExitBadUsage;
}

// The command line as it is read: argv[at] is the word at hand.
struct Words {
  int count;
  char** argv;
  int at;
  bool AnotherFollows() const { return at + 1 < count; }
  const char* TakeFollowing() { return argv[++at]; }
};

// --show or --set: a run is one or the other.
int TakeMode(std::string_view word, LongOptions& options) {
  const RunMode mode = word == "--show" ? RunMode::Show : RunMode::Set;
  if (options.mode == RunMode::Completions) return Refuse(word, "does not go with --completions");
  if (options.mode != RunMode::Interactive && options.mode != mode)
    return Refuse(word, "does not go with --show or --set given before it");
  options.mode = mode;
  return 0;
}

// A name=value pair of --set: any word after it, before "--", that is no
// long option.
int TakePair(const char* word, LongOptions& options) {
  if (options.pairCount == LongOptions::kMaxPairs) return Refuse("--set", "more than 256 settings");
  options.pairs[options.pairCount++] = word;
  return 0;
}

// --file PATH or --file=PATH, given once, with a path that is not empty.
int TakeFile(std::string_view word, Words& words, LongOptions& options) {
  if (options.file != nullptr) return Refuse("--file", "given more than once");
  if (word == "--file") {
    if (!words.AnotherFollows()) return Refuse("--file", "needs the path of the target");
    options.file = words.TakeFollowing();
  } else {
    options.file = words.argv[words.at] + 7;
  }
  if (*options.file == '\0') return Refuse("--file", "needs the path of the target");
  return 0;
}

// --completions SHELL: a run of its own, for one of the shells there are
// completions for.
int TakeShell(Words& words, LongOptions& options) {
  if (options.mode != RunMode::Interactive) return Refuse("--completions", "goes with no other option");
  if (!words.AnotherFollows()) return Refuse("--completions", "needs a shell: bash, zsh or fish");
  options.shell = words.TakeFollowing();
  bool known = false;
  for (std::string_view shell : kCompletionShells) known = known || shell == options.shell;
  if (!known) return Refuse(options.shell, "no completions for this shell: bash, zsh or fish");
  options.mode = RunMode::Completions;
  return 0;
}

// The options that only switch something on.
struct OnOffOption {
  std::string_view word;
  bool LongOptions::*flag;
};
constexpr OnOffOption kOnOffOptions[] = {
    {"--json", &LongOptions::json},
    {"--names", &LongOptions::names},
    {"--dry-run", &LongOptions::dryRun},
    {"--quiet", &LongOptions::quiet},
    {"--allow-new-time", &LongOptions::allowNewTime},
    {"--no-mouse", &LongOptions::noMouse},
};

// The flag an on-off option switches on; null for any other word.
bool* OnOffFlag(std::string_view word, LongOptions& options) {
  for (const OnOffOption& option : kOnOffOptions)
    if (word == option.word) return &(options.*option.flag);
  return nullptr;
}

// What the options need of each other once all are read; `stray` is the
// first DOS-style word, if any.
int CheckCombination(const LongOptions& options, const char* stray) {
  if (options.mode == RunMode::Completions && (options.json || options.names || options.file != nullptr ||
                                               options.noMouse || stray != nullptr))
    return Refuse("--completions", "goes with no other option");
  if (options.json && options.mode != RunMode::Show) return Refuse("--json", "goes only with --show");
  if (options.names && options.mode != RunMode::Show) return Refuse("--names", "goes only with --show");
  for (const auto& [given, name] : {std::pair{options.dryRun, "--dry-run"}, std::pair{options.quiet, "--quiet"},
                                     std::pair{options.allowNewTime, "--allow-new-time"}})
    if (given && options.mode != RunMode::Set) return Refuse(name, "goes only with --set");
  if (options.mode == RunMode::Set && options.pairCount == 0)
    return Refuse("--set", "needs one name=value pair or more");
  if (options.mode != RunMode::Interactive && stray != nullptr)
    return Refuse(stray, options.mode == RunMode::Show ? "does not go with --show" : "does not go with --set");
  return 0;
}

}  // namespace

int TakeLongOptions(int& argc, char** argv, LongOptions& options) {
  options = LongOptions{};
  int kept = 1;
  const char* stray = nullptr;  // the first DOS-style word
  bool optionsEnded = false;    // after "--"
  for (Words words{argc, argv, 1}; words.at < argc; ++words.at) {
    const std::string_view word = argv[words.at];
    int status = 0;
    if (!optionsEnded && options.mode == RunMode::Set && !StartsWith(word, "--")) {
      status = TakePair(argv[words.at], options);
    } else if (optionsEnded || !StartsWith(word, "--")) {
      if (stray == nullptr) stray = argv[words.at];
      argv[kept++] = argv[words.at];
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--show" || word == "--set") {
      status = TakeMode(word, options);
    } else if (bool* flag = OnOffFlag(word, options)) {
      *flag = true;
    } else if (word == "--completions") {
      status = TakeShell(words, options);
    } else if (word == "--file" || StartsWith(word, "--file=")) {
      status = TakeFile(word, words, options);
    } else {
      status = Refuse(word, Concat<255>("no such option (", kSeeHelp, ")").View());
    }
    if (status != 0) return status;
  }
  argc = kept;
  argv[kept] = nullptr;
  return CheckCombination(options, stray);
}

}  // namespace vantor
