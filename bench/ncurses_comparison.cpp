// VANTOR's bytes per frame against ncurses' for the same screens. The
// screens of the frame script go to vantor_ncurses_replay, which shows them
// through ncurses on the same terminal description. Both byte streams are
// then played into the terminal model, which must show each screen after
// its frame: the two are known to show the same thing.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "bench_support.h"
#include "frame_script.h"
#include "terminal_model.h"

// POSIX leaves this declaration to the program; the child gets its environment through it.
extern char** environ;

namespace vantor::bench {

namespace {

struct NcursesRun {
  std::string version;
  std::vector<std::string> frames;  // the bytes of each refresh; the first includes its start
};

// A file that cannot be opened gives an empty string, not an error; the frame count checked later
// reveals it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Passes the screens to the replay program in a file, runs it, and cuts its output into frames by
// the offsets it writes. Each screen takes kScreenBytes of cells and then three bytes: cursor
// column, cursor row and visibility.
NcursesRun ReplayThroughNcurses(const std::vector<ShownScreen>& screens,
                                const std::string& replay) {
  char pattern[] = "/tmp/vantor-ncurses.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  const std::string dir = pattern;
  const std::string input = dir + "/screens", output = dir + "/output", offsets = dir + "/offsets";
  {
    // The stream lives in its own block so that it is flushed and closed before the child reads
    // the file.
    std::ofstream out(input, std::ios::binary);
    for (const ShownScreen& s : screens) {
      out.write(reinterpret_cast<const char*>(s.cells.data()), kScreenBytes);
      const char cursor[3] = {static_cast<char>(s.cursorColumn), static_cast<char>(s.cursorRow),
                              static_cast<char>(s.cursorVisible ? 1 : 0)};
      out.write(cursor, 3);
    }
  }
  std::vector<std::string> words = {replay, input, output, offsets};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int status = -1;
  // The order matters: waitpid is reached only after a successful spawn, and the status is looked
  // at only once waitpid has filled it in.
  bool ran = posix_spawn(&pid, replay.c_str(), nullptr, nullptr, argv.data(), environ) == 0 &&
             waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;

  NcursesRun run;
  const std::string stream = ReadFile(output);
  std::istringstream lines(ReadFile(offsets));
  // The first line is the version, the rest are end offsets into the stream. Ends of 120, 150 and
  // 150 give frames of 120, 30 and 0 bytes.
  std::getline(lines, run.version);
  size_t from = 0, to = 0;
  // Stops at text that is not a number and at an offset that goes back or lies past the stream; a
  // short count then fails the check below.
  while (lines >> to && to >= from && to <= stream.size()) {
    run.frames.push_back(stream.substr(from, to - from));
    from = to;
  }
  std::error_code ignored;
  // Removed before the check, so the directory goes whether or not the replay worked.
  std::filesystem::remove_all(dir, ignored);
  if (!ran || run.frames.size() != screens.size())
    throw std::runtime_error("the ncurses replay failed: " + replay);
  return run;
}

// "" when the frames, played into the model in turn, show each screen.
std::string ShowsEveryScreen(const std::vector<std::string>& frames,
                             const std::vector<ShownScreen>& screens,
                             const TerminalProfile& profile) {
  // One model takes all frames, since each frame builds on the screen left by the one before.
  // There must be at least as many frames as screens.
  testing::TerminalModel model(profile.wrapsImmediately, profile.backColourErase);
  for (size_t i = 0; i < screens.size(); ++i) {
    model.Feed(frames[i]);
    if (!model.errors().empty()) return "frame " + std::to_string(i) + ": " + model.errors()[0];
    std::string wrong = testing::ScreenMismatch(model, screens[i].cells.data(), profile);
    if (!wrong.empty()) return "frame " + std::to_string(i) + ": " + wrong;
  }
  return "";
}

struct Comparison {
  size_t frame;  // index into the script
  size_t vantor, ncurses;
  double ratio;  // vantor / ncurses; above any ratio when ncurses sent nothing
};

// Sorts the frames by kind and writes the rows that compare them. It holds a reference to the
// table, which must outlive it.
class NcursesRows {
 public:
  NcursesRows(Table& table, std::string section, const std::vector<ShownScreen>& screens,
              const std::vector<std::string>& vantor, const std::vector<std::string>& ncurses)
      : table_(table), section_(std::move(section)) {
    for (size_t i = 0; i < screens.size(); ++i) {
      size_t v = vantor[i].size(), c = ncurses[i].size();
      if (v == 0 && c == 0) continue;  // nothing to show, by either
      // When only ncurses sent nothing, 1e9 sorts the frame last and fails the limit; Put leaves
      // the ratio column empty for it.
      double ratio = c == 0 ? 1e9 : static_cast<double>(v) / static_cast<double>(c);
      byKind_[static_cast<size_t>(screens[i].kind)].push_back({i, v, c, ratio});
    }
  }

