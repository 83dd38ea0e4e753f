#include "script/long_options.h"

#include <string_view>
#include <utility>

#include "platform/pc/exit_status.h"
#include "platform/pc/short_string.h"
#include "target/access.h"

namespace vantor {

namespace {

constexpr std::string_view kSeeHelp = "see vantor --help";

bool StartsWith(std::string_view word, std::string_view prefix) {
  return word.substr(0, prefix.size()) == prefix;
}

}  // namespace

int TakeLongOptions(int& argc, char** argv, LongOptions& options) {
  options = LongOptions{};
  int kept = 1;
  const char* stray = nullptr;  // a DOS-style word
  bool setGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!StartsWith(word, "--")) {
      if (stray == nullptr) stray = argv[i];
      argv[kept++] = argv[i];
      continue;
    }
    if (word == "--show" || word == "--set") {
      const RunMode mode = word == "--show" ? RunMode::Show : RunMode::Set;
      if (options.mode != RunMode::Interactive && options.mode != mode) {
        ReportProblem(word, "does not go with --show or --set given before it");
        return kExitBadUsage;
      }
      options.mode = mode;
      if (mode == RunMode::Set) {
        setGiven = true;
        while (i + 1 < argc && !StartsWith(argv[i + 1], "--")) {
          if (options.pairCount == LongOptions::kMaxPairs) {
            ReportProblem("--set", "more than 256 settings");
            return kExitBadUsage;
          }
          options.pairs[options.pairCount++] = argv[++i];
        }
      }
    } else if (word == "--json") {
      options.json = true;
    } else if (word == "--dry-run") {
      options.dryRun = true;
    } else if (word == "--quiet") {
      options.quiet = true;
    } else if (word == "--allow-new-time") {
      options.allowNewTime = true;
    } else if (word == "--file" || StartsWith(word, "--file=")) {
      if (options.file != nullptr) {
        ReportProblem("--file", "given more than once");
        return kExitBadUsage;
      }
      if (word == "--file") {
        if (i + 1 >= argc) {
          ReportProblem("--file", "needs the path of the target");
          return kExitBadUsage;
        }
        options.file = argv[++i];
      } else {
        options.file = argv[i] + 7;
      }
      if (*options.file == '\0') {
        ReportProblem("--file", "needs the path of the target");
        return kExitBadUsage;
      }
    } else {
      ReportProblem(word, Concat<255>("no such option (", kSeeHelp, ")").View());
      return kExitBadUsage;
    }
  }
  argc = kept;
  argv[kept] = nullptr;
  if (options.json && options.mode != RunMode::Show) {
    ReportProblem("--json", "goes only with --show");
    return kExitBadUsage;
  }
  for (const auto& [given, name] : {std::pair{options.dryRun, "--dry-run"}, std::pair{options.quiet, "--quiet"},
                                     std::pair{options.allowNewTime, "--allow-new-time"}})
    if (given && options.mode != RunMode::Set) {
      ReportProblem(name, "goes only with --set");
      return kExitBadUsage;
    }
  if (setGiven && options.pairCount == 0) {
    ReportProblem("--set", "needs one name=value pair or more");
    return kExitBadUsage;
  }
  if (options.mode != RunMode::Interactive && stray != nullptr) {
    ReportProblem(stray, options.mode == RunMode::Show ? "does not go with --show" : "does not go with --set");
    return kExitBadUsage;
  }
  return 0;
}

}  // namespace vantor
