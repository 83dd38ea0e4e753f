// The terminal host on a pseudo-terminal in this process: what the core sees
// of the keys typed, when frames are sent, the tone, and the terminal's modes
// at the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/console.h"
#include "platform/terminal/host.h"
#include "platform/terminal/profile.h"
#include "platform/terminal/terminfo.h"
#include "pseudo_terminal.h"
#include "terminal_model.h"

namespace vantor {
namespace {

using testing::PseudoTerminal;

// The environment a host starts in (null: the variable unset), and whether
// it takes the mouse.
struct Setup {
  const char* term = "xterm-256color";
  const char* noColor = "";
  const char* locale = "C.UTF-8";
  const char* escDelay = nullptr;
  const char* colorTerm = nullptr;
  bool mouse = true;
};

void SetOrUnset(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

struct HostOnPty {
  PseudoTerminal pty;
  std::string modesBefore;
  std::unique_ptr<TerminalHost> host;
  explicit HostOnPty(const Setup& setup = {}) {
    setenv("TERM", setup.term, 1);
    setenv("LC_ALL", setup.locale, 1);
    SetOrUnset("NO_COLOR", setup.noColor);
    SetOrUnset("COLORTERM", setup.colorTerm);
    SetOrUnset("ESCDELAY", setup.escDelay);
    modesBefore = pty.Modes();
    host = TerminalHost::Start(pty.slave(), pty.slave(), nullptr, setup.mouse);
    if (host) {
      InstallConsoleHost(host.get());
      ResetConsole(host->Monochrome() ? Adapter::Monochrome : Adapter::Colour);
    }
  }
  // What the host has written since the last look, every byte of it.
  std::string Shown() const { return pty.OutputUpTo(host->outputCounts().bytes); }
  ~HostOnPty() {
    if (host) host->Finish(0);
    InstallConsoleHost(nullptr);
    UnloadTerminfo();
  }
};

TEST(TerminalHost, GivesTheCoreItsKeyCodes) {
  HostOnPty t;
  ASSERT_TRUE(t.host);
  EXPECT_FALSE(t.host->Monochrome());
  t.pty.Type("\x1b[A");
  EXPECT_EQ(t.host->NextKey(), 0);
  EXPECT_TRUE(t.host->KeyWaiting());  // the scan code waits after the 0
  EXPECT_EQ(t.host->NextKey(), 72);

  t.pty.Type(std::string("\0x", 2));  // Ctrl-Space, then x typed ahead
  EXPECT_EQ(t.host->NextKey(), 0);
  EXPECT_FALSE(t.host->KeyWaiting());  // a lone 0: nothing waits after it
  EXPECT_FALSE(t.host->KeyWaiting());
  EXPECT_EQ(t.host->NextKey(), 'x');

  t.pty.Type("\x7f\r\x03");
  EXPECT_EQ(t.host->NextKey(), 8);
  EXPECT_EQ(t.host->NextKey(), 13);
  EXPECT_EQ(t.host->NextKey(), kKeyBreak);

  t.pty.Type("\x1b");  // a plain Esc, told apart by the time nothing follows it
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(t.host->NextKey(), 27);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kDefaultEscapeDelayMs));
}

TEST(TerminalHost, TakesASlowSequenceWholeAndALoneEscAfterTheEscapeDelay) {
  using Clock = std::chrono::steady_clock;
  const struct {
    const char* escDelay;
    int delayMs, gapMs;
  } cases[] = {{nullptr, kDefaultEscapeDelayMs, 60}, {"400", 400, 250}};
  for (const auto& c : cases) {
    HostOnPty t({.escDelay = c.escDelay});
    ASSERT_TRUE(t.host);
    // Down, one byte every gapMs. A loaded machine may stretch a gap past
    // the delay; such a try tells nothing and is made again. A gap is
    // measured from before one byte's write to after the next one's, so
    // that a typist held up around a write cannot hide a long one.
    bool told = false;
    for (int attempt = 0; attempt < 5 && !told; ++attempt) {
      Clock::duration longestGap{};
      std::thread typist([&] {
        Clock::time_point last = Clock::now();
        t.pty.Type("\x1b");
        for (const char* byte : {"[", "B"}) {
          std::this_thread::sleep_until(last + std::chrono::milliseconds(c.gapMs));
          Clock::time_point before = Clock::now();
          t.pty.Type(byte);
          longestGap = std::max(longestGap, Clock::now() - last);
          last = before;
        }
      });
      std::vector<int> keys = {t.host->NextKey(), t.host->NextKey()};
      if (keys[0] == kKeyEsc) keys.push_back(t.host->NextKey());  // and '[' and 'B'
      typist.join();
      if (longestGap >= std::chrono::milliseconds(c.delayMs)) continue;
      EXPECT_EQ(keys, (std::vector<int>{0, kScanDown})) << "gaps of " << c.gapMs << " ms";
      told = true;
    }
    EXPECT_TRUE(told) << "no try kept the gaps below " << c.delayMs << " ms";

    t.pty.Type("\x1b");
    Clock::time_point start = Clock::now();
    EXPECT_EQ(t.host->NextKey(), kKeyEsc);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(c.delayMs));
  }
}

