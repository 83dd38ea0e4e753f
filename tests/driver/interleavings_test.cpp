// Another program that works on the target as vantor does, taking its lock,
// changes it at every host call of an operation in turn: a byte of a value,
// a flag, or a copy saved over it. Whatever the moment, the operation is
// whole or not at all, as if the two had run one after the other (or, for
// a full-screen run, with the change while its question waited), and what
// the run says is what it did.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_faults.h"
#include "memory_files.h"
#include "run_harness.h"
#include "sample_target.h"
#include "screen_checks.h"

namespace vantor {
namespace {

using testing::HostCall;
using testing::MemoryFiles;

constexpr const char* kPath = "/run/ZUMO.EXE";

struct Operation {
  const char* name;
  std::vector<std::string> args;
  std::string keys;
  bool script;
  int question;  // the key a full-screen run's write question waits for; -1: none
};

const std::string kTypicalKeys = "\r" + testing::Times(7, testing::kDown) + "\ry";

const Operation kOperations[] = {
    {"--set", {"--set", "sort=by Size", "novice=intermediate"}, "", true, -1},
    {"--show", {"--show"}, "", true, -1},
    {"the NOVICE switch", {"/NOVICE"}, "y\x1b", false, 0},
    {"the menu's write", {}, kTypicalKeys, false, 16},
};

struct Change {
  const char* name;
  std::function<void(MemoryFiles&)> apply;
};

sample::SampleLayout Layout() {
  sample::SampleLayout where;
  sample::SampleTargetBytes(&where);
  return where;
}

void SetByte(MemoryFiles& files, int32_t at, char value) {
  std::string bytes = files.ReadFile(kPath);
  bytes[static_cast<size_t>(at)] = value;
  files.WriteFile(kPath, bytes);  // in place
}

const Change kChanges[] = {
    {"a value's byte", [](MemoryFiles& files) { SetByte(files, Layout().blockPosition + 37, 4); }},  // by Date
    {"a flag", [](MemoryFiles& files) { SetByte(files, Layout().noviceMarker + 7, 7); }},
    {"a copy saved over it",
     [](MemoryFiles& files) {
       std::string bytes = files.ReadFile(kPath);
       bytes[static_cast<size_t>(Layout().blockPosition + 46)] = '?';  // the mask's first character
       files.WriteFile("/run/ZUMO.NEW", bytes);
       files.Rename("/run/ZUMO.NEW", kPath);
     }},
};

// What a run did: its status, what it said, and the file afterwards.
struct Outcome {
  int status = -1;
  std::string said;
  std::string bytes;
  bool operator==(const Outcome&) const = default;
};

// When the other program makes its change: before the run, after it, while
// the question waits, or before the n-th host call of the run (from 1).
struct When {
  enum Kind { Before, After, AtQuestion, AtCall } kind;
  uint32_t call = 0;
};

// The other program: it takes the lock to change the file, and waits for it
// (here: tries again at the next call, then after the run) while the run
// holds it.
class OtherProgram {
 public:
  OtherProgram(MemoryFiles& files, const Change& change) : files_(files), change_(change) {}
  void Try() {
    if (done_) return;
    int hold = -1;
    try {
      hold = files_.HoldLock(kPath, true);
    } catch (const std::exception&) {
      return;  // the run holds it: later
    }
    change_.apply(files_);
    files_.Release(hold);
    done_ = true;
  }
  bool done() const { return done_; }

 private:
  MemoryFiles& files_;
  const Change& change_;
  bool done_ = false;
};

Outcome RunAlongside(const Operation& operation, const Change& change, When when) {
  MemoryFiles files;
  files.WriteFile(kPath, sample::SampleTargetBytes());
  OtherProgram other(files, change);
  if (when.kind == When::Before) other.Try();
  testing::RunOptions options;
  options.directory = "/run";
  options.environment = {"PATH="};
  if (when.kind == When::AtQuestion)
    options.onKey = [&](size_t n) {
      if (static_cast<int>(n) == operation.question) other.Try();
    };
  if (when.kind == When::AtCall)
    testing::SetHostCallHook([&](HostCall, uint32_t n) {
      if (n >= when.call) other.Try();
    });
  Outcome outcome;
  if (operation.script) {
    const testing::CommandResult r = testing::RunCommand(operation.args, operation.keys, options);
    outcome = {r.exitCode, r.output + "|" + r.errors, ""};
  } else {
    const testing::RunResult r = testing::RunProgram(operation.args, operation.keys, options);
    outcome = {r.exitCode, r.transcript, ""};
  }
  testing::SetHostCallHook(nullptr);
  other.Try();  // the run has let go of the file
  EXPECT_TRUE(other.done());
  outcome.bytes = files.ReadFile(kPath);
  return outcome;
}

uint32_t CallsOf(const Operation& operation) {
  const Change none{"nothing", [](MemoryFiles&) {}};
  RunAlongside(operation, none, {When::After});
  return static_cast<uint32_t>(testing::HostCallLog().size());
}

TEST(Interleavings, AnotherProgramsChangeAtEveryHostCall) {
  for (const Operation& operation : kOperations) {
    const uint32_t calls = CallsOf(operation);
    for (const Change& change : kChanges) {
      SCOPED_TRACE(std::string(operation.name) + ", " + change.name);
      std::vector<Outcome> serial = {RunAlongside(operation, change, {When::Before}), RunAlongside(operation, change, {When::After})};
      if (operation.question >= 0) serial.push_back(RunAlongside(operation, change, {When::AtQuestion}));
      int seen[3] = {};
      for (uint32_t call = 1; call <= calls; ++call) {
        const Outcome outcome = RunAlongside(operation, change, {When::AtCall, call});
        int match = -1;
        for (size_t k = 0; k < serial.size() && match < 0; ++k)
          if (outcome == serial[k]) match = static_cast<int>(k);
        ASSERT_GE(match, 0) << "at call " << call << " of " << calls << ": status " << outcome.status << "\n"
                            << outcome.said;
        ++seen[match];
      }
      // Some moments put the other program before the run and, the run's
      // lock making it wait, some after (where the two orders differ).
      if (!(serial[0] == serial[1])) {
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
      }
    }
  }
}

}  // namespace
}  // namespace vantor
