/*
 * Records the screens of a scripted session and turns them into terminal bytes. A console host
 * feeds the core one key byte at a time and copies the virtual screen when the core asks for a new
 * key, with a label taken from the key before. When the steps run out it answers with the break
 * key. The recorded screens can then be put through a presenter for a given terminal profile,
 * which gives one byte string per screen, in the same order.
 */
#include "frame_script.h"

#include <cstring>

#include "bench_support.h"
#include "driver/run.h"
#include "platform/terminal/presenter.h"

namespace vantor::bench {

namespace {

struct Step {
  std::string keys;  // PC key codes: an extended key is 0 and its scan code
  FrameKind kind;    // what the frame after this key counts as
};

std::vector<Step> Script() {
  // The explicit length keeps the leading zero byte; built from the literal alone, each string
  // would be empty.
  const std::string up("\0H", 2), down("\0P", 2), left("\0K", 2), right("\0M", 2);
  std::vector<Step> steps;
  for (int i = 0; i < 6; ++i) steps.push_back({down, FrameKind::MenuKey});  // to "Colors"
  steps.push_back({"\r", FrameKind::ColourMenuOpen});
  steps.push_back({"\r", FrameKind::PickerOpen});  // item 1
  // Once round the grid each way: every column and row, both wraps.
  for (int i = 0; i < 8; ++i) steps.push_back({right, FrameKind::PickerKey});
  for (int i = 0; i < 16; ++i) steps.push_back({down, FrameKind::PickerKey});
  for (int i = 0; i < 8; ++i) steps.push_back({left, FrameKind::PickerKey});
  for (int i = 0; i < 16; ++i) steps.push_back({up, FrameKind::PickerKey});
  steps.push_back({"\x1b", FrameKind::PickerClose});
  // Item 4, the normal file names, recolours most of the sample.
  for (int i = 0; i < 3; ++i) steps.push_back({down, FrameKind::ColourMenuKey});
  steps.push_back({"\r", FrameKind::PickerOpen});
  for (int i = 0; i < 8; ++i) steps.push_back({right, FrameKind::PickerKey});
  for (int i = 0; i < 16; ++i) steps.push_back({down, FrameKind::PickerKey});
  steps.push_back({"\x1b", FrameKind::PickerClose});
  steps.push_back({"\x1b", FrameKind::ColourMenuClose});
  return steps;
}

// Keeps the screen whenever the terminal host would present it: before
// waiting for a key (unless one is queued), a delay or a tone.
class RecordingHost final : public ConsoleHost {
 public:
  explicit RecordingHost(std::vector<Step> steps) : steps_(std::move(steps)) {}

  bool Monochrome() const override { return false; }
  // An extended key takes two calls. For Down, the first keeps the screen and returns 0, the
  // second returns 'P' without keeping anything and moves on to the next step, so one key yields
  // one frame.
  int NextKey() override {
    if (byte_ == 0) Keep(shownKind_);
    if (step_ >= steps_.size()) return kKeyBreak;
    const Step& step = steps_[step_];
    auto key = static_cast<uint8_t>(step.keys[byte_++]);
    if (byte_ == step.keys.size()) {
      // The effect of this key is on the screen only at the next wait, so its kind is stored for
      // that call.
      shownKind_ = step.kind;
      ++step_;
      byte_ = 0;
    }
    return key;
  }
  // True only between the two bytes of an extended key, so the core never sees the next step's key
  // as queued.
  bool KeyWaiting() override { return byte_ > 0; }
  // shownKind_ is left alone, so the frame at the next key wait still gets the kind of its key.
  void StartTone(unsigned) override { Keep(FrameKind::Other); }
  void StopTone() override {}
  void Delay(unsigned) override { Keep(FrameKind::Other); }
  void Present() override { Keep(FrameKind::Other); }
  void Finish(int) override {}

  std::vector<ShownScreen> screens;

 private:
  void Keep(FrameKind kind) {
    ShownScreen& s = screens.emplace_back();
    s.kind = kind;
    std::memcpy(s.cells.data(), ScreenMemory(), kScreenBytes);
    s.cursorColumn = CursorColumn();
    s.cursorRow = CursorRow();
    s.cursorVisible = CursorVisible();
  }

  std::vector<Step> steps_;
  size_t step_ = 0, byte_ = 0;
  FrameKind shownKind_ = FrameKind::First;
};

}  // namespace

const char* KindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::First:
      return "First frame (clear and the menu)";
    case FrameKind::MenuKey:
      return "Menu key (Down)";
    case FrameKind::ColourMenuOpen:
      return "Colour menu opened";
    case FrameKind::ColourMenuKey:
      return "Colour menu key (Down)";
    case FrameKind::PickerOpen:
      return "Picker opened (items 1 and 4)";
    case FrameKind::PickerKey:
      return "Picker arrow key (items 1 and 4)";
    case FrameKind::PickerClose:
      return "Picker closed (items 1 and 4)";
    case FrameKind::ColourMenuClose:
      return "Colour menu closed";
    case FrameKind::Other:
      break;
  }
  return "Frame during a delay or a tone";
}

std::vector<ShownScreen> RecordScriptScreens() {
  SampleDir dir;
  RecordingHost host(Script());
  PrepareCore(host, dir.path());
  CatchEnd([] { RunSequence(); });
  // A member is not moved implicitly on return, so the move is spelled out to avoid copying the
  // screens.
  return std::move(host.screens);
}

std::vector<std::string> PresentScreens(const TerminalProfile& profile,
                                        const std::vector<ShownScreen>& screens) {
  ScreenPresenter presenter(profile);
  std::vector<std::string> frames;
  for (const ShownScreen& s : screens) {
    // Added even if it stays empty, so that frames[i] matches screens[i].
    std::string& out = frames.emplace_back();
    if (frames.size() == 1) presenter.Clear(out);  // the host's start
    presenter.Frame(s.cells.data(), s.cursorColumn, s.cursorRow, s.cursorVisible, out);
  }
  return frames;
}

}  // namespace vantor::bench