// A run that gets the processor only after the escape delay is over still
// takes the sequence whose rest came in time: it reads what waits before it
// judges the delay.
TEST(TerminalHost, ALateRunTakesTheRestOfASequenceThatCameInTime) {
  using Clock = std::chrono::steady_clock;
  HostOnPty t;
  ASSERT_TRUE(t.host);
  t.pty.Type("\x1b");
  pollfd typed = {t.pty.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&typed, 1, 10000), 1);
  EXPECT_FALSE(t.host->KeyWaiting());  // Esc read, and held for what may follow
  t.pty.Type("[B");
  Clock::time_point rest = Clock::now();
  ASSERT_EQ(poll(&typed, 1, 10000), 1);
  // The run comes back late: the rest has waited longer than the delay.
  std::this_thread::sleep_until(rest + std::chrono::milliseconds(2 * kDefaultEscapeDelayMs));
  EXPECT_EQ(t.host->NextKey(), 0);
  EXPECT_EQ(t.host->NextKey(), kScanDown);
}

TEST(TerminalHost, PresentsBeforeWaitingButNotWhileKeysWait) {
  HostOnPty t;
  ASSERT_TRUE(t.host);
  WriteText("hello");
  t.pty.Type("ab");
  EXPECT_TRUE(t.host->KeyWaiting());
  EXPECT_EQ(t.host->NextKey(), 'a');
  EXPECT_EQ(t.host->NextKey(), 'b');
  EXPECT_EQ(t.pty.Output(50), "");  // typed ahead: no frame in between

  std::thread typist([&t] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.pty.Type("c");
  });
  EXPECT_EQ(t.host->NextKey(), 'c');
  typist.join();
  std::string frame = t.Shown();
  EXPECT_NE(frame.find("hello"), std::string::npos);  // shown before the wait
  EXPECT_EQ(t.pty.Output(50), "");

  t.pty.Type("d");  // kept through a delay
  t.host->Delay(30);
  EXPECT_EQ(t.host->NextKey(), 'd');
}

TEST(TerminalHost, WaitsOnlyWhenItsQueueIsEmptyAndReadsWhatWaitsAtOnce) {
  HostOnPty t;
  ASSERT_TRUE(t.host);
  t.pty.Type("abc\x1b[B");
  pollfd typed = {t.pty.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&typed, 1, 5000), 1);
  const TerminalHost::InputCounts before = t.host->inputCounts();
  for (int key : {int{'a'}, int{'b'}, int{'c'}, 0, int{kScanDown}}) EXPECT_EQ(t.host->NextKey(), key);
  EXPECT_EQ(t.host->inputCounts().polls - before.polls, 1u);  // the look that found them
  EXPECT_EQ(t.host->inputCounts().reads - before.reads, 1u);
}

