// Runs on a pseudo-terminal: a burst of queued picker keys through the real
// terminal host in this process, the real binary's time from start to its
// first frame, and its peak resident memory in both hosts.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bench_support.h"
#include "driver/run.h"
#include "state/defaults_record.h"
#include "editor/colour.h"
#include "platform/pc/console.h"
#include "platform/terminal/host.h"
#include "target/defaults.h"

namespace vantor::bench {

namespace {

const winsize kScreenSize = {kScreenRows, kScreenColumns, 0, 0};

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// argv and envp for execve, built before fork so that the child only execs.
struct Command {
  explicit Command(const std::vector<std::string>& words, const std::string& extra = "")
      : strings(words), environment(RunEnvironment()) {
    if (!extra.empty()) environment.push_back(extra);
    for (const std::string& w : strings) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  std::vector<std::string> strings, environment;
  std::vector<char*> argv, envp;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Reads what the child writes to the pseudo-terminal into `output` until
// `arrived()` holds; false at the end of its output or after the timeout.
template <typename Arrived>
bool ReadOutput(int master, std::string& output, Arrived arrived, double timeoutSeconds) {
  const double deadline = WallSeconds() + timeoutSeconds;
  while (!arrived()) {
    int left = static_cast<int>((deadline - WallSeconds()) * 1000);
    if (left <= 0) return false;
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, left) <= 0) continue;
    char bytes[65536];
    ssize_t n = read(master, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    output.append(bytes, static_cast<size_t>(n));
  }
  return true;
}

// ReadOutput until `marker` has arrived.
bool ReadUntil(int master, std::string& output, const std::string& marker, double timeoutSeconds) {
  return ReadOutput(master, output, [&] { return output.find(marker) != std::string::npos; },
                    timeoutSeconds);
}

// Reads and drops the rest of the child's output, until the terminal closes.
void Drain(int master) {
  char bytes[65536];
  for (;;) {
    ssize_t n = read(master, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
  }
}

// The menu's help line: the last text of the first frame.
const char kMenuReady[] = "<ESC> to exit.";

struct BurstFigures {
  double cpu = 0, wall = 0;
  uint64_t frames = 0, bytes = 0;
  uint64_t polls = 0, reads = 0;
  size_t mostQueued = 0;
  uint8_t entry = 0, chosen = 0;
  std::string error;
};

// The picker on the first colour with the keys queued, timed on this thread.
void RunBurst(TerminalHost& host, BurstFigures& figures) {
  CatchEnd([&] {
    ReadDefaults();
    PrepareColours();
    figures.entry = DefaultsRecord.TargetColours[1];
    const TerminalHost::OutputCounts before = host.outputCounts();
    const TerminalHost::InputCounts inputBefore = host.inputCounts();
    const double cpu = ThreadCpuSeconds(), wall = WallSeconds();
    figures.chosen = ColourPicker(figures.entry, 1);
    host.Present();  // the screen the burst leaves
    figures.cpu = ThreadCpuSeconds() - cpu;
    figures.wall = WallSeconds() - wall;
    figures.frames = host.outputCounts().frames - before.frames;
    figures.bytes = host.outputCounts().bytes - before.bytes;
    figures.polls = host.inputCounts().polls - inputBefore.polls;
    figures.reads = host.inputCounts().reads - inputBefore.reads;
    figures.mostQueued = host.inputCounts().mostQueued;
  });
}

}  // namespace

void MeasureQueuedKeys(Table& table, const Effort& effort) {
  SampleDir dir;
  int master = -1, slave = -1;
  winsize size = kScreenSize;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");

  std::thread reader([master] { Drain(master); });  // the user's terminal, reading fast

  BurstFigures figures;
  std::promise<void> ready;
  std::atomic<bool> written{false};
  std::thread core([&] {
    std::unique_ptr<TerminalHost> host = TerminalHost::Start(slave, slave);
    ready.set_value();  // raw mode: the keys may come
    if (!host) {
      figures.error = "the terminal host does not start on a pseudo-terminal";
    } else {
      try {
        PrepareCore(*host, dir.path());
        // The picker starts once the keys are there, so that its first key
        // finds them queued whichever thread ran first.
        pollfd fd = {slave, POLLIN, 0};
        poll(&fd, 1, 10000);
        RunBurst(*host, figures);
      } catch (const std::exception& e) {
        figures.error = e.what();
      }
      host->Finish(0);
    }
    // Keys the run did not take would keep the writer waiting for room.
    while (!written) {
      pollfd fd = {slave, POLLIN, 0};
      char bytes[4096];
      if (poll(&fd, 1, 10) > 0 && read(slave, bytes, sizeof bytes) < 0) break;
    }
  });

  ready.get_future().wait();
  {
    // All but one key Right, one Down, then Enter: the box ends one row down
    // and one column left (the counts used are multiples of 8), so that a
    // lost key shows.
    const int n = effort.queuedKeys;
    WriteAll(master, Repeat("\x1b[C", n - 1) + "\x1b[B" + "\r");
    written = true;
  }
  core.join();
  close(slave);
  reader.join();
  close(master);
  if (!figures.error.empty()) throw std::runtime_error(figures.error);

  const int n = effort.queuedKeys;
  const int b = ((figures.entry >> 4) + n - 1) % 8, f = ((figures.entry & 15) + 1) % 16;
  const auto expected = static_cast<uint8_t>(b * 16 + f);
  const std::string section = std::to_string(n) + " picker arrow keys queued at once (terminal host, pty)";
  const double cpuLimit = 0.5 * n / 10000.0;
  char limit[32];
  std::snprintf(limit, sizeof limit, "< %.3g s CPU", cpuLimit);
  table.Add({section, "Every key applied (the box ends where the keys lead)",
             figures.chosen == expected ? "yes" : "NO", "", -1, "all keys", true,
             figures.chosen == expected});
  table.Add({section, "CPU time of the run (user and system)", Milliseconds(figures.cpu),
             "limit " + Milliseconds(cpuLimit), figures.cpu / cpuLimit, limit, true,
             figures.cpu < cpuLimit});
  table.Add({section, "Wall time, first key to the last frame", Milliseconds(figures.wall),
             "limit " + Milliseconds(cpuLimit), figures.wall / cpuLimit, "", false, true});
  table.Add({section, "CPU time per key", Microseconds(figures.cpu / n), "", -1, "", false, true});
  table.Add({section, "Frames sent", Count(static_cast<double>(figures.frames)), "limit 100",
             static_cast<double>(figures.frames) / 100.0, "< 100 frames", true,
             figures.frames < 100});
  table.Add({section, "Bytes sent", Bytes(static_cast<double>(figures.bytes)),
             Count(static_cast<double>(n)) + " keys", -1, "", false, true});
  table.Add({section, "Polls of the input (the host's count)", Count(static_cast<double>(figures.polls)),
             Count(static_cast<double>(n)) + " keys", -1, "", false, true});
  table.Add({section, "Reads of the input", Count(static_cast<double>(figures.reads)),
             Count(static_cast<double>(3 * n)) + " bytes", -1, "", false, true});
  table.Add({section, "Most key codes queued at once", Count(static_cast<double>(figures.mostQueued)),
             Count(static_cast<double>(2 * n)) + " codes sent", -1, "", false, true});
}

void MeasureStartToFirstFrame(Table& table, const Effort& effort, const std::string& vantor) {
  SampleDir dir;
  // From the moment before exec to the moment its output has been read
  // (kept in `shown`, when given, up to the marker's end).
  auto timed = [&](const std::vector<std::string>& words, const std::string& marker,
                   const std::string& keys, const std::string& extra = "",
                   std::string* shown = nullptr) {
    Command command(words, extra);
    int clock[2];
    if (pipe2(clock, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int master = -1;
    winsize size = kScreenSize;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
      close(clock[0]);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      timespec start;
      clock_gettime(CLOCK_MONOTONIC, &start);
      if (write(clock[1], &start, sizeof start) != sizeof start) _exit(126);
      execve(command.argv[0], command.argv.data(), command.envp.data());
      _exit(127);
    }
    close(clock[1]);
    timespec start = {};
    ssize_t got = read(clock[0], &start, sizeof start);
    close(clock[0]);
    std::string output;
    bool arrived = got == sizeof start && ReadUntil(master, output, marker, 10);
    double seconds = WallSeconds() - (static_cast<double>(start.tv_sec) +
                                      static_cast<double>(start.tv_nsec) * 1e-9);
    if (shown != nullptr && arrived) *shown = output.substr(0, output.find(marker) + marker.size());
    if (!keys.empty()) WriteAll(master, keys);
    Drain(master);
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!arrived) throw std::runtime_error("no first frame from " + words[0]);
    return seconds;
  };

  // The floor writes the bytes of the first frame as VANTOR wrote them, and
  // nothing else; the three are run in turn, so that the machine's load
  // falls on each alike.
  std::string firstFrame;
  timed({vantor}, kMenuReady, "\x03", "", &firstFrame);
  const std::string frameBytes = "VANTOR_FIRST_FRAME=" + firstFrame;
  std::vector<double> starts, versions, floors;
  for (int i = 0; i < effort.startRuns; ++i) {
    versions.push_back(timed({vantor, "--version"}, "vantor ", ""));
    floors.push_back(timed({VANTOR_FIRST_FRAME_FLOOR}, kMenuReady, "\x03", frameBytes));
    starts.push_back(timed({vantor}, kMenuReady, "\x03"));  // Ctrl-C ends it at once
  }
  const std::string section = "Start to the first frame (sample target, pty, median of " +
                              std::to_string(effort.startRuns) + ")";
  const double start = Median(starts), version = Median(versions), floor = Median(floors);
  table.Add({section, "Exec to the whole first frame read", Milliseconds(start), "limit 5.000 ms",
             start / 5e-3, "< 5 ms", true, start < 5e-3});
  // The goal of 1.3 times the floor is not a limit yet: loading the program
  // alone (--version) takes some 1.2 times it on this kind of machine.
  table.Add({section, "The same, against a program that only writes its bytes",
             Milliseconds(start), "floor " + Milliseconds(floor), start / floor, "goal 1.3x",
             false, true});
  table.Add({section, "Exec to --version's line (loading alone)", Milliseconds(version),
             "limit 5.000 ms", version / 5e-3, "", false, true});
}

namespace {

const char kStrace[] = "/usr/bin/strace";

// The calls of each kind that `strace -c` counted for the real binary on a
// pseudo-terminal: the menu, then `keys` times Down or Up, each typed once
// the frame of the one before has begun to arrive (so that each key is a
// wait of its own), then Ctrl-C. Empty when the menu never came (where
// strace may not trace, it ends at once).
std::map<std::string, long> TracedMenuKeys(const std::string& vantor, int keys) {
  SampleDir dir;
  const std::string log = dir.path() + "/strace.log";
  Command command({kStrace, "-c", "-o", log, vantor});
  int master = -1;
  winsize size = kScreenSize;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execve(command.argv[0], command.argv.data(), command.envp.data());
    _exit(127);
  }
  std::string output;
  bool shown = ReadUntil(master, output, kMenuReady, 10);
  for (int i = 0; shown && i < keys; ++i) {
    WriteAll(master, i % 2 == 0 ? "\x1b[B" : "\x1b[A");
    const size_t had = output.size();
    shown = ReadOutput(master, output, [&] { return output.size() > had; }, 10);
  }
  if (shown) WriteAll(master, "\x03");
  Drain(master);
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!shown || !WIFEXITED(status)) return {};

