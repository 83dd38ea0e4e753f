// System calls made on the target: the count of the watch on the host's
// calls in this process (open, fstat, pread, pwrite, futimens, fcntl and
// close of the file; the directory reads of a look-up without regard to case
// counted apart), and a cross-check of whole runs of the real binary under
// strace.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench_support.h"
#include "host_faults.h"
#include "driver/run.h"
#include "state/defaults_record.h"
#include "platform/stdio/batch_host.h"
#include "target/defaults.h"
#include "target/switches.h"
#include "platform/stdio/silent_host.h"
#include "platform/stdio/text_output.h"
#include "script/long_options.h"
#include "script/runs.h"

namespace vantor::bench {

namespace {

const char kSection[] = "System calls on the target";

// Enter cycles the sort choice; seven times Down to "Exit", Enter, and Y writes.
std::string TypicalRunKeys() {
  std::string keys = "\r";
  for (int i = 0; i < 7; ++i) keys.append("\0P", 2);
  return keys + "\rY";
}

// Counts the system calls `piece` makes after `setUp`, in a fresh directory
// holding the sample target under `name`.
template <typename SetUp, typename Piece>
uint32_t Counted(const std::string& name, const std::string& keys,
                 const std::vector<std::string>& args, SetUp setUp, Piece piece,
                 uint32_t* directoryCalls = nullptr) {
  SampleDir dir(name);
  BatchHost host = BatchHost::FromKeys(keys);
  PrepareCore(host, dir.path(), args);
  if (CatchEnd(setUp) >= 0) throw std::runtime_error("the run ended while being set up");
  testing::ResetCallCounts();
  int code = CatchEnd(piece);
  uint32_t calls = testing::SystemCallCount();
  if (directoryCalls) *directoryCalls = testing::DirectoryCallCount();
  if (code > 0) throw std::runtime_error("a counted piece failed with exit code " + std::to_string(code));
  return calls;
}

void Nothing() {}

void DropText(TextStream, std::string_view) {}

// Counts the system calls a script run makes on the target: the command
// line taken as the program's entry takes it, then --show or --set, in a
// fresh directory holding the sample target. What it prints goes nowhere.
uint32_t CountedScript(std::vector<std::string> args, bool twice = false) {
  SampleDir dir;
  SilentHost host;
  uint32_t calls = 0;
  for (int run = twice ? 2 : 1; run > 0; --run) {  // twice: the second run is counted
    PrepareCore(host, dir.path(), {});
    std::vector<char*> argv{const_cast<char*>("vantor")};
    for (std::string& word : args) argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    static LongOptions options;
    if (TakeLongOptions(argc, argv.data(), options) != 0) throw std::runtime_error("a bad command line");
    SetTextSink(DropText);
    testing::ResetCallCounts();
    const int code = CatchEnd([] { RunScript(options); });
    calls = testing::SystemCallCount();
    DiscardTextOutput();
    SetTextSink(nullptr);
    if (code != 0) throw std::runtime_error("a counted script ended with exit code " + std::to_string(code));
  }
  return calls;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The strace line passes a descriptor of this path as its first argument.
bool UsesDescriptorOf(const std::string& line, const std::string& decoratedPath) {
  for (size_t at = line.find(decoratedPath); at != std::string::npos;
       at = line.find(decoratedPath, at + 1)) {
    size_t digits = at;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(line[digits - 1]))) --digits;
    if (digits < at && digits > 0 && line[digits - 1] == '(') return true;
  }
  return false;
}

struct TracedCalls {
  int onFile = 0;       // opens of the target and calls on its descriptors
  int lookUps = 0;      // stat calls on its name (in either case)
  int onDirectory = 0;  // stat, open, reads and close of its directory
};

// Runs the real binary (batch host, keys piped) under strace and sorts the
// file and descriptor calls it made. Null when strace cannot run here.
std::unique_ptr<TracedCalls> Traced(const std::string& vantor, const std::string& keys) {
  const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) return nullptr;
  SampleDir dir;
  const std::string log = dir.path() + "/strace.log";
  const std::string input = dir.path() + "/keys";
  {
    std::ofstream out(input, std::ios::binary);
    out << keys;
  }
  std::vector<std::string> words = {strace, "-f", "-y", "-qq", "-e", "trace=%file,%desc",
                                    "-o", log, vantor};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = RunEnvironment();
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return nullptr;
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int devNull = open("/dev/null", O_WRONLY);
    if (in < 0 || devNull < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    execve(strace, argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;

  auto calls = std::make_unique<TracedCalls>();
  const std::string target = Lower(dir.target());
  const std::string directory = Lower(dir.path());
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = Lower(line);
    // With -y every descriptor shows its path: "3</dir>" is the directory
    // itself, "at_fdcwd</dir>" only says where a relative name starts.
    const bool quotedName = text.find("\"zumo.exe\"") != std::string::npos;
    if (quotedName && text.find("openat(") == std::string::npos)
      ++calls->lookUps;
    else if (text.find("zumo.exe") != std::string::npos)
      ++calls->onFile;
    else if (text.find("(at_fdcwd<" + directory + ">, \".\"") != std::string::npos ||
             UsesDescriptorOf(text, "<" + directory + ">"))
      ++calls->onDirectory;
  }
  return calls;
}

}  // namespace