TEST(TerminalHost, TakesABurstFarBeyondItsQueueWithoutLosingAKey) {
  HostOnPty t;
  ASSERT_TRUE(t.host);
  // Letters and arrows in a pattern that a lost, doubled or reordered key
  // shows in; the arrows' bytes fall across the reads' ends too.
  std::string bytes;
  std::vector<int> expected;
  for (size_t i = 0; i < 20 * TerminalHost::kTypeAheadKeys; ++i) {
    if (i % 5 == 4) {
      bytes += "\x1b[B";
      expected.insert(expected.end(), {0, kScanDown});
    } else {
      bytes += static_cast<char>('a' + i % 26);
      expected.push_back(bytes.back());
    }
  }
  std::thread typist([&] { t.pty.Type(bytes); });  // held up by the terminal until it is read
  std::vector<int> keys;
  while (keys.size() < expected.size()) keys.push_back(t.host->NextKey());
  typist.join();
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(t.host->KeyWaiting());
  // At most the bound, and the codes of a sequence held across two reads.
  EXPECT_LE(t.host->inputCounts().mostQueued, TerminalHost::kTypeAheadKeys + 2);
}

// Clicks and wheel turns reach only a caller that takes the mouse: a key
// read drops those before it (a text field, the yes/no question), and so
// does a look for a waiting key.
TEST(TerminalHost, TheMouseReachesOnlyACallerThatTakesIt) {
  HostOnPty t;
  ASSERT_TRUE(t.host);
  MouseEvent event;
  t.pty.Type("\x1b[<0;7;9Ma\x1b[<65;1;1M\x1b[<0;7;9m");
  EXPECT_EQ(t.host->NextKeyOrMouse(event), kKeyMouse);
  EXPECT_EQ(event, (MouseEvent{MouseAction::Press, 7, 9}));
  EXPECT_EQ(t.host->NextKeyOrMouse(event), 'a');
  EXPECT_EQ(t.host->NextKeyOrMouse(event), kKeyMouse);
  EXPECT_EQ(event, (MouseEvent{MouseAction::WheelDown, 1, 1}));

  t.pty.Type("\x1b[<0;2;2Mb\x1b[<64;3;3M");
  EXPECT_EQ(t.host->NextKey(), 'b');
  EXPECT_FALSE(t.host->KeyWaiting());  // the wheel turn after it is dropped
  t.pty.Type("\x1b[<0;4;4Mc");
  EXPECT_EQ(t.host->NextKeyOrMouse(event), kKeyMouse);  // nothing of it was lost
  EXPECT_EQ(event, (MouseEvent{MouseAction::Press, 4, 4}));
  EXPECT_EQ(t.host->NextKey(), 'c');
}

// GNU screen, with mouse reporting on, holds a lone ESC until the next byte
// comes (it waits for the rest of a mouse report), so Esc would do nothing
// until another key is pressed; and it reports only in the X10 form, which
// is dropped. Its windows are known by STY where tmux is not in between,
// and otherwise (over SSH) by its kind in the start's answers, upon which
// the mouse is left to it, in every later start of the screen too.
TEST(TerminalHost, LeavesTheMouseAloneInGnuScreen) {
  unsetenv("TMUX");
  setenv("STY", "1234.pts-0.host", 1);
  for (const char* tmux : {"", "/tmp/tmux-0/default,1,0"}) {  // tmux in a window of GNU screen
    SCOPED_TRACE(tmux);
    setenv("TMUX", tmux, 1);
    HostOnPty t({.term = "screen"});
    ASSERT_TRUE(t.host);
    t.host->Present();
    EXPECT_EQ(t.Shown().find("1000h") != std::string::npos, *tmux != '\0');
  }
  unsetenv("STY");
  unsetenv("TMUX");
  const struct {
    const char* kind;
    bool screen;
  } kinds[] = {{"\x1b[>83;40900;0c", true}, {"\x1b[>84;0;0c", false}};  // GNU screen, tmux
  for (const auto [kind, screen] : kinds) {
    SCOPED_TRACE(kind);
    HostOnPty t({.term = "screen"});
    ASSERT_TRUE(t.host);
    testing::TerminalModel shown;
    t.host->Present();
    shown.Feed(t.Shown());
    EXPECT_TRUE(shown.mouseReported());
    t.pty.Type(std::string(kind) + "\x1b[?1;2ck");
    EXPECT_EQ(t.host->NextKey(), 'k');
    WriteText("x");
    t.host->Present();
    shown.Feed(t.Shown());
    EXPECT_EQ(shown.mouseReported(), !screen);
    t.pty.Resize(80, 25);  // painted afresh
    t.host->Delay(1);
    shown.Feed(t.Shown());
    EXPECT_EQ(shown.mouseReported(), !screen);
    EXPECT_TRUE(shown.keypadTransmit());
  }
}

