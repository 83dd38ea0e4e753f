// vantor_ncurses_replay SCREENS OUTPUT OFFSETS: shows a sequence of PC
// screens through ncurses, as a program built on it would, so that the
// benchmark can set VANTOR's bytes per frame against ncurses' for the same
// screens. A benchmark tool only: nothing of VANTOR links ncurses.
//
// SCREENS holds frames of kFrameBytes: the 4000 bytes of character and
// attribute, then the cursor's column, row (1-based) and whether it shows.
// Each frame is one refresh. Everything ncurses writes for the terminal
// named by TERM goes to OUTPUT; OFFSETS gets ncurses' version on its first
// line, then, after each refresh, how many bytes OUTPUT holds.
//
// The screen is 80x25 whatever the description says. Each of the 128
// colour pairs a PC attribute makes (foreground, background) is an ncurses
// pair in the palette entries VANTOR uses on 256 colours; bit 7 is blink. A
// blank keeps its attribute, as the screen holds it.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/palette.h"

namespace {

constexpr size_t kFrameBytes = vantor::kScreenBytes + 3;

int Fail(const char* what) {
  std::fprintf(stderr, "vantor_ncurses_replay: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantor;
  if (argc != 4) return Fail("usage: vantor_ncurses_replay SCREENS OUTPUT OFFSETS");
  std::setlocale(LC_ALL, "");
  FILE* screens = std::fopen(argv[1], "rb");
  FILE* output = std::fopen(argv[2], "wb");
  FILE* offsets = std::fopen(argv[3], "w");
  FILE* input = std::fopen("/dev/null", "rb");
  if (!screens || !output || !offsets || !input) return Fail("cannot open the files");

  // The size comes from the environment, not from the description's lines#24.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  SCREEN* screen = newterm(nullptr, output, input);
  if (!screen) return Fail("newterm failed (TERM?)");
  set_term(screen);
  if (LINES != kScreenRows || COLS != kScreenColumns) return Fail("not 80x25");
  if (start_color() != OK || COLOR_PAIRS <= 128) return Fail("no colours");
  for (int attribute = 0; attribute < 128; ++attribute)
    init_pair(static_cast<short>(attribute + 1), kPcPalette[attribute & 15].xterm256,
              kPcPalette[attribute >> 4].xterm256);
  nonl();  // line feed may serve as cursor down, as a tuned program allows
  std::fprintf(offsets, "%s\n", curses_version());

  std::vector<unsigned char> frame(kFrameBytes);
  cchar_t line[kScreenColumns];
  while (std::fread(frame.data(), 1, kFrameBytes, screens) == kFrameBytes) {
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        const unsigned char* cell = &frame[2 * (row * kScreenColumns + column)];
        unsigned char pc = cell[0] == 0 || cell[0] == 255 ? ' ' : cell[0];
        wchar_t text[2] = {static_cast<wchar_t>(kCp437ToUnicode[pc]), 0};
        attr_t attributes = (cell[1] & 0x80) != 0 ? A_BLINK : A_NORMAL;
        setcchar(&line[column], text, attributes, static_cast<short>((cell[1] & 0x7F) + 1),
                 nullptr);
      }
      mvwadd_wchnstr(stdscr, row, 0, line, kScreenColumns);
    }
    const int cursorColumn = frame[kScreenBytes], cursorRow = frame[kScreenBytes + 1];
    const bool visible = frame[kScreenBytes + 2] != 0;
    curs_set(visible ? 1 : 0);
    leaveok(stdscr, visible ? FALSE : TRUE);  // a hidden cursor is left where it is
    if (visible) wmove(stdscr, cursorRow - 1, cursorColumn - 1);
    wnoutrefresh(stdscr);
    doupdate();
    std::fflush(output);
    std::fprintf(offsets, "%ld\n", static_cast<long>(lseek(fileno(output), 0, SEEK_CUR)));
  }
  endwin();
  delscreen(screen);
  std::fclose(output);
  std::fclose(input);
  std::fclose(screens);
  return std::fclose(offsets) == 0 ? 0 : Fail("cannot write the offsets");
}
