/*
 * Turns measured rows into a text table and sets up the surroundings the measurements run in. A
 * scratch directory holds the sample target, and the core is started inside this process once its
 * console, terminate handler and DOS services are in place. When the core ends, the handler
 * finishes the host and throws, so control comes back to the measurement. The working directory,
 * environment, installed host and terminate handler belong to the whole process, so one run has to
 * be over before the next is prepared.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "driver/run.h"
#include "platform/pc/console.h"
#include "host_faults.h"
#include "platform/dos/process.h"
#include "platform/terminal/terminfo.h"
#include "sample_target.h"
#include "platform/pc/terminate.h"

namespace vantor::bench {

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Pad(const std::string& text, size_t width) {
  // Widths count characters; the figures hold a few multi-byte ones (x, <=).
  size_t shown = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a three-byte character
  // adds one to the width, not three.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++shown;
  // Text that fills or overruns its column still gets one space, so neighbouring columns stay
  // apart and width - shown cannot wrap below zero.
  return shown >= width ? text + " " : text + std::string(width - shown, ' ');
}

void EndByThrowing(int code) {
  // Finishing the host comes first, because the throw leaves this function for good.
  if (ConsoleHost* host = CurrentConsoleHost()) host->Finish(code);
  throw RunEnded{code};
}

}  // namespace

std::string Table::Render(const std::string& title) const {
  constexpr size_t kMeasure = 62, kFigure = 13, kReference = 26, kRatio = 9, kLimit = 15;
  std::string out = title + "\n";
  std::string header = Pad("Measure", kMeasure) + Pad("Figure", kFigure) +
                       Pad("Compared with", kReference) + Pad("Ratio", kRatio) +
                       Pad("Limit", kLimit) + "Verdict";
  std::string rule(header.size(), '-');
  out += rule + "\n" + header + "\n";
  std::string section;
  int limits = 0, met = 0;
  for (const Row& row : rows_) {
    // Rows are printed in the order they were added, so a section that comes back after another
    // gets its heading again.
    if (row.section != section) {
      section = row.section;
      out += rule + "\n" + section + "\n";
    }
    // A negative ratio leaves the column empty; 1.25 prints as 1.250 and 12.34 as 12.3.
    std::string ratio = row.ratio >= 0 ? Format(row.ratio < 10 ? "%.3f" : "%.1f", row.ratio) : "";
    std::string verdict;
    if (row.hasLimit) {
      ++limits;
      if (row.met) ++met;
      verdict = row.met ? "met" : "MISSED";
    }
    out += "  " + Pad(row.measure, kMeasure - 2) + Pad(row.figure, kFigure) +
           Pad(row.reference, kReference) + Pad(ratio, kRatio) + Pad(row.limit, kLimit) +
           verdict + "\n";
  }
  out += rule + "\n";
  out += "Limits met: " + std::to_string(met) + " of " + std::to_string(limits) + "\n";
  return out;
}

std::string Bytes(double n) { return Format("%.0f B", n); }
std::string Count(double n) { return Format("%.0f", n); }
std::string Milliseconds(double seconds) { return Format("%.3f ms", seconds * 1e3); }
std::string Microseconds(double seconds) { return Format("%.2f us", seconds * 1e6); }
std::string Kibibytes(double kib) { return Format("%.0f KiB", kib); }

SampleDir::SampleDir(const std::string& name) : name_(name) {
  char pattern[] = "/tmp/vantor-bench.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::string error;
  if (!sample::WriteSampleTarget(target(), &error))
    throw std::runtime_error("cannot write the sample target: " + error);
}

SampleDir::~SampleDir() {
  [[maybe_unused]] int left = chdir("/tmp");  // runs in this process may have entered it
  // The error_code form reports a failure to remove without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void PrepareCore(ConsoleHost& host, const std::string& directory,
                 const std::vector<std::string>& args) {
  if (chdir(directory.c_str()) != 0) throw std::runtime_error("cannot enter " + directory);
  std::vector<const char*> argv{"vantor"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const char* envp[] = {"PATH=", nullptr};
  InstallConsoleHost(&host);
  ResetConsole(host.Monochrome() ? Adapter::Monochrome : Adapter::Colour);
  SetTerminateHandler(EndByThrowing);
  testing::DisarmHostFaults();
  StartRun();
  // The count leaves out the closing null: two words in args make four entries and a count of 3.
  InitDosServices(static_cast<int>(argv.size() - 1), argv.data(), envp, "/nonexistent/vantor");
}

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The starting point of this clock is arbitrary, so only the difference between two readings means
// anything.
double WallSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<std::string> RunEnvironment() {
  return {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "PATH="};
}

void UseRunEnvironment() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("COLORTERM");
  unsetenv("NO_COLOR");
}

}  // namespace vantor::bench

namespace vantor::bench {

TerminalProfile RunProfile(bool trueColour) {
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  bool loaded = LoadTerminfo(devNull, "xterm-256color");
  // Closed before the result is tested, so the descriptor is released on the throwing path too.
  close(devNull);
  if (!loaded) throw std::runtime_error("no terminfo description of xterm-256color");
  TerminalEnvironment environment;
  environment.term = "xterm-256color";
  environment.colorTerm = trueColour ? "truecolor" : "";
  environment.utf8 = true;
  TerminalProfile profile = ReadTerminalProfile(environment);
  UnloadTerminfo();
  return profile;
}

}  // namespace vantor::bench
