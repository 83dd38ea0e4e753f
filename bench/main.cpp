// vantor_bench [--quick] [--vantor PATH] [--memory-keys N] [--start-runs N]
// [--start-only] [Google Benchmark flags]: measures VANTOR against its
// performance limits and prints one table. --quick is the smoke run of the
// test suite: tiny repetitions, figures not to be trusted. --memory-keys
// sets how many picker keys the memory run queues (100000 by default),
// --start-runs how many starts are timed (20), --start-only measures the
// start alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench_support.h"

int main(int argc, char** argv) {
  using namespace vantor::bench;
  Effort effort;
  bool startOnly = false;
  std::string vantor = VANTOR_BINARY;
  std::string replay = VANTOR_NCURSES_REPLAY;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      effort.quick = true;
      effort.queuedKeys = 1000;
      effort.startRuns = 3;
      effort.typedKeys = 4;
      effort.memoryQueuedKeys = 10000;
    } else if (std::strcmp(argv[i], "--vantor") == 0 && i + 1 < argc) {
      vantor = argv[++i];
    } else if (std::strcmp(argv[i], "--memory-keys") == 0 && i + 1 < argc) {
      effort.memoryQueuedKeys = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--start-runs") == 0 && i + 1 < argc) {
      effort.startRuns = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--start-only") == 0) {
      startOnly = true;
    } else {
      rest.push_back(argv[i]);
    }
  }

  UseRunEnvironment();
  Table table;
  try {
    if (startOnly) {
      MeasureStartToFirstFrame(table, effort, vantor);
      std::fputs(table.Render("VANTOR start: " + vantor).c_str(), stdout);
      return 0;
    }
    const std::vector<ShownScreen> screens = RecordScriptScreens();
    MeasureFrameBytes(table, screens, RunProfile());
    MeasureAgainstNcurses(table, screens, RunProfile(), RunProfile(true), replay);
    MeasureQueuedKeys(table, effort);
    MeasureStartToFirstFrame(table, effort, vantor);
    MeasureSystemCalls(table, vantor);
    MeasureTypedKeySystemCalls(table, effort, vantor);
    MeasurePeakMemory(table, effort, vantor);
    MeasurePieces(table, effort, static_cast<int>(rest.size()), rest.data());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantor_bench: %s\n", e.what());
    return 1;
  }
  std::string title = "VANTOR performance: " + vantor;
  if (effort.quick) title += " (quick smoke run: tiny repetitions, figures not meaningful)";
  std::fputs(table.Render(title).c_str(), stdout);
  return 0;
}