  const std::vector<Comparison>& Of(FrameKind kind) const {
    return byKind_[static_cast<size_t>(kind)];
  }

  // One row for a single frame, or the median and the worst of several.
  void Add(const std::string& what, std::vector<Comparison> frames, bool median) {
    // A kind without frames adds neither a row nor a limit to be counted.
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end(),
              [](const Comparison& a, const Comparison& b) { return a.ratio < b.ratio; });
    const size_t n = frames.size();
    if (n == 1) {
      Put(what, frames[0]);
      return;
    }
    // Takes the lower middle for an even count, index 1 of 4, so the row shows the bytes of a real
    // frame and not an average of two.
    if (median) Put(what + ", median of " + std::to_string(n), frames[(n - 1) / 2]);
    Put(what + ", worst of " + std::to_string(n), frames[n - 1]);
  }

 private:
  void Put(const std::string& what, const Comparison& c) {
    table_.Add({section_, what, Bytes(static_cast<double>(c.vantor)),
                "ncurses " + Bytes(static_cast<double>(c.ncurses)), c.ncurses == 0 ? -1 : c.ratio,
                "<= 1.0x ncurses", true, c.ratio <= 1.0});
  }

  Table& table_;
  std::string section_;
  // Indexed by the enum's value and sized from Other, so Other has to stay the last enumerator.
  std::array<std::vector<Comparison>, static_cast<size_t>(FrameKind::Other) + 1> byKind_;
};

// A new FrameKind must be added here too, or its frames drop out of the "every frame" rows.
constexpr FrameKind kEveryKind[] = {FrameKind::First,         FrameKind::MenuKey,
                                    FrameKind::ColourMenuOpen, FrameKind::ColourMenuKey,
                                    FrameKind::PickerOpen,     FrameKind::PickerKey,
                                    FrameKind::PickerClose,    FrameKind::ColourMenuClose,
                                    FrameKind::Other};

// The order of the result does not matter, as Add sorts its own copy.
template <typename Kinds>
std::vector<Comparison> Joined(const NcursesRows& rows, const Kinds& kinds) {
  std::vector<Comparison> all;
  for (FrameKind kind : kinds) all.insert(all.end(), rows.Of(kind).begin(), rows.Of(kind).end());
  return all;
}

}  // namespace

void MeasureAgainstNcurses(Table& table, const std::vector<ShownScreen>& screens,
                           const TerminalProfile& profile, const TerminalProfile& trueColour,
                           const std::string& replay) {
  const NcursesRun ncurses = ReplayThroughNcurses(screens, replay);
  const std::vector<std::string> vantor = PresentScreens(profile, screens);
  const std::vector<std::string> vantorTrue = PresentScreens(trueColour, screens);

  const std::string section = "Bytes per frame against " + ncurses.version +
                              ", the same screens (xterm-256color, UTF-8)";
  std::string wrong = ShowsEveryScreen(ncurses.frames, screens, profile);
  // Each check runs only if those before it passed, so `wrong` holds the first mismatch. A failure
  // shows as a missed limit and the byte rows still follow.
  if (wrong.empty()) wrong = ShowsEveryScreen(vantor, screens, profile);
  if (wrong.empty()) wrong = ShowsEveryScreen(vantorTrue, screens, trueColour);
  table.Add({section, "Each screen shown by both after its frame (terminal model)",
             wrong.empty() ? "yes" : "NO", wrong, -1, "every screen", true, wrong.empty()});

  NcursesRows rows(table, section, screens, vantor, ncurses.frames);
  using K = FrameKind;
  rows.Add(KindName(K::First), rows.Of(K::First), false);
  for (K key : {K::MenuKey, K::PickerKey, K::ColourMenuKey}) rows.Add(KindName(key), rows.Of(key), true);
  for (K change : {K::ColourMenuOpen, K::PickerOpen, K::PickerClose, K::ColourMenuClose, K::Other})
    rows.Add(KindName(change), rows.Of(change), false);
  const FrameKind changes[] = {K::First, K::ColourMenuOpen, K::PickerOpen, K::PickerClose,
                               K::ColourMenuClose};
  rows.Add("Screen changes (the four above and the first)", Joined(rows, changes), true);
  rows.Add("Every frame", Joined(rows, kEveryKind), true);

  // VANTOR with COLORTERM=truecolor (longer SGRs) against the same ncurses frames.
  NcursesRows truecolour(table, section, screens, vantorTrue, ncurses.frames);
  // The section text is the same, so Render puts these rows under the heading already printed.
  truecolour.Add("Truecolour: first frame", truecolour.Of(K::First), false);
  truecolour.Add("Truecolour: every frame", Joined(truecolour, kEveryKind), true);
}

}  // namespace vantor::bench
