// What the measurements share: the table they fill, a scratch directory with
// the sample target, and running pieces of the core in this process.
#pragma once

#include <string>
#include <vector>

#include "frame_script.h"
#include "platform/pc/console_host.h"
#include "platform/terminal/profile.h"
#include "run_harness.h"  // RunEnded and CatchEnd, header only

namespace vantor::bench {

// One line of the table. `figure` is what was measured, `reference` what it
// is compared with, `ratio` figure / reference (negative: none), `limit` the
// bound it must keep ("" when there is none), and `met` whether it does.
struct Row {
  std::string section;
  std::string measure;
  std::string figure;
  std::string reference;
  double ratio = -1;
  std::string limit;
  bool hasLimit = false;
  bool met = true;
};

class Table {
 public:
  void Add(Row row) { rows_.push_back(std::move(row)); }
  const std::vector<Row>& rows() const { return rows_; }
  // The table as text, one section after the other, then how many limits
  // were met.
  std::string Render(const std::string& title) const;

 private:
  std::vector<Row> rows_;
};

// How hard to try: the smoke run uses tiny repetitions.
struct Effort {
  bool quick = false;
  int queuedKeys = 10000;
  int startRuns = 20;
  int typedKeys = 20;             // keys typed one at a time, each awaited
  int memoryQueuedKeys = 100000;  // picker keys queued in the memory run
};

// Formatting helpers for figures.
std::string Bytes(double n);
std::string Count(double n);
std::string Milliseconds(double seconds);
std::string Microseconds(double seconds);
std::string Kibibytes(double kib);

// A fresh directory under /tmp holding the sample target under `name`;
// removed with everything in it afterwards.
class SampleDir {
 public:
  explicit SampleDir(const std::string& name = "ZUMO.EXE");
  ~SampleDir();
  SampleDir(const SampleDir&) = delete;
  SampleDir& operator=(const SampleDir&) = delete;
  const std::string& path() const { return path_; }
  std::string target() const { return path_ + "/" + name_; }

 private:
  std::string path_;
  std::string name_;
};

// The end of a run inside this process: Terminate throws RunEnded, and
// CatchEnd gives its exit code (-1 when the piece returned).
using testing::CatchEnd;
using testing::RunEnded;

// Prepares console, state and DOS services for running the core in this
// process with this host, in `directory`, with the command-line words given
// and PATH empty. Terminate finishes the host and throws RunEnded.
void PrepareCore(ConsoleHost& host, const std::string& directory,
                 const std::vector<std::string>& args = {});


// CPU time of the calling thread, and a monotonic wall clock, in seconds.
double ThreadCpuSeconds();
double WallSeconds();

// The environment every measured run gets: an xterm with 256 colours and a
// UTF-8 locale, as most users have it, and an empty PATH.
std::vector<std::string> RunEnvironment();
// Puts RunEnvironment's TERM and locale into this process.
void UseRunEnvironment();
// The presenter's profile of that terminal, with COLORTERM=truecolor or without.
TerminalProfile RunProfile(bool trueColour = false);

// The measurements; each adds its rows.
void MeasureFrameBytes(Table& table, const std::vector<ShownScreen>& screens,
                       const TerminalProfile& profile);
void MeasureAgainstNcurses(Table& table, const std::vector<ShownScreen>& screens,
                           const TerminalProfile& profile, const TerminalProfile& trueColour,
                           const std::string& replay);
void MeasureQueuedKeys(Table& table, const Effort& effort);
void MeasureStartToFirstFrame(Table& table, const Effort& effort, const std::string& vantor);
void MeasureSystemCalls(Table& table, const std::string& vantor);
void MeasureTypedKeySystemCalls(Table& table, const Effort& effort, const std::string& vantor);
void MeasurePeakMemory(Table& table, const Effort& effort, const std::string& vantor);
// The Google Benchmark pieces; their results become rows.
void MeasurePieces(Table& table, const Effort& effort, int argc, char** argv);

}  // namespace vantor::bench
