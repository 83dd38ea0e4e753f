// The terminal host under signals, in a child process on a pseudo-terminal
// whose master this test reads (or, to stall the output, does not): every
// signal whose default action ends the process leaves the terminal's modes
// as found and the cursor shown, and ends with 128 + its number, or, for a
// fault, by the fault raised again; a kill ends a run whose terminal takes
// nothing at once, and a frame it cuts short is ended tidily.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/pc/console.h"
#include "platform/terminal/host.h"
#include "pseudo_terminal.h"
#include "terminal_model.h"

namespace vantor {
namespace {

using testing::PseudoTerminal;
using Clock = std::chrono::steady_clock;

struct Environment {
  const char* locale = "C.UTF-8";
  const char* colorTerm = "";
  int ignored = 0;  // a signal ignored when the host starts
};

// What the child's run does once its host has started.
using Body = std::function<void(TerminalHost&)>;

// A child process whose terminal host draws on the slave; the final screen
// goes to `transcriptFd` as text. The child ends only by a signal, or with
// 98 when the body returns.
pid_t StartChild(const PseudoTerminal& pty, const Environment& environment, int transcriptFd,
                 const Body& body) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The actions the test process had (a sanitizer's among them) are not
  // the ones under test, and a fault leaves no core file behind.
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (environment.ignored != 0) signal(environment.ignored, SIG_IGN);
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", environment.locale, 1);
  setenv("COLORTERM", environment.colorTerm, 1);
  unsetenv("NO_COLOR");
  std::unique_ptr<TerminalHost> host = TerminalHost::Start(pty.slave(), pty.slave());
  if (!host) _exit(99);
  host->WriteFinalScreenTo(transcriptFd);
  InstallConsoleHost(host.get());
  ResetConsole(Adapter::Colour);
  body(*host);
  _exit(98);
}

// Kills and reaps the child at the end of a scope that an assertion left
// early; a child already reaped is no longer waitable and is left alone.
struct ReapAtExit {
  pid_t pid;
  ~ReapAtExit() {
    int status;
    if (waitpid(pid, &status, WNOHANG) != 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
};

// The marker on a screen with the cursor hidden, shown.
void ShowMarker(TerminalHost& host, const char* marker) {
  SetCursorShape(0x20, 0);
  MoveCursor(10, 5);
  WriteText(marker);
  host.Present();
}

// Waits up to ten seconds for the child to end, reading the master meanwhile
// (unless told not to, to keep the terminal stalled); the wait status, or -1
// (the child then killed) when it did not end. The rest of the output comes
// with CloseAndReadToTheEnd.
int AwaitEnd(pid_t pid, const PseudoTerminal& pty, std::string& output, bool read = true) {
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    if (read)
      output += pty.Output(10);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

bool CursorShownAtTheEnd(const std::string& output) {
  size_t shown = output.rfind("\x1b[?25h");
  size_t hidden = output.rfind("\x1b[?25l");
  return shown != std::string::npos && (hidden == std::string::npos || shown > hidden);
}

enum class Where { Waiting, Busy };

struct Signal {
  const char* name;
  int number;  // 0: none is sent
};

// One run: the marker shown, then the signal, while the host waits for a
// key or while the core computes; the status, the output and the
// transcript.
struct Ending {
  std::string what;  // for the messages
  int status = -1;
  std::string output, transcript;
  bool modesKept = false;
};

Ending EndByKill(Signal signal, Where where, const Body& afterMarker = nullptr,
                 const Environment& environment = {}) {
  Ending e;
  e.what = std::string(signal.name) + (where == Where::Waiting ? " while waiting for a key"
                                                                : " while busy");
  PseudoTerminal pty;
  std::string before = pty.Modes();
  int transcript[2];
  EXPECT_EQ(pipe(transcript), 0);
  const char* marker = where == Where::Waiting ? "waiting here" : "busy here";
  pid_t pid = StartChild(pty, environment, transcript[1], [&](TerminalHost& host) {
    ShowMarker(host, marker);
    if (afterMarker) afterMarker(host);
    if (where == Where::Waiting && host.NextKey() == 'q') {
      host.Finish(0);
      return;
    }
    std::atomic<unsigned long> spin{0};
    for (;;) spin.fetch_add(1, std::memory_order_relaxed);  // the core at work: no wait, no write
  });
  ReapAtExit reap{pid};
  close(transcript[1]);
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (e.output.find(marker) == std::string::npos && Clock::now() < deadline)
    e.output += pty.Output(50);
  EXPECT_NE(e.output.find(marker), std::string::npos) << e.what << ": the child never drew";
  if (signal.number != 0) kill(pid, signal.number);
  if (environment.ignored != 0) pty.Type("q");  // the run goes on, and a key ends it
  e.status = AwaitEnd(pid, pty, e.output);
  e.transcript = ReadAll(transcript[0]);
  close(transcript[0]);
  e.modesKept = pty.Modes() == before;
  e.output += pty.CloseAndReadToTheEnd();
  return e;
}

TEST(TerminalSignals, EveryEndingSignalRestoresTheTerminalAndEndsWith128PlusItsNumber) {
  const Signal signals[] = {
      {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT}, {"SIGTERM", SIGTERM},
      {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2},     {"SIGALRM", SIGALRM}, {"SIGPIPE", SIGPIPE},
      {"SIGXCPU", SIGXCPU}, {"SIGXFSZ", SIGXFSZ},     {"SIGVTALRM", SIGVTALRM},
      {"SIGPROF", SIGPROF}, {"SIGIO", SIGIO},         {"SIGRTMIN", SIGRTMIN},
      {"SIGRTMAX", SIGRTMAX},
  };
  for (const Signal& signal : signals) {
    for (Where where : {Where::Waiting, Where::Busy}) {
      Ending e = EndByKill(signal, where);
      EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 128 + signal.number)
          << e.what << ": status " << e.status;
      EXPECT_TRUE(e.modesKept) << e.what;
      EXPECT_TRUE(CursorShownAtTheEnd(e.output)) << e.what;
      // The terminal in its own colours, the marker left standing.
      testing::TerminalModel shown;
      shown.Feed(e.output);
      EXPECT_EQ(shown.FirstCellNotPlain(), "") << e.what;
      EXPECT_EQ(shown.RowText(5).substr(9, 9), where == Where::Waiting ? "waiting h" : "busy here")
          << e.what;
      EXPECT_TRUE(shown.keypadLocal()) << e.what;
      // The final screen as text, for a standard output that is not the terminal.
      EXPECT_EQ(e.transcript, std::string("\n\n\n\n") + std::string(9, ' ') +
                                  (where == Where::Waiting ? "waiting here" : "busy here") + "\n")
          << e.what;
    }
  }
}

TEST(TerminalSignals, AFaultRestoresTheTerminalAndIsRaisedAgain) {
  const Signal faults[] = {
      {"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE},
      {"SIGILL", SIGILL},   {"SIGABRT", SIGABRT},
  };
  for (const Signal& fault : faults) {
    Ending e = EndByKill(fault, Where::Waiting);
    EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == fault.number)
        << e.what << ": status " << e.status;
    EXPECT_TRUE(e.modesKept) << e.what;
    EXPECT_TRUE(CursorShownAtTheEnd(e.output)) << e.what;
  }
  // Faults of the program itself: a write to a page that is read-only, abort().
  struct Own {
    const char* name;
    int signal;
    Body fault;
  } own[] = {
      {"a write to a read-only page", SIGSEGV,
       [](TerminalHost&) {
         void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         *static_cast<volatile char*>(page) = 1;
       }},
      {"abort()", SIGABRT, [](TerminalHost&) { std::abort(); }},
  };
  for (const Own& o : own) {
    Ending e = EndByKill({o.name, 0}, Where::Busy, o.fault);
    EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == o.signal)
        << e.what << ": status " << e.status;
    EXPECT_TRUE(e.modesKept) << e.what;
    EXPECT_TRUE(CursorShownAtTheEnd(e.output)) << e.what;
  }
}

// nohup's way: the run goes on after the signal, and ends by a key.
TEST(TerminalSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  Environment environment;
  environment.ignored = SIGHUP;
  Ending e = EndByKill({"SIGHUP", SIGHUP}, Where::Waiting, nullptr, environment);
  EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 98) << "status " << e.status;
  EXPECT_TRUE(e.modesKept);
}

// -- a terminal that takes nothing ------------------------------------------

// The child's system call while it is blocked: ppoll is the host's wait for
// room to write (its waits for input are poll).
bool WaitingToWrite(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  file >> number;
  return number == SYS_ppoll;
}

// Fills the terminal's output queue until it takes nothing, then reads a
// little of it back: room for a few kilobytes, far less than one frame.
void AlmostFill(const PseudoTerminal& pty) {
  int writer = open(ptsname(pty.master()), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::string filler(4096, '.');
  while (write(writer, filler.data(), filler.size()) > 0) {
  }
  char buffer[4096];
  for (size_t taken = 0; taken < 8192;) {
    ssize_t n = read(pty.master(), buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    taken += static_cast<size_t>(n);
  }
  pollfd room = {writer, POLLOUT, 0};
  ASSERT_EQ(poll(&room, 1, 10000), 1);
  close(writer);
}

// A frame of tens of kilobytes: every cell another colour, half of them
// from the line-drawing set (the locale is not UTF-8) and 24-bit colours.
void PresentALargeFrame(TerminalHost& host) {
  uint8_t* screen = ScreenMemory();
  for (int cell = 0; cell < kScreenColumns * kScreenRows; ++cell) {
    screen[2 * cell] = cell % 2 ? 196 : 'x';
    screen[2 * cell + 1] = cell % 2 ? 0x1E : 0x4A;
  }
  host.Present();
  host.NextKey();
}

TEST(TerminalSignals, AKillEndsARunWhoseTerminalTakesNothing) {
  for (bool readsAgain : {false, true}) {
    SCOPED_TRACE(readsAgain ? "the terminal reads again after the kill"
                            : "the terminal never reads again");
    PseudoTerminal pty;
    std::string before = pty.Modes();
    AlmostFill(pty);
    int nowhere = open("/dev/null", O_WRONLY);
    pid_t pid = StartChild(pty, {"C", "truecolor"}, nowhere, PresentALargeFrame);
    close(nowhere);
    ReapAtExit reap{pid};
    auto waitingToWrite = [pid] {
      Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
      while (!WaitingToWrite(pid) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return WaitingToWrite(pid);
    };
    ASSERT_TRUE(waitingToWrite()) << "the host never waited for room";
    // Flow control stops the output as well: the frame stays cut, whatever
    // room there is, until it is started again.
    tcflow(pty.slave(), TCOOFF);
    ASSERT_TRUE(waitingToWrite());

    std::string output;
    int status = -1;
    if (!readsAgain) {
      Clock::time_point killed = Clock::now();
      kill(pid, SIGTERM);
      status = AwaitEnd(pid, pty, output, false);
      // The grace, and the time a loaded machine takes to end the process;
      // a run that waited for room would be killed by AwaitEnd.
      EXPECT_LT(Clock::now() - killed, std::chrono::seconds(5));
      EXPECT_EQ(pty.Modes(), before);
      tcflow(pty.slave(), TCOON);
    } else {
      output = pty.Output();  // room for what ends the run
      // The kill comes while the terminal takes nothing, and the terminal
      // reads again before the run acts on it: the run is held stopped in
      // between, so that however late this test gets to restart the
      // output, no grace runs out first.
      kill(pid, SIGSTOP);
      int stopped = 0;
      ASSERT_EQ(waitpid(pid, &stopped, WUNTRACED), pid);
      ASSERT_TRUE(WIFSTOPPED(stopped));
      kill(pid, SIGTERM);
      tcflow(pty.slave(), TCOON);
      kill(pid, SIGCONT);
      status = AwaitEnd(pid, pty, output);
      EXPECT_EQ(pty.Modes(), before);
      output += pty.CloseAndReadToTheEnd();
      // The frame stops where it was cut: CAN ends the escape sequence cut
      // in two, the line-drawing set is left, attributes reset, the screen
      // cleared in the terminal's own colours and its text written in
      // them, the cursor shown at its place.
      size_t cancel = output.rfind('\x18');
      ASSERT_NE(cancel, std::string::npos) << "no cancel after the cut frame";
      std::string tidy = output.substr(cancel);
      EXPECT_EQ(tidy.substr(0, 4), "\x18\x1b(B");
      EXPECT_NE(tidy.find("\x1b[m"), std::string::npos) << tidy;
      EXPECT_NE(tidy.find("\x1b[H\x1b[2J"), std::string::npos) << tidy;
      EXPECT_NE(tidy.find("\x1b[?25h"), std::string::npos) << tidy;
      EXPECT_TRUE(tidy.ends_with("\x1b[1;1H")) << tidy;
      EXPECT_EQ(tidy.find(";2;"), std::string::npos) << "the frame went on after the cut";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << "status " << status;
  }
}

// Continued in the background (bg) and killed while it waits for a key, a
// run leaves the terminal to the shell that has it: nothing written over
// the shell's screen, and no modes set, which would stop it again (SIGTTOU)
// before it could end.
TEST(TerminalSignals, AKillInTheBackgroundEndsTheRunAndLeavesTheTerminal) {
  PseudoTerminal pty;
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  // The child plays the shell: the pseudo-terminal becomes its controlling
  // terminal, and the run goes on in a process of a group of its own in
  // the same session, its parent, the shell, in the foreground. The shell
  // ends with the run's exit status; a run stopped again never ends.
  pid_t shell = StartChild(pty, {}, -1, [&](TerminalHost& host) {
    ShowMarker(host, "drawn");
    if (setsid() < 0 || ioctl(pty.slave(), TIOCSCTTY, 0) != 0) _exit(97);
    const pid_t run = fork();
    if (run == 0) {
      setpgid(0, 0);
      host.NextKey();
      _exit(98);
    }
    setpgid(run, run);
    [[maybe_unused]] ssize_t n = write(told[1], &run, sizeof run);
    int status = 0;
    waitpid(run, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 95);
  });
  ReapAtExit reap{shell};
  close(told[1]);
  pid_t run = -1;
  ASSERT_EQ(read(told[0], &run, sizeof run), static_cast<ssize_t>(sizeof run))
      << "no run in the background";
  close(told[0]);
  struct KillAtExit {
    pid_t pid;
    ~KillAtExit() { kill(pid, SIGKILL); }  // reaped by init once the shell is gone
  } killRun{run};
  ASSERT_NE(pty.Output().find("drawn"), std::string::npos);
  auto waitingForAKey = [run] {
    std::ifstream file("/proc/" + std::to_string(run) + "/syscall");
    long number = -1;
    file >> number;
    return number == SYS_poll || number == SYS_ppoll;
  };
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (!waitingForAKey() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(waitingForAKey()) << "the run never waited for a key";
  kill(run, SIGTERM);
  std::string after;
  const int status = AwaitEnd(shell, pty, after);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM)
      << "status " << status << " (-1: the run did not end)";
  EXPECT_EQ(after, "") << "written over the shell's screen";
}

}  // namespace
}  // namespace vantor