void MeasureSystemCalls(Table& table, const std::string& vantor) {
  auto add = [&table](const std::string& what, uint32_t calls, int limit) {
    Row row{kSection, what, Count(calls), "", -1, "", false, true};
    if (limit > 0) {
      row.reference = "limit " + std::to_string(limit);
      row.ratio = static_cast<double>(calls) / limit;
      row.limit = "<= " + std::to_string(limit);
      row.hasLimit = true;
      row.met = calls <= static_cast<uint32_t>(limit);
    }
    table.Add(row);
  };

  uint32_t directoryReads = 0;
  add("ReadDefaults, stored as ZUMO.EXE (counter)",
      Counted("ZUMO.EXE", "", {}, Nothing, [] { ReadDefaults(); }, &directoryReads), 6);
  add("  and its directory read (a name in another case)", directoryReads, 0);
  add("ReadDefaults, stored as Zumo.exe (counter)",
      Counted("Zumo.exe", "", {}, Nothing, [] { ReadDefaults(); }), 6);
  add("One switch, /NOVICE answered Y (counter)",
      Counted("ZUMO.EXE", "Y", {"/NOVICE"}, Nothing, [] { SettingSwitch(kNoviceSwitch); }), 0);
  add("WriteDefaults, after ReadDefaults (counter)",
      Counted("ZUMO.EXE", "", {}, [] { ReadDefaults(); },
              [] {
                DefaultsRecord.SortChoice = static_cast<int16_t>((DefaultsRecord.SortChoice + 1) % 5);
                WriteDefaults();
              }),
      0);
  add("Typical run with a write (counter)",
      Counted("ZUMO.EXE", TypicalRunKeys(), {}, Nothing, [] { RunSequence(); }, &directoryReads), 20);
  add("  and its directory reads (a name in another case)", directoryReads, 0);
  add("--file ZUMO.EXE --show (counter)", CountedScript({"--file", "ZUMO.EXE", "--show"}), 5);
  add("--show, looked up as Zumo.exe (counter)", CountedScript({"--show"}), 5);
  add("--set of one pair, looked up (counter)", CountedScript({"--set", "sort=by Size"}), 9);
  add("  the same again: nothing differs (counter)", CountedScript({"--set", "sort=by Size"}, true), 5);

  if (auto traced = Traced(vantor, TypicalRunKeys())) {
    add("Same run, real binary, strace: opens and descriptor calls",
        static_cast<uint32_t>(traced->onFile), 0);
    add("Same run, real binary, strace: stat of the name", static_cast<uint32_t>(traced->lookUps), 0);
    add("Same run, real binary, strace: on the directory",
        static_cast<uint32_t>(traced->onDirectory), 0);
  } else {
    table.Add({kSection, "Same run under strace", "n/a", "strace cannot run here", -1, "", false, true});
  }
}

}  // namespace vantor::bench
