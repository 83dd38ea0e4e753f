"""The host a run gets when its keys come from a terminal:
- standard output a pipe (`vantor | tee log`): the menu is still drawn on
  the terminal and its keys work (read raw: an arrow acts at once), Esc ends
  with 0 and the terminal as found, and the pipe gets the final screen as
  text and nothing else (blank after Esc, the prompt's text after an empty
  answer);
- TERM=dumb, which cannot show the screen: refused at once, with a message
  on standard error naming TERM and what to set, exit status 78, the
  terminal's modes and the target untouched.
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

TITLE = "VANTOR 1.7 - Install Brisko version 3.1H program defaults..."
PROMPT = h.FILE_NAME_PROMPT + "_" * 12
BAR = "48;5;124"  # the bar's red background
STAMP = 1_300_000_000_123_456_789


def piped_output(arguments):
    """The menu on a terminal whose run has a pipe for standard output; the
    program clears the screen on its way out, so the pipe stays empty."""
    with h.Session("piped") as s:
        work, target = s.write_sample(arguments.sample_maker, mtime_ns=STAMP)
        s.run_vantor(arguments.vantor, directory=work, pipe_output="out.txt")
        s.wait_for_text(TITLE)
        s.send("Down")  # keys are read raw: an arrow moves the bar at once
        h.wait_until(lambda: BAR in s.capture(escapes=True).split("\n")[4], h.WAIT,
                     "the bar on the file mask", lambda: s.capture(escapes=True))
        s.send("Escape")
        s.expect_end(0, "the run piped into a file")
        with open(s.path("out.txt"), encoding="utf-8") as f:
            piped = f.read()
        h.check(piped == "", f"the pipe got more than the blank final screen: {piped!r}")
        h.check(os.stat(target).st_mtime_ns == STAMP, "the target's stamp changed")


def final_screen_piped(arguments):
    """A run that ends with text on the screen (an empty answer at the
    file-name prompt): the pipe gets that screen as text, row for row."""
    with h.Session("piped-text") as s:
        s.run_vantor(arguments.vantor, pipe_output="out.txt")
        s.wait_for_text(PROMPT)
        s.type("abc")
        s.finish_at_prompt("abc", "the run piped into a file")
        rows = [line.rstrip() for line in s.capture().split("\n")]
        while rows and not rows[-1]:
            rows.pop()
        shown = "\n".join(rows) + "\n"
        h.check(shown.startswith("ABC.EXE not found...\nEnter BRISKO version 3.x filename:"),
                f"not the prompt's screen: {s.capture()!r}")
        with open(s.path("out.txt"), encoding="utf-8") as f:
            piped = f.read()
        h.check(piped == shown, f"the pipe has {piped!r}, the terminal shows {shown!r}")


def dumb_terminal(arguments):
    with h.Session("dumb") as s:
        work, target = s.write_sample(arguments.sample_maker, mtime_ns=STAMP)
        with open(target, "rb") as f:
            original = f.read()
        s.run_vantor(arguments.vantor, directory=work, term="dumb")
        s.expect_end(78, "TERM=dumb")  # no key is sent: a run that waited would time out
        text = " ".join(s.capture().split())
        h.check("vantor: TERM=dumb cannot show the 80x25 screen: it has no cursor addressing." in text
                and "TERM=xterm-256color" in text and "batch mode" in text,
                f"no refusal naming TERM on the terminal: {s.capture()!r}")
        with open(target, "rb") as f:
            h.check(f.read() == original, "the target changed")
        h.check(os.stat(target).st_mtime_ns == STAMP, "the target's stamp changed")


def test(arguments):
    h.check(arguments.sample_maker, "needs --sample-maker to build a target")
    piped_output(arguments)
    final_screen_piped(arguments)
    dumb_terminal(arguments)


if __name__ == "__main__":
    h.main(test)
