// Bytes sent to the terminal per frame, against the least an ideal diff must
// send and against a full repaint. The core runs in this process with a host
// that presents through a ScreenPresenter before every key, as the terminal
// host does when no key is queued, and keeps each frame's bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "bench_support.h"
#include "driver/run.h"
#include "ideal_diff.h"
#include "platform/console.h"
#include "platform/terminal_output.h"
#include "platform/terminfo.h"

namespace vantor::bench {

namespace {

enum class Kind { First, Menu, Picker, Other };

struct Step {
  std::string keys;  // PC key codes: an extended key is 0 and its scan code
  Kind kind;         // what the frame after this key counts as
};

struct FrameRecord {
  Kind kind;
  size_t bytes;
  size_t ideal;
  size_t full;
};

class RecordingHost final : public ConsoleHost {
 public:
  RecordingHost(const TerminalProfile& profile, std::vector<Step> steps)
      : presenter_(profile), ideal_(profile), steps_(std::move(steps)) {}

  bool Monochrome() const override { return false; }
  int NextKey() override {
    if (byte_ == 0) Show(shownKind_);
    if (step_ >= steps_.size()) return kKeyBreak;
    const Step& step = steps_[step_];
    auto key = static_cast<uint8_t>(step.keys[byte_++]);
    if (byte_ == step.keys.size()) {
      shownKind_ = step.kind;
      ++step_;
      byte_ = 0;
    }
    return key;
  }
  bool KeyWaiting() override { return byte_ > 0; }
  void StartTone(unsigned) override { Show(Kind::Other); }
  void StopTone() override {}
  void Delay(unsigned) override { Show(Kind::Other); }
  void Present() override { Show(Kind::Other); }
  void Finish(int) override {}

  const std::vector<FrameRecord>& frames() const { return frames_; }

 private:
  void Show(Kind kind) {
    std::string out;
    const uint8_t* screen = ScreenMemory();
    if (!started_) presenter_.Clear(out);  // the host's start: the first frame paints everything
    presenter_.Frame(screen, CursorColumn(), CursorRow(), CursorVisible(), out);
    FrameRecord record{kind, out.size(), ideal_.Diff(started_ ? shown_.data() : nullptr, screen),
                       ideal_.Repaint(screen)};
    frames_.push_back(record);
    std::memcpy(shown_.data(), screen, shown_.size());
    started_ = true;
  }

  ScreenPresenter presenter_;
  IdealDiff ideal_;
  std::vector<Step> steps_;
  size_t step_ = 0, byte_ = 0;
  Kind shownKind_ = Kind::First;
  bool started_ = false;
  std::array<uint8_t, kScreenBytes> shown_{};
  std::vector<FrameRecord> frames_;
};

std::vector<Step> Script() {
  const std::string up("\0H", 2), down("\0P", 2), left("\0K", 2), right("\0M", 2);
  std::vector<Step> steps;
  for (int i = 0; i < 6; ++i) steps.push_back({down, Kind::Menu});  // to "Colors"
  steps.push_back({"\r", Kind::Other});                             // the colour menu
  steps.push_back({"\r", Kind::Other});                             // the picker on item 1
  // Once round the grid each way: every column and row, both wraps.
  for (int i = 0; i < 8; ++i) steps.push_back({right, Kind::Picker});
  for (int i = 0; i < 16; ++i) steps.push_back({down, Kind::Picker});
  for (int i = 0; i < 8; ++i) steps.push_back({left, Kind::Picker});
  for (int i = 0; i < 16; ++i) steps.push_back({up, Kind::Picker});
  steps.push_back({"\x1b", Kind::Other});
  // Item 4, the normal file names, recolours most of the sample.
  for (int i = 0; i < 3; ++i) steps.push_back({down, Kind::Other});
  steps.push_back({"\r", Kind::Other});
  for (int i = 0; i < 8; ++i) steps.push_back({right, Kind::Picker});
  for (int i = 0; i < 16; ++i) steps.push_back({down, Kind::Picker});
  steps.push_back({"\x1b", Kind::Other});
  steps.push_back({"\x1b", Kind::Other});
  return steps;
}

struct Summary {
  int count = 0;
  double bytes = 0, ideal = 0, full = 0;
  FrameRecord worst{Kind::Other, 0, 1, 1};
  double worstRatio = -1;
};

Summary Summarise(const std::vector<FrameRecord>& frames, Kind kind) {
  Summary s;
  for (const FrameRecord& f : frames) {
    if (f.kind != kind) continue;
    ++s.count;
    s.bytes += static_cast<double>(f.bytes);
    s.ideal += static_cast<double>(f.ideal);
    s.full += static_cast<double>(f.full);
    double ratio = static_cast<double>(f.bytes) / static_cast<double>(std::max<size_t>(f.ideal, 1));
    if (ratio > s.worstRatio) {
      s.worstRatio = ratio;
      s.worst = f;
    }
  }
  if (s.count == 0) throw std::runtime_error("the frame script showed no frame of a kind");
  return s;
}

void AddRows(Table& table, const std::string& what, const Summary& s, double limit) {
  const std::string section = "Bytes to the terminal per frame (xterm-256color, UTF-8)";
  double n = s.count;
  std::string mean = s.count > 1 ? ", mean of " + std::to_string(s.count) : "";
  table.Add({section, what + mean + " vs ideal diff", Bytes(s.bytes / n),
             "ideal " + Bytes(s.ideal / n), s.bytes / s.ideal, "", false, true});
  if (s.count > 1) {
    Row worst{section, what + ", worst key vs its ideal", Bytes(static_cast<double>(s.worst.bytes)),
              "ideal " + Bytes(static_cast<double>(s.worst.ideal)), s.worstRatio, "", false, true};
    if (limit > 0) {
      worst.limit = "<= 1.2x ideal";
      worst.hasLimit = true;
      worst.met = s.worstRatio <= limit;
    }
    table.Add(worst);
  }
  table.Add({section, what + " vs full repaint", Bytes(s.bytes / n),
             "full repaint " + Bytes(s.full / n), s.bytes / s.full, "", false, true});
}

}  // namespace

void MeasureFrameBytes(Table& table) {
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (!LoadTerminfo(devNull, "xterm-256color"))
    throw std::runtime_error("no terminfo description of xterm-256color");
  TerminalEnvironment environment;
  environment.term = "xterm-256color";
  environment.utf8 = true;
  const TerminalProfile profile = ReadTerminalProfile(environment);
  UnloadTerminfo();
  close(devNull);

  SampleDir dir;
  RecordingHost host(profile, Script());
  PrepareCore(host, dir.path());
  CatchEnd([] { RunSequence(); });

  AddRows(table, "First frame (clear and the menu)", Summarise(host.frames(), Kind::First), 0);
  AddRows(table, "Menu key (Down)", Summarise(host.frames(), Kind::Menu), 0);
  AddRows(table, "Picker arrow key (items 1 and 4)", Summarise(host.frames(), Kind::Picker), 1.2);
}

}  // namespace vantor::bench
