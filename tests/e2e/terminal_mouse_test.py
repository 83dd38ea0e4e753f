"""The mouse and the keypad in a real run in tmux, which forwards SGR mouse
reports: while the screen is taken the pane has the keypad in transmit mode
and button reporting in SGR form on; a click moves the bar, a second click
acts as Enter, the wheel is Down; a click at the write question is no
answer. When the run ends (normally or by Ctrl-C) both modes are off again
and every cell is in the terminal's own colours, the text left standing.
With --no-mouse no report is switched on.
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402
from tmux_screen import capture_cells  # noqa: E402

MENU = "Install Brisko version 3.1H program defaults..."


def pane_flags(s):
    names = ("keypad_flag", "keypad_cursor_flag", "mouse_standard_flag", "mouse_sgr_flag",
             "mouse_button_flag", "mouse_all_flag")
    text = s.tmux("display-message", "-p", "-t", "e2e", " ".join("#{%s}" % n for n in names))
    return dict(zip(names, (word == "1" for word in text.split())))


def press(s, column, row):
    s.type(f"\x1b[<0;{column};{row}M\x1b[<0;{column};{row}m")


def coloured_cells(s):
    """Cells whose foreground or background is not the terminal's own."""
    screen = capture_cells(s)[0]
    return [(c, r) for r in range(1, h.HEIGHT + 1) for c in range(1, h.WIDTH + 1)
            if screen[r][c].fg is not None or screen[r][c].bg is not None or screen[r][c].reverse]


def check_given_back(s, what):
    flags = pane_flags(s)
    h.check(not any(flags.values()), f"{what}: modes left on: {flags}")
    cells = coloured_cells(s)
    h.check(not cells, f"{what}: {len(cells)} cells left in the PC's colours, first {cells[:3]}")


def test(arguments):
    with h.Session("mouse") as s:
        s.write_sample(arguments.sample_maker)
        s.run_vantor(arguments.vantor)
        s.wait_for_text(MENU)
        flags = pane_flags(s)
        h.check(flags["keypad_flag"] and flags["keypad_cursor_flag"], f"keypad not in transmit mode: {flags}")
        h.check(flags["mouse_standard_flag"] and flags["mouse_sgr_flag"], f"mouse not reported: {flags}")
        h.check(not flags["mouse_button_flag"] and not flags["mouse_all_flag"], f"motion reported too: {flags}")

        press(s, 10, 6)  # ARChive utility
        press(s, 40, 6)  # again, on its value: Enter
        s.wait_for_text("= Marl PKPAK/PKUNPAK")
        s.type("\x1b[<65;1;1M")  # the wheel: down to "Check Snow on CGA"
        s.send("Enter")
        h.wait_until(lambda: "Check Snow on CGA.....  = Yes" in s.capture(), h.WAIT, "snow toggled",
                     s.capture)
        s.send("Escape")
        s.wait_for_text("Do you want to write new defaults to Brisko?")
        press(s, 60, 20)  # no answer
        s.type("n")
        code = s.exit_code()
        h.check(code == 0, f"exit code {code}")
        check_given_back(s, "normal end")

    with h.Session("mouse-break") as s:
        s.write_sample(arguments.sample_maker)
        s.run_vantor(arguments.vantor)
        s.wait_for_text(MENU)
        s.send("C-c")
        code = s.exit_code()
        h.check(code == 255, f"Ctrl-C ended with {code}")
        # The menu's cursor stands at the bottom right: "^C" and its line end
        # scroll the screen up by two rows, as on the PC.
        h.check("Default Sort Choice" in s.row(2) and s.row(23).endswith("^") and
                s.row(24).startswith("C"), f"screen gone: {s.capture()!r}")
        check_given_back(s, "Ctrl-C")

    with h.Session("no-mouse") as s:
        s.write_sample(arguments.sample_maker)
        s.run_vantor(arguments.vantor, args=["--no-mouse"])
        s.wait_for_text(MENU)
        flags = pane_flags(s)
        h.check(flags["keypad_flag"] and not flags["mouse_standard_flag"] and not flags["mouse_sgr_flag"],
                f"--no-mouse: {flags}")
        s.send("Escape")
        h.check(s.exit_code() == 0, "--no-mouse run did not end with 0")


if __name__ == "__main__":
    h.main(test)
