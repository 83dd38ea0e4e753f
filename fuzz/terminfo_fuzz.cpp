// Fuzzes the terminal host's reading of terminfo descriptions: each input
// is made into a description in terminfo's compiled format, loaded as the
// terminal's own, and the screen presenter draws the start of a run, a few
// frames and the end with the profile read from it. The input is
//   byte 0      flags: bit 0 am, 1 xenl, 2 bce, 3 a UTF-8 locale, 4 NO_COLOR,
//               5..6 colours (none, 8, 16, 256), 7 COLORTERM=truecolor;
//   then steps  a capability (a byte, modulo the list below) and its text
//               (a length byte, modulo 64, and that many bytes; a 0 byte
//               ends it early, as the compiled format does).
// The description starts from an xterm-like one, so that most inputs reach
// the drawing; the steps replace its strings. A finding is a crash (a
// capability formatted with the wrong kind of parameter, as one that takes
// a string did), a description that does not load as written, or output
// beyond any frame's size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/terminal/presenter.h"
#include "platform/terminal/profile.h"
#include "platform/terminal/terminfo.h"

// term.h's macros name every capability: it comes last.
#include <curses.h>
#include <term.h>

namespace {

using vantor::kScreenBytes;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// The string capabilities the host reads, with the xterm-like text each
// starts from ("" none).
const std::pair<const char*, const char*> kStrings[] = {
    {"cup", "\x1b[%i%p1%d;%p2%dH"}, {"hpa", "\x1b[%i%p1%dG"}, {"vpa", "\x1b[%i%p1%dd"},
    {"cuf", "\x1b[%p1%dC"},        {"cuf1", "\x1b[C"},       {"cub1", "\b"},
    {"cud1", "\n"},                {"cr", "\r"},             {"clear", "\x1b[H\x1b[2J"},
    {"el", "\x1b[K"},              {"ech", "\x1b[%p1%dX"},   {"sgr0", "\x1b(B\x1b[m"},
    {"bold", "\x1b[1m"},           {"smul", "\x1b[4m"},      {"blink", "\x1b[5m"},
    {"rev", "\x1b[7m"},            {"civis", "\x1b[?25l"},   {"cnorm", "\x1b[?12l\x1b[?25h"},
    {"enacs", ""},                 {"smacs", "\x1b(0"},      {"rmacs", "\x1b(B"},
    {"acsc", "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"},
    {"smkx", "\x1b[?1h\x1b="},     {"rmkx", "\x1b[?1l\x1b>"}, {"setaf", "\x1b[3%p1%dm"},
    {"kdch1", "\x1b[3~"},          {"khome", "\x1bOH"},      {"kf1", "\x1bOP"},
};
constexpr size_t kStringCount = sizeof kStrings / sizeof kStrings[0];

// Index of a capability in the standard order of the compiled format.
int IndexOf(NCURSES_CONST char* const* names, const char* name) {
  for (int i = 0; names[i] != nullptr; ++i)
    if (std::strcmp(names[i], name) == 0) return i;
  Finding("a capability the terminfo library does not know");
}

void PutShort(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The description in the compiled (legacy) format: a header, the names,
// the flags, the numbers and the strings, each string by its offset.
std::string Compiled(const char* name, const std::map<int, bool>& flags,
                     const std::map<int, int>& numbers, const std::map<int, std::string>& strings) {
  const int flagCount = flags.empty() ? 0 : flags.rbegin()->first + 1;
  const int numberCount = numbers.empty() ? 0 : numbers.rbegin()->first + 1;
  const int stringCount = strings.empty() ? 0 : strings.rbegin()->first + 1;
  std::string table;
  std::vector<int> offsets(static_cast<size_t>(stringCount), -1);
  for (const auto& [index, text] : strings) {
    if (text.empty()) continue;
    offsets[static_cast<size_t>(index)] = static_cast<int>(table.size());
    table += text;
    table += '\0';
  }
  std::string out;
  const std::string names = std::string(name) + "|fuzzed";
  PutShort(out, 0432);
  PutShort(out, static_cast<int>(names.size() + 1));
  PutShort(out, flagCount);
  PutShort(out, numberCount);
  PutShort(out, stringCount);
  PutShort(out, static_cast<int>(table.size()));
  out += names;
  out += '\0';
  for (int i = 0; i < flagCount; ++i) out += static_cast<char>(flags.count(i) && flags.at(i) ? 1 : 0);
  if (out.size() % 2 != 0) out += '\0';
  for (int i = 0; i < numberCount; ++i) PutShort(out, numbers.count(i) ? numbers.at(i) : -1);
  for (int offset : offsets) PutShort(out, offset);
  out += table;
  return out;
}

// The directory the descriptions are written into, made once and taken away
// when the process ends (its name outlives every static's destructor).
const std::string& Directory() {
  static const std::string* directory = [] {
    char path[] = "/tmp/vantor-terminfo-fuzz-XXXXXX";
    if (mkdtemp(path) == nullptr) Finding("no scratch directory");
    auto* made = new std::string(path);
    mkdir((*made + "/v").c_str(), 0700);
    setenv("TERMINFO", made->c_str(), 1);
    std::atexit([] {
      unlink((Directory() + "/v/vfuzz").c_str());
      rmdir((Directory() + "/v").c_str());
      rmdir(Directory().c_str());
    });
    return made;
  }();
  return *directory;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    Finding("the description could not be written");
  close(fd);
}

// Screens to draw: blanks in one attribute, then the input's own bytes as
// characters and attributes.
std::vector<std::array<uint8_t, kScreenBytes>> Screens(const uint8_t* data, size_t size) {
  std::vector<std::array<uint8_t, kScreenBytes>> screens(2);
  for (int i = 0; i < kScreenBytes; i += 2) {
    screens[0][i] = ' ';
    screens[0][i + 1] = 0x1E;
    screens[1][i] = data[(i / 2) % size];
    screens[1][i + 1] = data[(i / 2 + 7) % size];
  }
  return screens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int devNull = open("/dev/null", O_WRONLY);
  const uint8_t flagBits = data[0];
  std::map<int, bool> flags = {{IndexOf(boolnames, "am"), (flagBits & 1) != 0},
                               {IndexOf(boolnames, "xenl"), (flagBits & 2) != 0},
                               {IndexOf(boolnames, "bce"), (flagBits & 4) != 0}};
  const int colourChoices[] = {-1, 8, 16, 256};
  const int colours = colourChoices[(flagBits >> 5) & 3];
  std::map<int, int> numbers = {{IndexOf(numnames, "cols"), 80}, {IndexOf(numnames, "lines"), 25}};
  if (colours > 0) numbers[IndexOf(numnames, "colors")] = colours;
  std::map<int, std::string> strings;
  for (const auto& [name, text] : kStrings) strings[IndexOf(strnames, name)] = text;
  for (size_t at = 1; at + 1 < size;) {
    const char* name = kStrings[data[at] % kStringCount].first;
    size_t length = data[at + 1] % 64;
    at += 2;
    std::string text;
    for (; length > 0 && at < size && data[at] != 0; --length) text += static_cast<char>(data[at++]);
    if (length > 0 && at < size) ++at;  // the 0 that ended it
    strings[IndexOf(strnames, name)] = text;
  }
  WriteFile(Directory() + "/v/vfuzz", Compiled("vfuzz", flags, numbers, strings));

  if (!vantor::LoadTerminfo(devNull, "vfuzz")) Finding("the description does not load");
  if (vantor::TerminfoNumber("colors") != colours) Finding("the description loaded is another");
  vantor::TerminalEnvironment environment;
  environment.term = "vfuzz";
  environment.utf8 = (flagBits & 8) != 0;
  environment.noColour = (flagBits & 16) != 0;
  environment.colorTerm = (flagBits & 128) != 0 ? "truecolor" : "";
  vantor::TerminalProfile profile = vantor::ReadTerminalProfile(environment);
  vantor::UnloadTerminfo();
  if (profile.cursorAddress.empty() || profile.clearScreen.empty()) return 0;  // refused

  // What any frame can hold: every cell with a style change, a glyph and a
  // move, each no longer than the longest string given.
  size_t longest = 0;
  for (const auto& [index, text] : strings) longest = text.size() > longest ? text.size() : longest;
  const size_t bound = 4 * 2000 * (longest + 64);
  vantor::ScreenPresenter presenter(profile);
  std::string out;
  presenter.Clear(out);
  int cursor = 1;
  const auto screens = Screens(data, size);
  for (const auto& screen : screens) {
    presenter.Frame(screen.data(), cursor, cursor, cursor % 2 == 0, out);
    if (out.size() > bound) Finding("a frame beyond any frame's size");
    out.clear();
    cursor += 12;
  }
  presenter.GiveBack(screens[1].data(), 40, 25, out);
  if (out.size() > bound) Finding("a give-back beyond any frame's size");
  return 0;
}