// The terminal is asked whether it takes direct colour with the first bytes
// of the run, and nothing waits for the answer: a key typed at once is read
// at once, the replies (in pieces, among the keys) give no key, and an
// answer of yes repaints in exact colours.
TEST(TerminalHost, AsksForDirectColourWithoutWaitingAndTakesTheAnswer) {
  const struct {
    const char* name;
    std::string replies;
    bool direct;
  } cases[] = {
      {"answered as xterm does", "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1bP0+r524742\x1b\\\x1b[?64;1;2;6;22c", true},
      {"the capability answered", "\x1bP0$r\x1b\\\x1bP1+r524742=38\x1b\\\x1b[?62;22c", true},
      {"the nearest palette entry", "\x1bP1$r0;48;5;16m\x1b\\\x1b[?1;2c", false},
      {"urxvt, known by its kind", "\x1b[>85;95;0c\x1b[?1;2c", true},
      {"another kind", "\x1b[>41;379;0c\x1b[?64;22c", false},
      {"st's attributes under another TERM", "\x1b[?6c", false},
      {"only the sentinel answered", "\x1b[?6c", false},
      {"nothing answered", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostOnPty t;
    ASSERT_TRUE(t.host);
    t.host->Present();  // the first frame: the question, then the clear
    EXPECT_EQ(t.Shown().find(kDirectColourQuery), 0u);
    const size_t half = c.replies.size() / 2;
    t.pty.Type(c.replies.substr(0, half));
    t.pty.Type(c.replies.substr(half) + "k");
    EXPECT_EQ(t.host->NextKey(), 'k');
    EXPECT_FALSE(t.host->KeyWaiting());
    TextAttribute = 0x1E;
    WriteText("blue");
    t.host->Present();
    const std::string frame = t.Shown();
    EXPECT_EQ(frame.find("48;2;0;0;170") != std::string::npos, c.direct) << frame;
    EXPECT_EQ(frame.find("48;5;19") != std::string::npos, !c.direct) << frame;
  }
  {  // st answers only its device attributes
    HostOnPty t({.term = "st-256color"});
    ASSERT_TRUE(t.host);
    t.host->Present();
    t.Shown();
    t.pty.Type("\x1b[?6ck");
    EXPECT_EQ(t.host->NextKey(), 'k');
    TextAttribute = 0x1E;
    WriteText("blue");
    t.host->Present();
    EXPECT_NE(t.Shown().find("48;2;0;0;170"), std::string::npos);
  }
  // A terminal that answers the description's own way is not asked.
  HostOnPty t({.term = "st-256color", .colorTerm = "truecolor"});
  ASSERT_TRUE(t.host);
  t.host->Present();
  EXPECT_EQ(t.Shown().find("\x1bP$qm"), std::string::npos);
}

// Half a reply that never ends is dropped an escape delay after it began,
// however fast keys are typed after it: they are not swallowed for good.
// The keys go on until the host has given one, so that a host that gets the
// processor late still meets no end of the reply; one that swallows them for
// good meets it after ten seconds.
TEST(TerminalHost, HalfAReplySwallowsNoMoreThanTheEscapeDelay) {
  HostOnPty t;
  ASSERT_TRUE(t.host);
  t.pty.Type("\x1bP1$r0;48:2");
  std::atomic<bool> given{false};
  std::thread typist([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!given && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      t.pty.Type("q");
    }
    t.pty.Type("\x1b\\!");  // a string swallowing them all would end here
  });
  EXPECT_EQ(t.host->NextKey(), 'q');
  given = true;
  typist.join();
}

