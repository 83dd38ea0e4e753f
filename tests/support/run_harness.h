// Runs VANTOR in the test process through the batch host (or the quiet
// host): keys from a buffer, the run's end caught instead of ending the
// process, and the final screen kept for assertions. Also a scratch
// directory that cleans up.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host_faults.h"
#include "platform/stdio/batch_host.h"
#include "test_files.h"

namespace vantor::testing {

// A fresh directory under /tmp, removed with everything in it afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

struct RunOptions {
  std::string directory;                 // working directory of the run ("" = unchanged)
  std::vector<std::string> environment;  // NAME=value strings (PATH included if wanted)
  std::string ownPath = "/nonexistent/vantor";  // the installer's own program path
  bool monochrome = false;
  bool quiet = false;  // the quiet host (quiet_host.h): neither transcript nor screen text
  std::vector<HostFault> faults;  // armed once the run's DOS services are set up
  // Called with the number of keys handed out so far, before each key: to
  // change files while a question waits (the batch host only).
  std::function<void(size_t)> onKey;
};

struct RunResult {
  int exitCode = -1;
  std::string screen;      // the final screen as text (quiet: empty; ScreenAsText() has it)
  std::string transcript;  // what the batch host prints: the pages shown, then the final screen
                           // (empty for the quiet host)
  unsigned tones = 0;
  unsigned long delayed = 0;
};

// Runs the whole program with these command-line words and key bytes.
RunResult RunProgram(const std::vector<std::string>& args, std::string_view keys,
                     const RunOptions& options = {});

// A whole command line as the program's entry takes it, the long options
// (--show, --set, --file) included, with what it printed.
struct CommandResult {
  int exitCode = -1;
  std::string output;      // standard output
  std::string errors;      // standard error
  std::string transcript;  // a run with a screen: the batch host's pages
};
// Takes the long options out as the entry does, then runs --show or --set
// on a host that shows nothing, or the full-screen run (after the check of
// a --file target) on the batch host with these keys.
CommandResult RunCommand(const std::vector<std::string>& args, std::string_view keys = {},
                         const RunOptions& options = {});

// Runs one piece of the core (a procedure that may end the run) on a fresh
// console and state; returns the exit code, or -1 when the piece returned.
int RunPiece(void (*piece)(), std::string_view keys, BatchHost** hostOut = nullptr,
             bool monochrome = false);

// Prepares console, state and host for calling core procedures directly,
// with no host call faults armed and the counts started afresh. The host
// lives until the next call.
BatchHost& FreshConsole(std::string_view keys, bool monochrome = false);
// The same for a host of the caller's, which must outlive the run.
void PrepareConsole(ConsoleHost& host, bool monochrome = false);

// Runs fn; returns the exit code if it ended the run, -1 if it returned.
template <typename Fn>
int CatchEnd(Fn&& fn);

// Text of one screen row (1-based), trailing blanks kept, as UTF-8.
std::string RowText(int row);
// The text without its trailing blanks.
std::string Trimmed(std::string text);
// The CP437 bytes of columns first..last of a row.
std::string RowBytes(int row, int first = 1, int last = 80);

struct RunEnded {
  int code;
};

template <typename Fn>
int CatchEnd(Fn&& fn) {
  try {
    fn();
  } catch (const RunEnded& end) {
    return end.code;
  }
  return -1;
}

}  // namespace vantor::testing
