/*
 * Runs the program or a piece of it inside the test process and hands back what it did. A run goes
 * through the same stages: a host is installed and the state reset, the DOS services get their
 * arguments and environment, and the code then runs under CatchEnd. Ending the run raises RunEnded
 * from the terminate handler, and CatchEnd turns that into an exit code. The batch host, its
 * transcript and the captured text live in variables shared by the whole process, so runs must
 * follow one another and a new one replaces the last one's host.
 */
#include "run_harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "driver/run.h"
#include "script/runs.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/dos/process.h"
#include "platform/dos/runtime_error.h"
#include "platform/stdio/silent_host.h"
#include "platform/stdio/text_output.h"
#include "quiet_host.h"
#include "platform/pc/terminate.h"

namespace vantor::testing {

namespace {

// Batch hosts are given the address of currentTranscript, so a new run clears that string in place
// and then replaces the host.
std::unique_ptr<BatchHost> currentHost;
std::string currentTranscript;  // the pages currentHost printed

// The batch host with a test's hook called before each key it hands out.
class HookedBatchHost : public BatchHost {
 public:
  // FromKeys returns a finished BatchHost by value, so the derived host is made by moving that one
  // into its base.
  HookedBatchHost(BatchHost base, std::function<void(size_t)> hook)
      : BatchHost(std::move(base)), hook_(std::move(hook)) {}
  int NextKey() override {
    // The hook gets the count before it goes up: 0 ahead of the first key, 1 ahead of the second.
    // It finishes before the key is taken, so files it changes are already changed when the run
    // sees the key.
    hook_(taken_++);
    return BatchHost::NextKey();
  }

 private:
  std::function<void(size_t)> hook_;
  size_t taken_ = 0;
};

// Throwing unwinds the stack of the code under test, so destructors run and control comes back to
// the CatchEnd that started it.
void ThrowOnTerminate(int code) { throw RunEnded{code}; }

// What the run printed on standard output and standard error.
std::string capturedOutput;
std::string capturedErrors;
void CaptureText(TextStream stream, std::string_view text) {
  (stream == TextStream::Output ? capturedOutput : capturedErrors).append(text);
}

// The services' current directory for the life of the object.
class WorkingDirectory {
 public:
  // An empty name leaves saved_ empty as well, which tells the destructor that there is nothing to
  // go back to.
  explicit WorkingDirectory(const std::string& dir) {
    if (dir.empty()) return;
    saved_ = CurrentDirectory();
    EnterDirectory(dir);
  }
  ~WorkingDirectory() {
    if (!saved_.empty()) EnterDirectory(saved_);
  }