  // "% time  seconds  usecs/call  calls  [errors]  syscall", one line a call.
  std::map<std::string, long> calls;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if ((w.size() != 5 && w.size() != 6) || w.back() == "total" || !std::isdigit(static_cast<unsigned char>(w[3][0])))
      continue;
    calls[w.back()] = std::stol(w[3]);
  }
  return calls;
}

}  // namespace

void MeasureTypedKeySystemCalls(Table& table, const Effort& effort, const std::string& vantor) {
  const std::string section = "System calls per typed key (real binary, pty, strace -c; " +
                              std::to_string(effort.typedKeys) + " menu keys, one at a time)";
  if (access(kStrace, X_OK) != 0) {
    table.Add({section, "Per key", "n/a", "strace cannot run here", -1, "", false, true});
    return;
  }
  // A run without the keys is taken away: what is left is the keys' own.
  const std::map<std::string, long> base = TracedMenuKeys(vantor, 0);
  if (base.empty()) {
    table.Add({section, "Per key", "n/a", "strace cannot trace here", -1, "", false, true});
    return;
  }
  const std::map<std::string, long> typed = TracedMenuKeys(vantor, effort.typedKeys);
  if (typed.empty()) throw std::runtime_error("the traced menu run did not show the keys' frames");
  const double n = effort.typedKeys;
  auto perKey = [&](const std::string& name) {
    auto count = [&name](const std::map<std::string, long>& calls) {
      auto at = calls.find(name);
      return at == calls.end() ? 0L : at->second;
    };
    return static_cast<double>(count(typed) - count(base)) / n;
  };
  double all = 0;
  std::string others;
  for (const auto& [name, count] : typed) {
    double each = perKey(name);
    all += each;
    if (name != "poll" && name != "read" && name != "write" && name != "rt_sigprocmask" && each > 0)
      others += (others.empty() ? "" : ", ") + name;
  }
  auto figure = [](double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::string(text);
  };
  const double input = perKey("poll") + perKey("read"), output = perKey("write");
  table.Add({section, "All calls", figure(all),
             others.empty() ? "limit 3" : "limit 3; besides: " + others, all / 3, "<= 3", true,
             all <= 3.0 + 1e-9});
  table.Add({section, "Polls and reads of the input, writes of the frame", figure(input + output),
             "limit 4", (input + output) / 4, "<= 4", true, input + output <= 4});
  table.Add({section, "  poll", figure(perKey("poll")), "", -1, "", false, true});
  table.Add({section, "  read", figure(perKey("read")), "", -1, "", false, true});
  table.Add({section, "  write", figure(output), "", -1, "", false, true});
  table.Add({section, "  rt_sigprocmask", figure(perKey("rt_sigprocmask")), "", -1, "", false,
             true});
}

