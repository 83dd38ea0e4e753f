// Bytes sent to the terminal per frame, against the least an ideal diff must
// send and against a full repaint, for the screens of the frame script.
#include <algorithm>
#include <stdexcept>

#include "bench_support.h"
#include "frame_script.h"
#include "ideal_diff.h"

namespace vantor::bench {

namespace {

struct FrameRecord {
  size_t bytes;
  size_t ideal;
  size_t full;
};

// Holds sums, not means; AddRows divides by count. The worstRatio of -1 lies below every real
// ratio, so the first frame of the kind always becomes the worst to begin with.
struct Summary {
  int count = 0;
  double bytes = 0, ideal = 0, full = 0;
  FrameRecord worst{0, 1, 1};
  double worstRatio = -1;
};

// Picks the frames of one kind and totals them. frames[i] must describe screens[i], as the two are
// matched by index alone.
Summary Summarise(const std::vector<ShownScreen>& screens, const std::vector<FrameRecord>& frames,
                  FrameKind kind) {
  Summary s;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (screens[i].kind != kind) continue;
    const FrameRecord& f = frames[i];
    ++s.count;
    s.bytes += static_cast<double>(f.bytes);
    s.ideal += static_cast<double>(f.ideal);
    s.full += static_cast<double>(f.full);
    // An ideal of 0 counts as 1 here to avoid dividing by zero: 30 bytes sent where none were
    // needed give a ratio of 30.
    double ratio = static_cast<double>(f.bytes) / static_cast<double>(std::max<size_t>(f.ideal, 1));
    if (ratio > s.worstRatio) {
      s.worstRatio = ratio;
      s.worst = f;
    }
  }
  // AddRows divides by count, so an empty kind stops here.
  if (s.count == 0) throw std::runtime_error("the frame script showed no frame of a kind");
  return s;
}

// The mean against the ideal; with `details`, the worst frame (held to
// `limit` times its ideal when limit > 0) and the mean against a full repaint.
void AddRows(Table& table, FrameKind kind, const Summary& s, bool details, double limit) {
  const std::string section = "Bytes to the terminal per frame (xterm-256color, UTF-8)";
  const std::string what = KindName(kind);
  double n = s.count;
  std::string mean = s.count > 1 ? ", mean of " + std::to_string(s.count) : "";
  // The ratio is taken of the sums, so long frames weigh more: 100 and 50 bytes against ideals of
  // 80 and 50 give 150 / 130, about 1.15.
  table.Add({section, what + mean + " vs ideal diff", Bytes(s.bytes / n),
             "ideal " + Bytes(s.ideal / n), s.bytes / s.ideal, "", false, true});
  if (!details) return;
  if (s.count > 1) {
    Row worst{section, what + ", worst key vs its ideal", Bytes(static_cast<double>(s.worst.bytes)),
              "ideal " + Bytes(static_cast<double>(s.worst.ideal)), s.worstRatio, "", false, true};
    if (limit > 0) {
      // The text is fixed while the test below uses `limit`, so the two have to be changed
      // together.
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

void MeasureFrameBytes(Table& table, const std::vector<ShownScreen>& screens,
                       const TerminalProfile& profile) {
  const std::vector<std::string> sent = PresentScreens(profile, screens);
  // One IdealDiff serves the whole loop because its pen carries over from frame to frame, so the
  // screens must be taken in order. Repaint starts from a pen of its own and leaves that state
  // alone.
  IdealDiff ideal(profile);
  std::vector<FrameRecord> frames;
  for (size_t i = 0; i < screens.size(); ++i) {
    const uint8_t* before = i == 0 ? nullptr : screens[i - 1].cells.data();
    frames.push_back({sent[i].size(), ideal.Diff(before, screens[i].cells.data()),
                      ideal.Repaint(screens[i].cells.data())});
  }
  AddRows(table, FrameKind::First, Summarise(screens, frames, FrameKind::First), true, 0);
  AddRows(table, FrameKind::MenuKey, Summarise(screens, frames, FrameKind::MenuKey), true, 0);
  AddRows(table, FrameKind::PickerKey, Summarise(screens, frames, FrameKind::PickerKey), true, 1.2);
  for (FrameKind kind : {FrameKind::ColourMenuOpen, FrameKind::PickerOpen, FrameKind::PickerClose,
                         FrameKind::ColourMenuKey, FrameKind::ColourMenuClose})
    AddRows(table, kind, Summarise(screens, frames, kind), false, 0);
}

}  // namespace vantor::bench
