// The pieces, timed by Google Benchmark: the presenter's frames, the core's
// work for one picker key, the key decoder, and reading the defaults.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "bench_support.h"
#include "driver/run.h"
#include "state/defaults_record.h"
#include "editor/colour.h"
#include "platform/stdio/batch_host.h"
#include "platform/pc/console.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/presenter.h"
#include "target/defaults.h"

namespace vantor::bench {

namespace {

using Screen = std::array<uint8_t, kScreenBytes>;

// Screens of the frame script: the menu, then two picker screens one key
// apart (the picker as it opens and after its first key).
struct Screens {
  Screen menu{}, picker{}, pickerRight{};
  TerminalProfile profile;
};

// The recording runs once, on the first call, and the screens then live until the process ends.
// The benchmarks that need them call this before their timing loop, so the recording is never part
// of a figure. If the recording throws, the static stays unset and the next call tries again.
const Screens& TheScreens() {
  static std::unique_ptr<Screens> screens = [] {
    auto s = std::make_unique<Screens>();
    s->profile = RunProfile();
    const std::vector<ShownScreen> shown = RecordScriptScreens();
    // Returns a reference into `shown`, so it may only be used while this lambda runs; the
    // assignments below copy the cells out before `shown` goes.
    auto first = [&shown](FrameKind kind) -> const Screen& {
      for (const ShownScreen& screen : shown)
        if (screen.kind == kind) return screen.cells;
      throw std::runtime_error("the frame script showed no frame of a kind");
    };
    s->menu = first(FrameKind::First);
    s->picker = first(FrameKind::PickerOpen);
    s->pickerRight = first(FrameKind::PickerKey);
    return s;
  }();
  return *screens;
}

void PresenterPickerKey(benchmark::State& state) {
  const Screens& s = TheScreens();
  ScreenPresenter presenter(s.profile);
  std::string out;
  // The picker is already up before timing starts. As `right` flips before each frame, the first
  // timed one shows pickerRight, the next picker, and so on: no frame repeats the screen before
  // it.
  presenter.Frame(s.picker.data(), 1, 1, false, out);
  bool right = false;
  for (auto _ : state) {
    out.clear();
    right = !right;
    presenter.Frame(right ? s.pickerRight.data() : s.picker.data(), 1, 1, false, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PresenterPickerKey);

void PresenterFullFrame(benchmark::State& state) {
  const Screens& s = TheScreens();
  ScreenPresenter presenter(s.profile);
  std::string out;
  for (auto _ : state) {
    out.clear();
    // Inside the loop on purpose: without it, every pass after the first would present a screen
    // that is already shown.
    presenter.Clear(out);
    presenter.Frame(s.menu.data(), 1, 1, false, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PresenterFullFrame);

void PresenterStart(benchmark::State& state) {
  const Screens& s = TheScreens();
  for (auto _ : state) {
    // The pointer dies at the end of each pass, so the figure holds destruction as well as
    // construction.
    auto presenter = std::make_unique<ScreenPresenter>(s.profile);
    benchmark::DoNotOptimize(presenter.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PresenterStart);

// The core's own work for a picker key (screen save and restore, the live
// sample, the box), with a host that draws nothing.
void CorePickerKey(benchmark::State& state) {
  // A multiple of the picker's eight backgrounds: 256 / 8 = 32 full rounds, which bring the box
  // back to the colour it started on.
  constexpr int kKeys = 256;
  std::string keys;
  // The length must be given: the key code starts with a zero byte, so as a plain C string it
  // would append nothing.
  for (int i = 0; i < kKeys; ++i) keys.append("\0M", 2);
  keys += "\r";
  SampleDir dir;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass needs a new host, since the picker uses up the keys; the set-up is kept out of the
    // timing.
    BatchHost host = BatchHost::FromKeys(keys);
    PrepareCore(host, dir.path());
    CatchEnd([] {
      ReadDefaults();
      PrepareColours();
    });
    state.ResumeTiming();
    CatchEnd([] { ColourPicker(DefaultsRecord.TargetColours[1], 1); });
  }
  // Counts the arrow keys only; the closing Enter and the picker's opening are spread over the
  // 256.
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(CorePickerKey);

void DecodeArrowKeys(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "\x1b[C";
  KeyDecoder decoder(true);
  std::vector<int> keys;
  for (auto _ : state) {
    keys.clear();
    decoder.Feed(bytes, keys);
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(DecodeArrowKeys);

void ReadTheDefaults(benchmark::State& state) {
  SampleDir dir;
  BatchHost host = BatchHost::FromKeys("");
  PrepareCore(host, dir.path());
  for (auto _ : state) CatchEnd([] { ReadDefaults(); });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReadTheDefaults);

// The names must match the functions given to BENCHMARK. For one not listed here the result is
// null, and the row shows the bare name.
const char* Describe(const std::string& name) {
  if (name == "PresenterPickerKey") return "Presenter: one picker-key frame";
  if (name == "PresenterFullFrame") return "Presenter: clear and full first frame";
  if (name == "PresenterStart") return "Presenter: construction";
  if (name == "CorePickerKey") return "Core: one picker key, drawing included";
  if (name == "DecodeArrowKeys") return "Key decoder: one arrow key";
  if (name == "ReadTheDefaults") return "ReadDefaults on the sample target";
  return nullptr;
}

// Keeps each benchmark's CPU time per item as a row.
class RowReporter final : public benchmark::BenchmarkReporter {
 public:
  explicit RowReporter(Table& table) : table_(table) {}
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Leaves out failed runs and aggregates such as mean or median, which are not measurements
      // of their own.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const char* what = Describe(name);
      // The counter is a rate, so its inverse is the time per item: 2,000,000 items a second give
      // 0.5 microseconds. Without it, the time per iteration is used, divided by the unit's
      // multiplier to get seconds.
      auto items = run.counters.find("items_per_second");
      double seconds = items != run.counters.end() && items->second.value > 0
                           ? 1.0 / items->second.value
                           : run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      table_.Add({"Pieces (Google Benchmark, CPU time per item)", what ? what : name,
                  Microseconds(seconds), std::to_string(run.iterations) + " iterations", -1, "",
                  false, true});
    }
  }

 private:
  Table& table_;
};

}  // namespace

void MeasurePieces(Table& table, const Effort& effort, int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.push_back(argv[i]);
  words.push_back(effort.quick ? "--benchmark_min_time=0.001" : "--benchmark_min_time=0.2");
  // Pointers are taken only once `words` is complete, as a later push_back could move the strings
  // and leave them dangling.
  std::vector<char*> pointers;
  for (std::string& w : words) pointers.push_back(w.data());
  // Taken before the closing null is added, so that the count covers the words alone.
  int count = static_cast<int>(pointers.size());
  pointers.push_back(nullptr);
  benchmark::Initialize(&count, pointers.data());
  RowReporter reporter(table);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

}  // namespace vantor::bench