namespace {

// A child run under ptrace, so that its peak resident memory can be read at
// the moment it exits, with its final address space still in place. (The
// rusage of a child also counts the pages of this process that the child
// held between fork and exec.)
// The exit code of a child that may not be traced here.
constexpr int kNoTracing = 125;

struct TracedChild {
  pid_t pid = -1;
  bool optionsSet = false;
  bool done = false;
  long peakKiB = -1;
  int status = 0;
};

long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Handles the child's stops; returns when there is nothing more to handle
// now (or, when `block`, when the child has ended).
void Service(TracedChild& child, bool block) {
  while (!child.done) {
    int status = 0;
    pid_t got = waitpid(child.pid, &status, (block ? 0 : WNOHANG) | __WALL);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      child.done = true;
      child.status = status;
      return;
    }
    if (!WIFSTOPPED(status)) continue;
    int signal = WSTOPSIG(status), deliver = 0;
    if (!child.optionsSet && signal == SIGTRAP) {  // stopped after its exec
      ptrace(PTRACE_SETOPTIONS, child.pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      child.optionsSet = true;
    } else if ((status >> 16) == PTRACE_EVENT_EXIT) {
      child.peakKiB = PeakKiB(child.pid);
    } else if (signal != SIGTRAP) {
      deliver = signal;
    }
    ptrace(PTRACE_CONT, child.pid, nullptr, deliver);
  }
}

// The typical run with a write, through the picker, without a lone Esc (so
// that every key may be sent at once): Enter cycles the sort choice; Down to
// "Colors", Enter, Enter on the first colour; eight times Right, Enter takes
// it; Up to the restore item, whose Enter leaves the colour menu; Down to
// "Exit", Enter; then Y writes. Eight times Right more or less (the
// picker's eight backgrounds) end on the same colour.
std::string TypicalKeys(const std::string& up, const std::string& down, const std::string& right,
                        int rights = 8) {
  return "\r" + Repeat(down, 6) + "\r\r" + Repeat(right, rights) + "\r" + up + "\r" + down + "\r";
}

struct MemoryRun {
  long peakKiB = -1;
  int exitCode = -1;
};

MemoryRun BatchRun(const std::string& vantor, const std::string& directory) {
  const std::string keys = TypicalKeys(std::string("\0H", 2), std::string("\0P", 2),
                                       std::string("\0M", 2)) + "Y";
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  WriteAll(input[1], keys);
  close(input[1]);
  Command command({vantor});
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  TracedChild child;
  child.pid = fork();
  if (child.pid < 0) throw std::runtime_error("fork failed");
  if (child.pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(input[0], 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kNoTracing);
    execve(command.argv[0], command.argv.data(), command.envp.data());
    _exit(127);
  }
  close(input[0]);
  close(devNull);
  Service(child, true);
  return {child.peakKiB, WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1};
}

// In the terminal host, the keys written at once once the menu stands;
// `queued` more Right keys (a multiple of 8) in the picker make a burst
// far larger than the terminal's buffer, written by a thread of its own
// while this one reads the output.
MemoryRun TerminalRun(const std::string& vantor, const std::string& directory, int queued) {
  const std::string keys = TypicalKeys("\x1b[A", "\x1b[B", "\x1b[C", 8 + queued);
  Command command({vantor});
  int master = -1;
  winsize size = kScreenSize;
  TracedChild child;
  child.pid = forkpty(&master, nullptr, nullptr, &size);
  if (child.pid < 0) throw std::runtime_error("forkpty failed");
  if (child.pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kNoTracing);
    execve(command.argv[0], command.argv.data(), command.envp.data());
    _exit(127);
  }
  std::string output;
  bool sent = false, answered = false;
  std::thread writer;
  const double deadline = WallSeconds() + 60;
  while (!child.done && WallSeconds() < deadline) {
    Service(child, false);
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, 5) > 0) {
      char bytes[65536];
      ssize_t n = read(master, bytes, sizeof bytes);
      if (n > 0) output.append(bytes, static_cast<size_t>(n));
      if (n < 0 && errno != EINTR) {  // the terminal has closed: the child is ending
        Service(child, true);
        break;
      }
    }
    // Keys typed before raw mode would be echoed and cooked: wait for the
    // menu. The write question drops keys typed ahead: wait for it too.
    if (!sent && output.find(kMenuReady) != std::string::npos) {
      writer = std::thread([master, &keys] {
        for (size_t done = 0; done < keys.size();) {  // ends early if the terminal closes
          ssize_t n = write(master, keys.data() + done, keys.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return;
          done += static_cast<size_t>(n);
        }
      });
      sent = true;
    } else if (sent && !answered && output.find("Y/[N]") != std::string::npos) {
      writer.join();  // the question comes after the last key was read
      WriteAll(master, "Y");
      answered = true;
    }
  }
  if (!child.done) {
    kill(child.pid, SIGKILL);
    Service(child, true);
  }
  if (writer.joinable()) writer.join();  // a write still blocked fails now the child is gone
  close(master);
  return {child.peakKiB, WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1};
}

}  // namespace