// A run that ends before the terminal has answered waits a little for the
// answer, so that it is not echoed into the shell's next command line; a
// terminal that never answers costs that little at most.
TEST(TerminalHost, AnEarlyEndTakesTheLateAnswerAway) {
  using Clock = std::chrono::steady_clock;
  const std::string answer = "\x1bP1$r0m\x1b\\\x1b[?1;2c";
  // Whether anything is left for the shell, read as its line editor reads it.
  auto leftForTheShell = [](const PseudoTerminal& pty) {
    termios raw;
    tcgetattr(pty.slave(), &raw);
    cfmakeraw(&raw);
    tcsetattr(pty.slave(), TCSANOW, &raw);
    pollfd left = {pty.slave(), POLLIN, 0};
    return poll(&left, 1, 50) != 0;
  };
  // The answer comes while the end waits for it. A try whose terminal
  // thread a loaded machine held up past half the wait tells nothing, and
  // is made again.
  bool told = false;
  for (int attempt = 0; attempt < 5 && !told; ++attempt) {
    HostOnPty t;
    ASSERT_TRUE(t.host);
    const Clock::time_point asked = Clock::now();
    t.host->Present();  // the question goes out
    Clock::time_point answered;
    std::thread terminal([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      answered = Clock::now();
      t.pty.Type(answer);
    });
    t.host->Finish(0);
    terminal.join();
    const bool left = leftForTheShell(t.pty);
    t.host.reset();
    if (answered - asked >= std::chrono::milliseconds(50)) continue;
    EXPECT_FALSE(left) << "the answer was left for the shell";
    told = true;
  }
  EXPECT_TRUE(told) << "no try had the terminal answer within 50 ms";
  {
    // The answer has come in time, but the run gets to its end only after
    // the wait would be over (held up here, as a loaded machine may): the
    // answer is taken all the same.
    HostOnPty t;
    ASSERT_TRUE(t.host);
    t.host->Present();
    t.pty.Type(answer);
    pollfd typed = {t.pty.slave(), POLLIN, 0};
    ASSERT_EQ(poll(&typed, 1, 10000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.host->Finish(0);
    EXPECT_FALSE(leftForTheShell(t.pty)) << "the answer was left for the shell";
    t.host.reset();
  }
  {
    // A terminal that never answers costs the end little.
    HostOnPty t;
    ASSERT_TRUE(t.host);
    t.host->Present();
    Clock::time_point start = Clock::now();
    t.host->Finish(0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    t.host.reset();
  }
}

TEST(TerminalHost, FinishLeavesTheModesAsFoundAndTheScreenStandingAsText) {
  HostOnPty t;
  ASSERT_TRUE(t.host);
  EXPECT_NE(t.pty.Modes(), t.modesBefore);  // raw while running
  testing::TerminalModel shown;
  TextAttribute = 0x1E;
  ClearScreen();
  WriteText("on the screen");
  t.host->Present();
  shown.Feed(t.Shown());
  EXPECT_EQ(shown.At(1, 1).bg, testing::ColourCode(ColourDepth::Xterm256, 1));
  MoveCursor(30, 5);
  WriteText("last words");
  t.host->Finish(0);
  std::string out = t.Shown();
  shown.Feed(out);
  EXPECT_EQ(shown.errors(), std::vector<std::string>{});
  EXPECT_EQ(shown.RowText(1).substr(0, 13), "on the screen");
  EXPECT_EQ(shown.RowText(5).substr(29, 10), "last words");
  // Every cell in the terminal's own colours, the blue background gone.
  EXPECT_EQ(shown.FirstCellNotPlain(), "");
  EXPECT_TRUE(shown.cursorVisible());
  // The shape back to the terminal's own default (style 0), the one its
  // user chose; xterm-256color's Se would make it a steady block.
  EXPECT_NE(out.find("\x1b[0 q"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2 q"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 7), "\x1b[5;1H\n");  // the shell goes on below
  EXPECT_EQ(t.pty.Modes(), t.modesBefore);
  t.host.reset();  // the run has ended: nothing finishes the host again
}

// The keypad in transmit mode while the screen is taken, so that the keys
// send what the description names (st's Del is ESC [ P outside it), and back
// at the end; the mouse reported in between where the host takes it.
TEST(TerminalHost, KeypadAndMouseModesOnlyWhileTheScreenIsTaken) {
  const struct {
    const char* term;
    bool mouse, reported;
    std::string on, off;
  } cases[] = {
      {"xterm-256color", true, true, "\x1b[?1h\x1b=\x1b[?1000h\x1b[?1006h", "\x1b[?1l\x1b>\x1b[?1006l\x1b[?1000l"},
      {"st-256color", true, true, "\x1b[?1h\x1b=\x1b[?1000h\x1b[?1006h", "\x1b[?1l\x1b>\x1b[?1006l\x1b[?1000l"},
      {"xterm-256color", false, false, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
      {"linux", true, false, "", ""},  // no keypad strings, and the console's mouse is its own
      {"vt100", true, false, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},  // no mouse
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.mouse ? " with the mouse" : " without"));
    HostOnPty t({.term = c.term, .mouse = c.mouse});
    ASSERT_TRUE(t.host);
    t.host->Present();  // the start goes out with the first frame
    std::string start = t.Shown();
    EXPECT_TRUE(c.on.empty() || start.find(c.on) != std::string::npos);
    EXPECT_EQ(start.find("1000h") != std::string::npos, c.reported);
    t.host->Finish(0);
    std::string end = t.Shown();
    EXPECT_TRUE(c.off.empty() || end.find(c.off) != std::string::npos);
    EXPECT_EQ(end.find("1000l") != std::string::npos, c.reported);
    t.host.reset();  // finished: nothing finishes it again
  }
}

TEST(TerminalHost, RingsTheBellAtTheTonesPitchOnTheLinuxConsole) {
  struct Case {
    const char* term;
    std::string start, stop;
  } cases[] = {
      {"linux", "\x1b[10;1200]\x1b[11;60]\a", "\x1b[10]\x1b[11]"},
      {"xterm-256color", "\a", ""},
  };
  for (const Case& c : cases) {
    HostOnPty t({.term = c.term});
    ASSERT_TRUE(t.host) << c.term;
    t.host->Present();
    t.Shown();
    t.host->StartTone(1200);
    EXPECT_EQ(t.Shown(), c.start) << c.term;
    t.host->StopTone();
    EXPECT_EQ(t.Shown(), c.stop) << c.term;
  }
}

TEST(TerminalHost, ChoosesMonochromeAndRefusesWhatItCannotDrive) {
  {
    HostOnPty t({.noColor = "1"});
    ASSERT_TRUE(t.host);
    EXPECT_TRUE(t.host->Monochrome());
  }
  {
    HostOnPty t({.term = "vt100"});
    ASSERT_TRUE(t.host);
    EXPECT_TRUE(t.host->Monochrome());
  }
  {
    HostOnPty t({.term = "dumb"});  // no cursor addressing
    EXPECT_FALSE(t.host);
    EXPECT_EQ(t.pty.Modes(), t.modesBefore);
    EXPECT_EQ(t.pty.Output(50), "");
    std::string refusal;
    EXPECT_FALSE(TerminalHost::Start(t.pty.slave(), t.pty.slave(), &refusal));
    EXPECT_NE(refusal.find("TERM=dumb cannot show the 80x25 screen"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("cursor addressing"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("TERM=xterm-256color"), std::string::npos) << refusal;
  }
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_FALSE(TerminalHost::Start(pipeFds[0], pipeFds[1]));
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(TerminalHost, WhileTheSizeNoticeShowsKeysWaitButCtrlCEndsAtOnce) {
  HostOnPty t;
  ASSERT_TRUE(t.host);
  auto later = [](int ms, auto action) {
    return std::thread([ms, action] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      action();
    });
  };
  t.pty.Resize(70, 20);
  // The key comes only after the window is enlarged, whenever a loaded
  // machine lets the threads run.
  std::atomic<bool> enlarged{false};
  std::thread typist = later(100, [&t] { t.pty.Type("ab"); });
  std::thread enlarger = later(250, [&t, &enlarged] {
    enlarged = true;
    t.pty.Resize(80, 25);
  });
  EXPECT_EQ(t.host->NextKey(), 'a');  // kept until the screen is back
  EXPECT_TRUE(enlarged) << "a key was given while the window was too small";
  EXPECT_EQ(t.host->NextKey(), 'b');
  typist.join();
  enlarger.join();
  EXPECT_NE(t.Shown().find("at least 80x25; this one is 70x20"), std::string::npos);

  t.pty.Resize(70, 20);
  typist = later(100, [&t] { t.pty.Type("xy\x03z"); });
  EXPECT_EQ(t.host->NextKey(), kKeyBreak);  // with the window still too small
  typist.join();
}

// The notice stands in plain text on a terminal given back for the while:
// a frame that ended in the line-drawing set (st's sgr0 does not leave it)
// would turn its letters into box pieces, and the mouse would take the
// clicks that select its text. The screen's return takes them again.
TEST(TerminalHost, TheSizeNoticeIsPlainTextWithTheModesGivenBack) {
  HostOnPty t({.term = "st-256color", .locale = "C"});
  ASSERT_TRUE(t.host);
  testing::TerminalModel shown;
  ClearScreen();
  MoveCursor(10, 3);
  WriteChar(0xC4);  // the frame's last glyph a box piece
  SetCursorShape(kHiddenCursor);
  t.host->Present();
  shown.Feed(t.Shown());
  ASSERT_TRUE(shown.At(10, 3).lineDrawing);
  ASSERT_TRUE(shown.mouseReported() && shown.keypadTransmit());

  t.pty.Resize(70, 20);
  t.host->Delay(1);  // the wait takes the new size
  shown.Feed(t.Shown());
  EXPECT_EQ(shown.RowText(1).substr(0, 12), "VANTOR needs");
  for (int column = 1; column <= 12; ++column)
    EXPECT_FALSE(shown.At(column, 1).lineDrawing) << column;
  EXPECT_FALSE(shown.mouseReported());
  EXPECT_TRUE(shown.keypadLocal());
  EXPECT_TRUE(shown.cursorVisible());

  t.pty.Resize(80, 25);
  t.host->Delay(1);
  shown.Feed(t.Shown());
  EXPECT_TRUE(shown.At(10, 3).lineDrawing);
  EXPECT_TRUE(shown.mouseReported() && shown.keypadTransmit());
  EXPECT_FALSE(shown.cursorVisible());
  EXPECT_EQ(shown.errors(), std::vector<std::string>{});
}

// Terminals that do not brighten bold (kitty, alacritty, VTE) would show
// the bright half of the colours as the dark one under 8-colour xterm's bold;
// the stand-in has 256 colours. A description of 8 colours keeps bold.
TEST(TerminalHost, DrivesATerminalWithoutADescriptionHereAsXterm256) {
  struct Case {
    const char* term;
    const char* yellow;  // how attribute 0x0E's foreground is sent
  } cases[] = {
      {"vantor-unknown", "38;5;227"},
      {"vantor-unknown-256color", "38;5;227"},
      {"", "38;5;227"},  // TERM empty, as good as not set
      {"xterm", "33;1"},
  };
  for (const Case& c : cases) {
    HostOnPty t({.term = c.term});
    ASSERT_TRUE(t.host) << c.term;
    EXPECT_FALSE(t.host->Monochrome()) << c.term;
    TextAttribute = 0x0E;
    WriteText("hi");
    MoveCursor(40, 12);
    t.host->Present();
    std::string out = t.Shown();
    EXPECT_NE(out.find(c.yellow), std::string::npos) << c.term << ": " << out;
    EXPECT_NE(out.find("\x1b[12;40H"), std::string::npos) << c.term << ": " << out;  // cup
  }
}

TEST(TerminalHost, TakesTheCharacterSetFromALocaleNotInstalledHere) {
  struct Case {
    const char* locale;
    std::string halfBlock;  // how character 221 is sent
  } cases[] = {
      {"xx_NOWHERE.UTF-8", "\xe2\x96\x8c"},
      {"xx_NOWHERE.utf8", "\xe2\x96\x8c"},
      {"xx_NOWHERE.ISO-8859-1", "\x1b(0x"},  // the line-drawing set
  };
  for (const Case& c : cases) {
    HostOnPty t({.locale = c.locale});
    ASSERT_TRUE(t.host) << c.locale;
    WriteChar(221);
    t.host->Present();
    EXPECT_NE(t.Shown().find(c.halfBlock), std::string::npos) << c.locale;
  }
}

}  // namespace
}  // namespace vantor