 private:
  std::string saved_;
};

}  // namespace

ScratchDir::ScratchDir() {
  // mkdtemp writes the chosen name over the X places, so this has to be a writable array and not a
  // pointer to a literal.
  char name[] = "/tmp/vantor-test.XXXXXX";
  if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

// Errors go into an error code that is dropped, so a failed clean-up does not throw out of the
// destructor. Each entry gets its owner bits before the increment, because the increment is what
// steps into a directory.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Give back write bits so that read-only test files and directories go too.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// Brings the state that outlives a run back to its start. Faults armed by an earlier run are
// disarmed here, so callers arm their own afterwards.
void PrepareConsole(ConsoleHost& host, bool monochrome) {
  InstallConsoleHost(&host);
  ResetConsole(monochrome ? Adapter::Monochrome : Adapter::Colour);
  SetTerminateHandler(ThrowOnTerminate);
  SetRuntimeErrorReporter(nullptr);
  DisarmHostFaults();
  StartRun();
}

BatchHost& FreshConsole(std::string_view keys, bool monochrome) {
  currentTranscript.clear();
  // The assignment destroys the previous host, so a reference returned by an earlier call is dead
  // from here on.
  currentHost = std::make_unique<BatchHost>(BatchHost::FromKeys(keys, monochrome, &currentTranscript));
  PrepareConsole(*currentHost, monochrome);
  return *currentHost;
}

RunResult RunProgram(const std::vector<std::string>& args, std::string_view keys,
                     const RunOptions& options) {
  // These arrays borrow the characters of args and options, and both end in a null pointer that is
  // not counted. Two words in args make three entries with the program name, hence size() + 1
  // below.
  std::vector<const char*> argv{"vantor"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::vector<const char*> envp;
  for (const std::string& e : options.environment) envp.push_back(e.c_str());
  envp.push_back(nullptr);

  // Declared before the run so that its destructor restores the directory on both return paths and
  // when something other than RunEnded is thrown.
  WorkingDirectory cwd(options.directory);
  // Static, so that the address given to PrepareConsole still points to a host after this function
  // has returned.
  static QuietHost quiet;
  if (options.quiet) {
    quiet = QuietHost(keys, options.monochrome);
    PrepareConsole(quiet, options.monochrome);
  } else if (options.onKey) {
    currentTranscript.clear();
    currentHost = std::make_unique<HookedBatchHost>(
        BatchHost::FromKeys(keys, options.monochrome, &currentTranscript), options.onKey);
    PrepareConsole(*currentHost, options.monochrome);
  } else {
    FreshConsole(keys, options.monochrome);
  }
  InitDosServices(static_cast<int>(args.size() + 1), argv.data(), envp.data(),
                  options.ownPath.c_str());
  // Armed after the set-up, so that the faults strike calls of the run itself and not those that
  // prepare it.
  if (!options.faults.empty()) ArmHostFaults(options.faults);
  RunResult result;
  result.exitCode = CatchEnd([] { RunSequence(); });
  // The quiet host has no transcript, so screen and transcript stay empty here.
  if (options.quiet) {
    result.tones = quiet.tones;
    result.delayed = quiet.delayed;
    return result;
  }
  // The screen is read before Finish, and the transcript is copied after it because Finish adds
  // the final screen.
  result.screen = ScreenAsText();
  BatchHost& host = *currentHost;
  host.Finish(result.exitCode);  // the harness's own end takes the place of Terminate's
  result.transcript = currentTranscript;
  result.tones = host.tones();
  result.delayed = host.delayedMilliseconds();
  return result;
}

CommandResult RunCommand(const std::vector<std::string>& args, std::string_view keys,
                         const RunOptions& options) {
  // The words are copied because argv needs writable characters. The vector must not grow once the
  // pointers are taken, or they would dangle.
  std::vector<std::string> words{"vantor"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<const char*> envp;
  for (const std::string& e : options.environment) envp.push_back(e.c_str());
  envp.push_back(nullptr);

  WorkingDirectory cwd(options.directory);
  capturedOutput.clear();
  capturedErrors.clear();
  DiscardTextOutput();
  SetTextSink(CaptureText);
  CommandResult result;
  // Static storage lets the lambdas below use it without a capture.
  static LongOptions longOptions;
  // The closing null is left out: "vantor", "--show" and the null give 2.
  int argc = static_cast<int>(argv.size()) - 1;
  // A code other than 0 ends the command here: no host is prepared, and the result holds just the
  // code and the captured text.
  result.exitCode = TakeLongOptions(argc, argv.data(), longOptions);
  if (result.exitCode == 0 && longOptions.mode == RunMode::Completions) {
    result.exitCode = RunCompletions(longOptions);
  } else if (result.exitCode == 0) {
    static SilentHost silent;
    const bool script = longOptions.mode != RunMode::Interactive;
    if (script)
      PrepareConsole(silent);
    else
      FreshConsole(keys, options.monochrome);
    InitDosServices(argc, argv.data(), envp.data(), options.ownPath.c_str());
    if (!options.faults.empty()) ArmHostFaults(options.faults);
    if (script) {
      result.exitCode = CatchEnd([] { RunScript(longOptions); });
    } else {
      // A target that fails the check gives its code as the exit code, and the full-screen run is
      // not started. Without a file there is nothing to check and the code is 0.
      result.exitCode = longOptions.file ? CheckTargetPath(longOptions.file) : 0;
      if (result.exitCode == 0) {
        if (longOptions.file) UseTargetPath(longOptions.file);
        result.exitCode = CatchEnd([] { RunSequence(); });
        currentHost->Finish(result.exitCode);
        result.transcript = currentTranscript;
      }
    }
  }
  DiscardTextOutput();
  SetTextSink(nullptr);
  result.output = capturedOutput;
  result.errors = capturedErrors;
  return result;
}

int RunPiece(void (*piece)(), std::string_view keys, BatchHost** hostOut, bool monochrome) {
  BatchHost& host = FreshConsole(keys, monochrome);
  // Stored before the piece runs, so the caller's pointer is already good while the piece is at
  // work.
  if (hostOut) *hostOut = &host;
  return CatchEnd(piece);
}

std::string RowText(int row) {
  std::string line;
  for (int column = 1; column <= kScreenColumns; ++column) {
    // Three bytes hold the longest UTF-8 form of a CP437 character. The returned length is used,
    // so no closing zero is needed.
    char utf8[3];
    line.append(utf8, static_cast<size_t>(EncodeUtf8(CellChar(column, row), utf8)));
  }
  return line;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Both ends count: columns 3 to 5 give three bytes, and a last below first gives an empty string.
std::string RowBytes(int row, int first, int last) {
  std::string bytes;
  for (int column = first; column <= last; ++column)
    bytes.push_back(static_cast<char>(CellChar(column, row)));
  return bytes;
}

}  // namespace vantor::testing