void MeasurePeakMemory(Table& table, const Effort& effort, const std::string& vantor) {
  const std::string section = "Peak resident memory of a whole run (typical run with a write)";
  constexpr double kLimitKiB = 4096;
  struct Host {
    std::string name;
    std::function<MemoryRun(const std::string&, const std::string&)> run;
  };
  const int queued = effort.memoryQueuedKeys / 8 * 8;
  const Host hosts[] = {
      {"Batch host (keys piped)", BatchRun},
      {"Terminal host (pty)",
       [](const std::string& v, const std::string& d) { return TerminalRun(v, d, 0); }},
      {"Terminal host (pty), " + std::to_string(queued) + " more picker keys queued",
       [queued](const std::string& v, const std::string& d) { return TerminalRun(v, d, queued); }},
  };
  for (const Host& host : hosts) {
    SampleDir dir;
    const std::string before = [&] {
      std::ifstream in(dir.target(), std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    MemoryRun run = host.run(vantor, dir.path());
    if (run.exitCode == kNoTracing && run.peakKiB < 0) {
      table.Add({section, host.name, "n/a", "ptrace is not permitted here", -1, "", false, true});
      continue;
    }
    std::ifstream in(dir.target(), std::ios::binary);
    const std::string after(std::istreambuf_iterator<char>(in), {});
    if (run.peakKiB < 0 || run.exitCode != 0 || after == before)
      throw std::runtime_error(host.name + ": the run did not end with a write (exit " +
                               std::to_string(run.exitCode) + ")");
    const auto peak = static_cast<double>(run.peakKiB);
    table.Add({section, host.name, Kibibytes(peak), "limit 4096 KiB", peak / kLimitKiB,
               "< 4 MiB", true, peak < kLimitKiB});
  }
}

}  // namespace vantor::bench
