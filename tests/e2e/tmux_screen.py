"""The cells of a tmux pane as the program left them: `capture-pane -e -N`
read back into characters and looks (colours as tmux stores them, bold,
underline, blink, reverse), with the VT100 line-drawing set, which tmux marks
with shift-out and shift-in, decoded into the box characters it shows.

tmux keeps the background of cells erased at the end of a line (clear to the
end of the line or screen, erase characters) and shows it, but its capture
stops before them: cells past the end of a captured line are blanks whose
background the capture does not tell, and they match any blank."""

import re

import tmux_harness as h

# The VT100 line-drawing set as tmux shows it, and what each character is.
LINE_DRAWING = {"j": "\u2518", "k": "\u2510", "l": "\u250c", "m": "\u2514", "n": "\u253c",
                "q": "\u2500", "t": "\u251c", "u": "\u2524", "v": "\u2534", "w": "\u252c",
                "x": "\u2502", "a": "\u2592", "0": "\u2588", "`": "\u25c6"}


# The look of a cell past the end of its captured line.
PAST_END = (" ", "past the end of the captured line")


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "underline", "blink", "reverse", "past_end")

    def __init__(self, char=" ", state=None, past_end=False):
        self.char = char
        s = state or {}
        self.fg, self.bg = s.get("fg"), s.get("bg")
        self.bold, self.underline = s.get("bold", False), s.get("underline", False)
        self.blink, self.reverse = s.get("blink", False), s.get("reverse", False)
        self.past_end = past_end

    def key(self):
        """What shows: a blank only has its background, underline and reverse."""
        if self.past_end:
            return PAST_END
        if self.char == " ":
            return (self.char, self.bg, self.underline, self.reverse)
        return (self.char, self.fg, self.bg, self.bold, self.underline, self.blink, self.reverse)

    def __repr__(self):
        return repr(self.key())


def apply_sgr(state, text):
    numbers = [int(p) if p else 0 for p in text.split(";")] if text else [0]
    i = 0
    while i < len(numbers):
        n = numbers[i]
        if n == 0:
            state.clear()
        elif n in (1, 4, 5, 7):
            state[{1: "bold", 4: "underline", 5: "blink", 7: "reverse"}[n]] = True
        elif n in (22, 24, 25, 27):
            state[{22: "bold", 24: "underline", 25: "blink", 27: "reverse"}[n]] = False
        elif 30 <= n <= 37 or 40 <= n <= 47:
            state["fg" if n < 40 else "bg"] = ("ansi", n % 10)
        elif 90 <= n <= 97 or 100 <= n <= 107:
            state["fg" if n < 100 else "bg"] = ("ansi", n % 10 + 8)
        elif n in (39, 49):
            state.pop("fg" if n == 39 else "bg", None)
        elif n in (38, 48) and i + 1 < len(numbers):
            where = "fg" if n == 38 else "bg"
            if numbers[i + 1] == 5 and i + 2 < len(numbers):
                state[where] = ("256", numbers[i + 2])
                i += 2
            elif numbers[i + 1] == 2 and i + 4 < len(numbers):
                state[where] = ("rgb", *numbers[i + 2:i + 5])
                i += 4
        i += 1


# An SGR sequence, any other escape and the character it takes (if any), or
# shift-out and shift-in; what lies between them is text.
CONTROLS = re.compile(r"(\x1b\[[0-9;]*m|\x1b.?|[\x0e\x0f])", re.S)


def looks_of_state(state):
    return (state.get("fg"), state.get("bg"), state.get("bold", False), state.get("underline", False),
            state.get("blink", False), state.get("reverse", False))


def make_cell(char, look):
    cell = Cell.__new__(Cell)
    cell.char = char
    cell.fg, cell.bg, cell.bold, cell.underline, cell.blink, cell.reverse = look
    cell.past_end = False
    return cell


# Cells are only read once made: each character in each look is made once
# and shared, which makes a screen's parse several times faster (the
# terminal tests parse thousands of screens).
SHARED_CELLS = {}


PAST_END_CELL = Cell(past_end=True)


def parse_screen(captured):
    """tmux's capture with escapes as rows of cells, 1-based: screen[row][column]."""
    state, shifted = {}, False
    look = looks_of_state(state)
    rows = []
    for line in captured.split("\n"):
        cells = [None]
        for i, piece in enumerate(CONTROLS.split(line)):
            if i % 2:  # a control
                if piece.startswith("\x1b["):
                    apply_sgr(state, piece[2:-1])
                    look = looks_of_state(state)
                elif piece in ("\x0e", "\x0f"):
                    shifted = piece == "\x0e"
                continue
            for char in piece:
                if shifted:
                    char = LINE_DRAWING.get(char, char)
                cell = SHARED_CELLS.get((char, look))
                if cell is None:
                    cell = SHARED_CELLS[(char, look)] = make_cell(char, look)
                cells.append(cell)
        rows.append(cells)
    screen = [None]
    for r in range(h.HEIGHT):
        cells = rows[r] if r < len(rows) else [None]
        screen.append(cells + [PAST_END_CELL] * (h.WIDTH + 1 - len(cells)))
    return screen


def text_of(screen, row, first=1, last=h.WIDTH):
    return "".join(screen[row][c].char for c in range(first, last + 1))


def screen_text(screen):
    return "\n".join(text_of(screen, r).rstrip() for r in range(1, h.HEIGHT + 1))


def capture_cells(session):
    """The pane's cells and the raw capture; -N keeps the blanks at the ends
    of lines, which carry a background."""
    raw = session.tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e")
    return parse_screen(raw), raw


def looks_of(screen):
    return [[cell.key() for cell in row[1:]] for row in screen[1:]]


def same_look(a, b):
    if PAST_END in (a, b):
        return a[0] == b[0] == " "
    return a == b


def differences(before, after):
    """Cells (column, row) whose looks differ between two looks_of results."""
    return [(c + 1, r + 1) for r in range(len(before)) for c in range(len(before[r]))
            if not same_look(before[r][c], after[r][c])]
