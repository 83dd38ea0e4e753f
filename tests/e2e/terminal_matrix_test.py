"""The real terminal, proven on every common kind of terminal: one scripted
session of the real binary per terminal type and locale, each in its own tmux
server at 80x25, all run side by side.

Each session goes prompt -> defaults menu -> file mask -> Colors -> colour
menu -> picker -> Esc -> Esc -> summary -> end, and checks on the way:
- the text of each screen, with the box and block characters decoded from
  whatever character set the terminal was sent (UTF-8, or the line-drawing
  set marked by shift-out in tmux's capture; never any other byte above 127);
- the colours of chosen cells, read back with `capture-pane -e`, against the
  VGA palette in the form the terminal's colour depth gives (24-bit RGB,
  xterm-256 index, ANSI 30-37 with bold for the bright half, or on a
  terminal without colour the monochrome adapter's bold, underline, blink,
  reverse and invisible);
- every key by its tmux name (Up Down Left Right Home End DC BSpace F1 F4 F10
  Escape Enter C-c C-Space, modified arrows) and again in the form the
  terminal's own description gives (SS3 cursor keys, VT220 Home/End, the
  Linux console's F-keys), plus foreign forms every terminal may send;
- a resize above, below and back to 80x25 in the picker: the notice, then
  the picker again cell for cell;
- after the end: the exit code (0 after "N" in the UTF-8 runs, 255 and "^C"
  after Ctrl-C in the others), the cursor shown, the shell's next text in
  plain attributes and the normal character set, `stty -g` as it was, the
  last screen still standing, the target untouched.

The program's TERM comes from the run's environment, not from tmux's
default-terminal. With no client attached, tmux translates nothing: it keeps
each cell's colour as the program sent it (ANSI number, 256-colour index or
RGB), so the capture shows the program's own choice for that TERM.
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402
from tmux_screen import capture_cells, differences, looks_of, screen_text, text_of  # noqa: E402

# -- the terminals ----------------------------------------------------------

TRUECOLOUR, XTERM256, ANSI8, MONO = "24-bit", "256", "8 colours", "monochrome"

TERMINALS = [
    # name, TERM, extra environment, colour depth
    ("xterm-256color truecolor", "xterm-256color", {"COLORTERM": "truecolor"}, TRUECOLOUR),
    ("xterm-256color", "xterm-256color", {}, XTERM256),
    ("xterm", "xterm", {}, ANSI8),
    ("screen-256color", "screen-256color", {}, XTERM256),
    ("tmux-256color", "tmux-256color", {}, XTERM256),
    ("linux", "linux", {}, ANSI8),
    ("vt100", "vt100", {}, MONO),
    # A newer emulator's own name, without a description on this machine
    # and without a hint of its colours: driven as xterm-256color.
    ("unknown TERM", "vantor-unknown", {}, XTERM256),
]
LOCALES = ["C.UTF-8", "C"]

# -- the PC side ------------------------------------------------------------

# VGA palette: RGB, nearest xterm-256 entry, ANSI number (bright half: +8).
PALETTE = [
    ((0x00, 0x00, 0x00), 16, 0), ((0x00, 0x00, 0xAA), 19, 4), ((0x00, 0xAA, 0x00), 34, 2),
    ((0x00, 0xAA, 0xAA), 37, 6), ((0xAA, 0x00, 0x00), 124, 1), ((0xAA, 0x00, 0xAA), 127, 5),
    ((0xAA, 0x55, 0x00), 130, 3), ((0xAA, 0xAA, 0xAA), 248, 7), ((0x55, 0x55, 0x55), 240, 0),
    ((0x55, 0x55, 0xFF), 63, 4), ((0x55, 0xFF, 0x55), 83, 2), ((0x55, 0xFF, 0xFF), 87, 6),
    ((0xFF, 0x55, 0x55), 203, 1), ((0xFF, 0x55, 0xFF), 207, 5), ((0xFF, 0xFF, 0x55), 227, 3),
    ((0xFF, 0xFF, 0xFF), 231, 7),
]

# The roles are the sample target's colours (which are also the built-in
# ones), read from the sample itself: the colour-adapter set, and the
# monochrome set a terminal without colour gets.
ROLES = {}


def load_roles(sample_maker):
    with tempfile.TemporaryDirectory() as scratch:
        target = os.path.join(scratch, "ZUMO.EXE")
        subprocess.run([sample_maker, target], check=True, capture_output=True)
        with open(target, "rb") as f:
            data = f.read()
    at = data.index(b"COLORS=") + len(b"COLORS=")
    ROLES["colour"] = list(data[at:at + 12])
    ROLES["mono"] = list(data[at + 12:at + 24])

UTF8_GLYPHS = {179: "\u2502", 191: "\u2510", 192: "\u2514", 196: "\u2500", 217: "\u2518",
               218: "\u250c", 221: "\u258c", 222: "\u2590"}

PROMPT = h.FILE_NAME_PROMPT
FIELD_COLUMN = len(PROMPT) + 1
TITLE = " VANTOR 1.7 - Install Brisko version 3.1H program defaults..."
MENU_HELP = " Use cursor keys to select, then <Enter> to change.  <ESC> to exit."
COLOUR_HELP = " Use cursor keys to select, then <Enter> to change.  <ESC> to continue."
MASK_PROMPT = " Enter new file mask: "
QUESTION = "Do you want to write new defaults to Brisko?  Y/[N]"
MENU_LINES = [
    " Default Sort Choice...  = by Name",
    " Default File Mask.....  = *.*",
    " ARChive utility.......  = Marl PKARC/PKXARC",
    " Check Snow on CGA.....  = No",
    " Direct Screen Writes..  = Yes",
    " Confirm Exit..........  = Yes",
    " Colors",
    " Exit",
]
SUMMARY_LINES = {
    4: "New defaults...",
    6: "File mask........... *.*",
    7: "SortChoice.......... by Name",
    8: "ARC Utilities....... PKARC",
    9: "Check Snow.......... No",
    10: "Direct Video........ Yes",
    11: "Confirm Quit........ Yes",
}


class Case:
    def __init__(self, name, term, env, depth, lang):
        self.name = f"{name}, {lang}"
        self.term, self.env, self.depth, self.lang = term, env, depth, lang
        self.utf8 = lang != "C"
        self.mono = depth == MONO
        self.roles = ROLES["mono" if self.mono else "colour"]
        self.checked = []  # what was proven, for the closing note

    def role(self, n):
        return self.roles[n - 1]

    def glyph(self, pc):
        if self.utf8:
            return UTF8_GLYPHS[pc]
        return "\u2502" if pc in (221, 222) else UTF8_GLYPHS[pc]  # half blocks: a line

    def look(self, attribute):
        """How a cell of this attribute must look: (fg, bg, bold, underline,
        blink, reverse), or None where the monochrome adapter shows nothing."""
        fg, bg, blink = attribute & 0x0F, (attribute >> 4) & 0x07, bool(attribute & 0x80)
        if self.depth == MONO:
            colours = attribute & 0x77
            if colours == 0:
                return None
            return (None, None, bool(attribute & 0x08), colours == 0x01, blink, colours == 0x70)
        if self.depth == TRUECOLOUR:
            return (("rgb", *PALETTE[fg][0]), ("rgb", *PALETTE[bg][0]), False, False, blink, False)
        if self.depth == XTERM256:
            return (("256", PALETTE[fg][1]), ("256", PALETTE[bg][1]), False, False, blink, False)
        return (("ansi", PALETTE[fg][2]), ("ansi", PALETTE[bg][2]), fg >= 8, False, blink, False)


def cell_fits(case, cell, attribute):
    want = case.look(attribute)
    if want is None:  # invisible: a blank, however it is coloured
        return cell.char == " "
    fg, bg, bold, underline, blink, reverse = want
    if cell.past_end:  # an erased blank: its background is not captured
        return not underline and not reverse
    if cell.char == " ":  # a blank shows its background, underline and reverse only
        return (cell.bg, cell.underline, cell.reverse) == (bg, underline, reverse)
    return (cell.fg, cell.bg, cell.bold, cell.underline, cell.blink, cell.reverse) == want


# -- one session ------------------------------------------------------------

class Run:
    def __init__(self, case, session, arguments):
        self.case, self.s, self.arguments = case, session, arguments
        self.screen = None

    def capture(self):
        self.screen, raw = capture_cells(self.s)
        h.check(self.case.utf8 or all(ord(c) < 128 for c in raw),
                f"non-ASCII sent without a UTF-8 locale:\n{raw!r}")
        return self.screen

    def wait(self, condition, what, timeout=h.WAIT):
        h.wait_until(lambda: condition(self.capture()), timeout, what,
                     lambda: screen_text(self.screen or self.capture()))
        return self.screen

    def wait_rows(self, rows, what):
        """Waits until each row n starts with rows[n] (first column 1)."""
        return self.wait(lambda sc: all(text_of(sc, r).startswith(t) for r, t in rows.items()),
                         what)

    def cursor_shown(self):
        return self.s.tmux("display-message", "-p", "-t", "e2e", "#{cursor_flag}").strip() == "1"

    def cursor(self):
        out = self.s.tmux("display-message", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y}")
        x, y = out.split()
        return int(x) + 1, int(y) + 1

    def colours(self, cells, where):
        """cells: (column, row, attribute); each must come to show that attribute."""
        def wrong(sc):
            return [(c, r, a) for c, r, a in cells if not cell_fits(self.case, sc[r][c], a)]
        try:
            self.wait(lambda sc: not wrong(sc), f"{where}: colours")
        except h.Failure:
            raise h.Failure(f"{where}: " + "; ".join(
                f"cell ({c},{r}) {self.screen[r][c]!r} does not show attribute {a:#04x} as "
                f"{self.case.look(a)!r}" for c, r, a in wrong(self.screen))) from None

    def send_own(self, capability, fallback):
        """Sends the key string this TERM's description gives for a key, or
        the tmux key name where the description has none."""
        result = subprocess.run(["tput", "-T", self.case.term, capability], capture_output=True)
        if result.returncode != 0 or not result.stdout:
            self.s.send(fallback)
            return
        self.s.tmux("send-keys", "-t", "e2e", "-H", *(f"{b:02x}" for b in result.stdout))

    def send_bytes(self, data):
        self.s.tmux("send-keys", "-t", "e2e", "-H", *(f"{b:02x}" for b in data))

    # -- the screens --------------------------------------------------------

    def file_name_prompt(self):
        self.wait_rows({1: "Zumo.exe   not found...", 2: PROMPT + "_" * 12}, "the prompt")
        self.colours([(1, 2, self.case.role(1)), (FIELD_COLUMN, 2, self.case.role(1))], "prompt")

        def field(text, position, send):
            send()
            want = PROMPT + text + "_" * (12 - len(text))

            def shown(sc):
                return text_of(sc, 2).rstrip() == want and self.cursor() == (FIELD_COLUMN + position, 2)
            self.wait(shown, f"field {text!r} with the cursor at {position}")

        name = lambda k: lambda: self.s.send(k)  # noqa: E731
        typed = lambda t: lambda: self.s.type(t)  # noqa: E731
        own = lambda cap, k: lambda: self.send_own(cap, k)  # noqa: E731
        raw = lambda b: lambda: self.send_bytes(b)  # noqa: E731
        for keys in ("names", "own"):
            key = (lambda cap, k: name(k)) if keys == "names" else own
            field("XRISKO", 6, typed("XRISKO"))
            field("XRISKO", 0, key("khome", "Home"))
            field("RISKO", 0, key("kdch1", "DC"))
            field("BRISKO", 1, typed("B"))
            field("BRISKO", 6, key("kend", "End"))
            field("BRISKOQ", 7, typed("Q"))
            field("BRISKO", 6, key("kbs", "BSpace"))
            field("BRISKO", 5, key("kcub1", "Left"))
            field("BRISKO", 4, key("kcub1", "Left"))
            field("BRISZKO", 5, typed("Z"))
            field("BRISZKO", 4, key("kcub1", "Left"))
            field("BRISKO", 4, key("kdch1", "DC"))
            field("BRISKO", 5, key("kcuf1", "Right"))
            field("BRISKYO", 6, typed("Y"))
            for ignored in (("kcuu1", "Up"), ("kcud1", "Down"), ("kf1", "F1"), ("kf10", "F10")):
                key(*ignored)()
            field("BRISKO", 5, key("kbs", "BSpace"))  # the ignored keys left no trace
            field("", 0, key("kf4", "F4"))
        # Forms other terminals send, whatever TERM says.
        field("AB", 2, typed("AB"))
        field("AB", 0, raw(b"\x1b[H"))       # xterm Home
        field("AB", 2, raw(b"\x1b[8~"))      # rxvt End
        field("AB", 1, raw(b"\x1b[1;5D"))    # Ctrl-Left acts as Left
        field("AB", 2, raw(b"\x1bOC"))       # SS3 Right
        # Shift-F1, Ctrl-F10, SS3 Up, Alt-Down, the console's F2 and Shift-Tab
        # do nothing here; DEL behind them is Backspace.
        field("A", 1, raw(b"\x1b[1;2P\x1b[21;5~\x1bOA\x1b[1;3B\x1b[[B\x1b[Z\x7f"))
        field("", 0, raw(b"\x1b[[D"))        # the Linux console's F4
        field("AB", 2, typed("AB"))
        field("", 0, raw(b"\x1b[14~"))       # VT220 F4
        field("AB", 2, typed("AB"))
        field("", 0, raw(b"\x1b[1;2S"))      # Shift-F4 acts as F4
        field("brisko", 6, typed("brisko"))
        self.case.checked.append("prompt: text, colour, cursor; line-editor keys by name, "
                                 "by this TERM's own strings and in foreign forms")
        self.s.send("Enter")

    def menu_screen(self, bar, colour_list=False):
        rows = {2: " " * 4 + TITLE}
        for i, line in enumerate(MENU_LINES, start=1):
            rows[i + 3] = " " * 4 + line
        if not colour_list:
            rows[13] = " " * 4 + MENU_HELP
            rows.update({r: "" for r in range(14, 26)})

        def shown(sc):
            if not all(text_of(sc, r).rstrip() == t.rstrip() for r, t in rows.items()):
                return False
            return all(cell_fits(self.case, sc[i + 3][6],
                                 self.case.role(11 if i == bar and not colour_list else 5))
                       for i in range(1, 9))
        what = f"the menu with the bar on item {bar}" + (" and the colour list" if colour_list else "")
        self.wait(shown, what)
        cells = [(6, 2, self.case.role(4))]
        if bar < 7:  # the value of the bar's item in role 1, another item's in role 5
            other = 5 if bar != 2 else 4
            cells += [(5, bar + 3, self.case.role(11)), (30, bar + 3, self.case.role(1)),
                      (30, other, self.case.role(5))]
        self.colours(cells, what)
        if self.case.term != "vt100":  # the one without a way to hide the cursor
            self.wait(lambda sc: not self.cursor_shown(), f"{what}: the cursor hidden")
        if not colour_list:
            self.colours([(6, 13, self.case.role(1))], what)

    def defaults_menu(self):
        self.menu_screen(1)
        moves = [("Down", 2), ("kcuu1", 1), ("Up", 8), ("kcud1", 1), ("Down", 2)]
        for key, bar in moves:
            if key.startswith("k"):
                self.send_own(key, {"kcuu1": "Up", "kcud1": "Down"}[key])
            else:
                self.s.send(key)
            self.menu_screen(bar)
        self.case.checked.append("menu: text, bar and label colours, Up/Down by name and "
                                 "own strings, wrap")

        # The file mask: keys without a meaning there, then Ctrl-Space brings
        # back the (empty) entry text and ends the edit, giving "*.*".
        self.s.send("Enter")
        self.wait_rows({13: "    " + MASK_PROMPT + "_" * 13}, "the file mask field")
        self.s.type("AB")
        self.s.send("F1", "F10", "Up", "Down")
        self.s.type("C")
        self.wait_rows({13: "    " + MASK_PROMPT + "ABC" + "_" * 10}, "the mask typed")
        # A 0 with no scan code after it, even with Down typed at once behind it.
        self.s.send("C-Space", "Down")
        self.menu_screen(3)
        self.case.checked.append("file mask: F1 F10 Up Down ignored, C-Space restores and ends "
                                 "even with a key right behind it")

        self.s.send("Up", "Up", "Up", "Up")
        self.menu_screen(7)
        self.s.send("Enter")
        self.colour_menu(1)
        self.s.send("Up")
        self.colour_menu(11)
        self.s.send("Down")
        self.colour_menu(1)
        self.s.send("Enter")

    def colour_menu(self, item):
        labels = ["Path Name - Program Action Prompts", "Restore colors to original Brisko defaults"]
        rows = {13: "     " + labels[0], 23: "     " + labels[1], 25: "    " + COLOUR_HELP}

        def shown(sc):
            return (all(text_of(sc, r).startswith(t) for r, t in rows.items())
                    and "Color Selections" not in text_of(sc, 1)
                    and cell_fits(self.case, sc[item + 12][6], self.case.role(11)))
        self.wait(shown, f"the colour menu on item {item}")
        other = 23 if item == 1 else 13
        self.colours([(6, other, self.case.role(5)), (6, 25, self.case.role(1))],
                     f"colour menu on item {item}")
        self.menu_screen(7, colour_list=True)

    def sample_cells(self, setting_line):
        r = self.case.role
        row9 = r(8) ^ 0x80 if r(8) == r(11) else r(8)
        cells = [(36, 3, r(5)), (50, 3, r(1)), (67, 3, r(5)), (75, 4, r(9)), (53, 4, r(9)),
                 (38, 5, r(6)), (38, 8, r(10)), (38, 9, row9), (38, 11, r(11)),
                 (38, 16, r(9)), (42, 17, r(5)), (37, 18, r(12)), (38, 18, r(9)), (47, 18, r(3))]
        if setting_line:
            cells.append((30, 25, r(4)))
        return cells

    def sample_rows(self):
        """The sample display's rows: {row: (first column, text)}."""
        g = self.case.glyph
        line = lambda text: g(221) + text + g(221)  # noqa: E731
        return {
            3: (36, line(" " * 13 + "VOLUME NAME" + " " * 6 + "by name ")),
            4: (36, " " * 17 + "C:\\DOS" + " " * 16 + g(222)),
            5: (36, line(" <PARENT>     <DIR>   111287  8:17    ")),
            8: (36, line(" TAGGED   FIL   13456 111487 10:17a   ")),
            9: (36, line(" CURR+TAG FIL   13456 111487 10:17a   ")),
            11: (36, line(" CURRENT  FIL  345678 111487 16:17aRH ")),
            15: (36, line(" FILENAME EXT   56789 111487 10:17    ")),
            16: (36, "  dir: 1553K  mrk:    0K   left:  978K " + g(222)),
            17: (42, "Copy current or tagged files from"),
            18: (36, " UnTagAll  Copy  Move  Delete  TagAll  "),
        }

    def sample_shown(self, sc, rows=None):
        rows = rows or self.sample_rows()
        return all(text_of(sc, r, c, c + len(t) - 1) == t for r, (c, t) in rows.items())

    def box_rows(self, b, f):
        """The rows of the box around cell (b, f): {row: (first column, text)}."""
        g = self.case.glyph
        left = 3 * b + 3
        middle = "   " if self.case.look(b * 16 + f) is None else " x "  # invisible in mono
        return {f + 2: (left, g(218) + g(196) * 3 + g(191)),
                f + 3: (left, g(179) + middle + g(179)),
                f + 4: (left, g(192) + g(196) * 3 + g(217))}

    def picker_at(self, b, f, what):
        # Row 3 shows the candidate, which may be invisible in monochrome.
        rows = {r: ct for r, ct in self.sample_rows().items() if r != 3}
        box = self.box_rows(b, f)

        def shown(sc):
            return (text_of(sc, 1).startswith("       Color Selections")
                    and self.sample_shown(sc, rows)
                    and all(text_of(sc, r, c, c + 4) == t for r, (c, t) in box.items())
                    and cell_fits(self.case, sc[3][50], b * 16 + f))
        self.wait(shown, f"the picker with the box on ({b},{f}): {what}")
        # The box's own colours: bright white on the grid column under it.
        left, top = 3 * b + 3, f + 2
        top_attribute = 15 if f == 0 else b * 16 + 15
        right_attribute = 15 if b == 7 else (b + 1) * 16 + 15
        self.colours([(left + 1, top, top_attribute), (left + 4, top + 1, right_attribute)],
                     f"box on ({b},{f})")

    def picker(self):
        entry = self.case.role(1)
        b, f = entry >> 4, entry & 0x0F
        self.picker_at(b, f, "on entry")
        texts = {1: " " * 7 + "Color Selections" + " " * 21 + "Sample Brisko Display",
                 21: " " * 24 + "Use cursor keys to select color,",
                 22: " " * 17 + "then <Enter> to accept it, or <ESC> to abort.,",
                 25: " " * 18 + "Setting Path Name - Program Action Prompts"}
        self.wait(lambda sc: self.sample_shown(sc) and all(
            text_of(sc, r).rstrip() == t for r, t in texts.items()), "the picker's texts")
        grid = [(3 * gb + 5, gf + 3, gb * 16 + gf)
                for gb, gf in ((1, 14), (7, 0), (0, 1), (4, 15), (0, 8), (6, 9), (2, 7), (5, 12))]
        self.colours(grid + self.sample_cells(True) + [(8, 1, self.case.role(7))], "picker")
        self.case.checked.append("picker: titles, help, setting line, grid and box colours and "
                                 "glyphs, sample display text and colours, live preview")

        moves = [("Right", 1, 0), ("Left", -1, 0), ("Left", -1, 0), ("S-Right", 1, 0),
                 ("kcuf1", 1, 0), ("kcub1", -1, 0), ("Up", 0, -1), ("Down", 0, 1),
                 ("Down", 0, 1), ("C-Down", 0, 1), ("kcuu1", 0, -1), ("kcud1", 0, 1)]
        for key, db, df in moves:
            if key.startswith("k"):
                self.send_own(key, {"kcuf1": "Right", "kcub1": "Left", "kcuu1": "Up",
                                    "kcud1": "Down"}[key])
            else:
                self.s.send(key)
            b, f = (b + db) % 8, (f + df) % 16
            self.picker_at(b, f, f"after {key}")
        self.case.checked.append("picker keys: arrows by name, modified and own strings, wrap")

        # Resized: larger, then too small (the notice), then 80x25 again.
        before = looks_of(self.screen)
        self.s.resize(100, 30)
        self.picker_at(b, f, "after growing the window")
        self.s.resize(79, 25)
        notice = "VANTOR needs a terminal of at least 80x25; this one is 79x25. Please enlarge it."
        self.wait(lambda sc: notice in " ".join(screen_text(sc).split()), "the size notice")
        self.s.resize(h.WIDTH, h.HEIGHT)
        self.picker_at(b, f, "back at 80x25")
        self.wait(lambda sc: not differences(before, looks_of(sc)),
                  "the picker as it was before the resize, cell for cell")
        self.case.checked.append("resize: repainted larger, notice below 80x25, picker back "
                                 "cell for cell")

        self.s.send("Escape")  # aborts: the entry colour again
        self.colour_menu(1)
        self.colours([(6, 25, entry)], "colour menu after Esc in the picker")
        # Esc and a key in one burst: one Esc (leaving the colour menu) and the key.
        self.s.send("Escape", "Down")
        self.menu_screen(8)
        self.case.checked.append("Esc: aborts the picker, leaves the colour menu, never lost "
                                 "or doubled when a key follows at once")
        self.s.send("Enter")

    def summary(self):
        rows = dict(SUMMARY_LINES)
        rows[1] = QUESTION
        self.wait_rows(rows, "the summary")
        self.wait(self.sample_shown, "the summary's sample display")
        r = self.case.role
        self.colours(self.sample_cells(False) + [(1, 1, r(1)), (1, 4, r(3)), (1, 6, r(1)),
                                                 (22, 6, r(3))], "summary")
        self.case.checked.append("summary: text, sample display, colours")

    def end(self, target, original):
        if self.case.utf8:
            self.s.type("n")
            code, want = self.s.exit_code(), 0
            self.wait(lambda sc: screen_text(sc).strip() == "", "the cleared screen after N")
        else:
            self.s.send("C-c")
            code, want = self.s.exit_code(), 255
            self.wait_rows({1: QUESTION + "^C", 6: SUMMARY_LINES[6]}, "^C on the summary")
        h.check(code == want, f"exit code {code}, expected {want}")
        h.check(self.cursor_shown(), "the cursor is still hidden after the end")
        # What the shell writes next: at the cursor, in plain attributes, in
        # the normal character set (not the line-drawing one).
        column, row = self.cursor()
        h.check(column == 1, f"the cursor is at column {column} after the end")
        with open(self.s.tmux("display-message", "-p", "-t", "e2e", "#{pane_tty}").strip(), "w") as tty:
            tty.write("$ lqx")
        self.wait(lambda sc: text_of(sc, row, 1, 5) == "$ lqx", "text written after the end")
        cells = self.screen[row][1:6]
        h.check(all(c.key()[1:] == (None, None, False, False, False, False) for c in cells if c.char != " "),
                f"the shell's text is not in plain attributes: {cells!r}")
        before, after = self.s.terminal_modes()
        h.check(before and before == after, f"stty -g changed: {before} -> {after}")
        with open(target, "rb") as f:
            h.check(f.read() == original, "the target changed")
        self.case.checked.append(("N: exit 0, screen cleared" if self.case.utf8 else
                                  "C-c: ^C, exit 255, summary left standing")
                                 + "; cursor shown, plain attributes and character set for "
                                 "the shell; stty -g unchanged; target untouched")


