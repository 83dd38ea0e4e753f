"""The run as a citizen of the terminal, in the colour picker on the sample
target, where a frame is largest:
- stopped from outside (SIGSTOP), its screen garbled and its terminal put back
  into cooked mode meanwhile, then continued: the picker comes back cell for
  cell and keys work at once;
- suspended by SIGTSTP from outside under a shell with job control: the
  shell gets the terminal as it was found, and `fg` brings the picker back
  cell for cell;
- ended by SIGTERM, SIGHUP or SIGINT after a change in the menu: 128 + the
  signal, the terminal's modes as found, the screen left standing, and the
  target untouched to the byte and the nanosecond;
- Ctrl-C while the window is too small: the run ends at once (255), the
  keys typed before it never act, and the last screen's text is left.
"""

import os
import shlex
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402
from tmux_screen import capture_cells, differences, looks_of, screen_text  # noqa: E402

STAMP = 1_400_000_000_555_444_333


def make_target(session, arguments):
    work = session.path("work")
    os.makedirs(work, exist_ok=True)
    target = os.path.join(work, "ZUMO.EXE")
    subprocess.run([arguments.sample_maker, target], check=True, capture_output=True)
    os.utime(target, ns=(STAMP, STAMP))
    with open(target, "rb") as f:
        return target, f.read()


def open_picker(s):
    s.wait_for_text("Install Brisko version 3.1H program defaults...")
    s.send("Up", "Up", "Enter")
    s.wait_for_text("Restore colors")
    s.send("Enter")
    s.wait_for_text("Setting Path Name - Program Action Prompts")


def settled_looks(s):
    """The pane's looks once two captures in a row agree (a frame may be
    arriving while the first is taken)."""
    previous = [None]

    def steady():
        looks = looks_of(capture_cells(s)[0])
        same = looks == previous[0]
        previous[0] = looks
        return looks if same else None
    return h.wait_until(steady, h.WAIT, "a steady screen")


def wait_for_looks(s, looks, what):
    h.wait_until(lambda: not differences(looks, looks_of(capture_cells(s)[0])), h.WAIT, what,
                 lambda: screen_text(capture_cells(s)[0]))


def pane_tty(s):
    return s.tmux("display-message", "-p", "-t", "e2e", "#{pane_tty}").strip()


def child_of(pid):
    """The one child process of pid (the shell's foreground job)."""
    def find():
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = f.read().split()
        return int(children[0]) if len(children) == 1 else None
    return h.wait_until(find, h.WAIT, f"the child of {pid}")


def stopped_and_continued(arguments):
    with h.Session("stop-cont") as s:
        target, original = make_target(s, arguments)
        s.run_vantor(arguments.vantor, directory=s.path("work"))
        open_picker(s)
        before = settled_looks(s)
        pid = s.pid()

        os.kill(pid, signal.SIGSTOP)
        h.wait_until(lambda: h.process_state(pid) == "T", h.WAIT, "vantor to stop")
        tty = pane_tty(s)
        with open(tty, "w") as f:
            f.write("\x1b[0m\x1b[H\x1b[2Jgarbled while stopped\x1b[31;44m")
        s.wait_for_text("garbled while stopped")
        subprocess.run(["stty", "-F", tty, "sane"], check=True)  # what a shell would do

        os.kill(pid, signal.SIGCONT)
        wait_for_looks(s, before, "the picker painted again after SIGCONT")
        s.send("Right")  # in cooked mode this would wait for a line end
        h.wait_until(lambda: s.row(17).startswith("    x\u2502 x \u2502x  x"), h.WAIT,
                     "the box one column to the right", s.capture)
        s.send("Escape")
        s.wait_for_text("Restore colors")
        s.send("Escape")
        s.wait_for_text("<ESC> to exit.")
        s.send("Escape")
        s.wait_for_text("Y/[N]")
        s.type("n")
        s.expect_end(0, "the run after SIGCONT")
        with open(target, "rb") as f:
            h.check(f.read() == original, "the target changed")


def suspended_by_signal(arguments):
    with h.Session("tstp") as s:
        make_target(s, arguments)
        s.start_interactive_shell()
        modes = lambda name: f"stty -g > {shlex.quote(s.path(name + '.tmp'))} && " \
                             f"mv {shlex.quote(s.path(name + '.tmp'))} {shlex.quote(s.path(name))}"  # noqa: E731
        before_modes = s.shell(modes("before"), "before")
        s.shell(shlex.quote(os.path.abspath(arguments.vantor)))
        open_picker(s)
        before = settled_looks(s)
        pid = child_of(s.pane_pid())

        os.kill(pid, signal.SIGTSTP)
        s.wait_for_text("Stopped")
        # The shell's turn: cursor shown, its text in plain attributes.
        h.check(s.tmux("display-message", "-p", "-t", "e2e", "#{cursor_flag}").strip() == "1",
                "the cursor is hidden at the shell's prompt")
        screen = capture_cells(s)[0]
        row = next(r for r in range(1, h.HEIGHT + 1) if "Stopped" in screen_text(screen).split("\n")[r - 1])
        stopped = [c for c in screen[row][1:] if c.char != " "]
        h.check(all(c.key()[1:] == (None, None, False, False, False, False) for c in stopped),
                f"the shell's text is not in plain attributes: {stopped!r}")
        during = s.shell(modes("during"), "during")
        h.check(during == before_modes, f"modes while suspended {during}, before {before_modes}")
        s.shell("fg")
        wait_for_looks(s, before, "the picker painted again after fg")
        s.send("Escape", "Escape", "Escape")
        s.wait_for_text("Y/[N]")
        s.type("n")
        code = s.shell(f"echo $? > {shlex.quote(s.path('code'))}", "code")
        h.check(code == "0", f"exit code {code} after fg")
        after = s.shell(modes("after"), "after")
        h.check(after == before_modes, f"modes after the run {after}, before {before_modes}")


def ended_by_signals(arguments):
    for number, code in ((signal.SIGTERM, 143), (signal.SIGHUP, 129), (signal.SIGINT, 130)):
        with h.Session(f"end-{number}") as s:
            target, original = make_target(s, arguments)
            s.run_vantor(arguments.vantor, directory=s.path("work"))
            s.wait_for_text("= by Name")
            s.send("Enter")  # a change, not written
            s.wait_for_text("= by Extension")
            os.kill(s.pid(), number)
            s.expect_end(code, f"signal {number}")
            h.check("= by Extension" in s.capture(), f"signal {number}: screen gone")
            with open(target, "rb") as f:
                h.check(f.read() == original, f"signal {number}: the target changed")
            h.check(os.stat(target).st_mtime_ns == STAMP, f"signal {number}: the stamp changed")


def break_while_too_small(arguments):
    """Ctrl-C is taken while the size notice shows; other keys wait for the screen."""
    with h.Session("break-small") as s:
        s.run_vantor(arguments.vantor)
        s.wait_for_text(h.FILE_NAME_PROMPT + "_" * 12)
        s.resize(70, 20)
        s.wait_for_text("Please")
        s.type("ab")
        s.send("C-c")
        s.expect_end(255, "Ctrl-C under the notice")
        text = " ".join(s.capture().split())
        h.check("Zumo.exe not found... Enter BRISKO version 3.x filename: ^C" in text,
                f"the last screen's text is not left: {s.capture()!r}")


def test(arguments):
    h.check(arguments.sample_maker, "needs --sample-maker to build a target")
    break_while_too_small(arguments)
    stopped_and_continued(arguments)
    suspended_by_signal(arguments)
    ended_by_signals(arguments)


if __name__ == "__main__":
    h.main(test)