def run_case(case, arguments):
    with h.Session("matrix") as s:
        work = s.path("work")
        os.makedirs(work)
        target = os.path.join(work, "BRISKO.EXE")  # not the default name: the prompt asks
        subprocess.run([arguments.sample_maker, target], check=True, capture_output=True)
        with open(target, "rb") as f:
            original = f.read()
        s.run_vantor(arguments.vantor, term=case.term, lang=case.lang, extra_env=case.env,
                     directory=work)
        run = Run(case, s, arguments)
        try:
            run.file_name_prompt()
            run.defaults_menu()
            run.picker()
            run.summary()
            run.end(target, original)
        except h.Failure as failure:
            raise h.Failure(f"[{case.name}] {failure}") from None
    return case


def test(arguments):
    h.check(arguments.sample_maker, "needs --sample-maker to build a target")
    h.check(shutil.which("tput"), "needs tput to read the terminals' key strings")
    load_roles(arguments.sample_maker)
    cases = [Case(*terminal, lang) for terminal in TERMINALS for lang in LOCALES]
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=7) as pool:
        futures = [pool.submit(run_case, case, arguments) for case in cases]
        for future in futures:
            try:
                future.result()
            except h.Failure as failure:
                failures.append(str(failure))
    if failures:
        raise h.Failure("\n\n".join(failures))
    for case in cases:
        print(f"{case.name} ({case.depth}):")
        for line in case.checked:
            print(f"  - {line}")


if __name__ == "__main__":
    h.main(test)
