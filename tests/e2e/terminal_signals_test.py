"""The terminal host under signals and window changes: SIGTERM, SIGHUP,
SIGQUIT and SIGUSR1 end the run with 128 + the signal, the terminal restored
and the cursor shown; a window below 80x25 shows a notice until it is
enlarged, keys typed meanwhile kept; Ctrl-Z suspends to the shell with the
terminal restored, and fg paints the screen again where the run was; without
job control Ctrl-Z does not stop the run.
"""

import os
import shlex
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

FIELD = "Enter BRISKO version 3.x filename: "


def ending_signals(arguments):
    for number, code in ((signal.SIGTERM, 143), (signal.SIGHUP, 129), (signal.SIGQUIT, 131),
                         (signal.SIGUSR1, 138)):
        with h.Session(f"signal-{number}") as s:
            s.run_vantor(arguments.vantor)
            s.wait_for_text(FIELD + "_" * 12)
            os.kill(s.pid(), number)
            s.expect_end(code, f"signal {number}")
            h.check(s.row(2).startswith(FIELD), f"signal {number}: screen gone: {s.capture()!r}")
            h.check(s.tmux("display-message", "-p", "-t", "e2e", "#{cursor_flag}").strip() == "1",
                    f"signal {number}: the cursor is left hidden")


def small_window(arguments):
    with h.Session("resize") as s:
        s.run_vantor(arguments.vantor)
        s.wait_for_text(FIELD + "_" * 12)
        s.resize(70, 20)
        notice = "VANTOR needs a terminal of at least 80x25; this one is 70x20. Please enlarge it."
        h.wait_until(lambda: notice in " ".join(s.capture().split()), 10, "the notice", s.capture)
        h.check(s.row(1).startswith("VANTOR needs"), f"notice not at the top: {s.capture()!r}")
        s.type("abc")  # typed while the notice shows: kept for later
        s.resize(80, 25)
        s.wait_for_text(FIELD + "abc" + "_" * 9)
        h.check("enlarge" not in s.capture(), f"notice left behind: {s.capture()!r}")
        h.check(s.row(1).startswith("Zumo.exe   not found..."), f"not repainted: {s.capture()!r}")
        s.finish_at_prompt("abc", "the run after the resize")


def suspend_and_resume(arguments):
    with h.Session("suspend") as s:
        s.start_interactive_shell()
        modes = lambda name: f"stty -g > {shlex.quote(s.path(name + '.tmp'))} && " \
                             f"mv {shlex.quote(s.path(name + '.tmp'))} {shlex.quote(s.path(name))}"
        before = s.shell(modes("before"), "before")
        s.shell(shlex.quote(os.path.abspath(arguments.vantor)))
        s.wait_for_text(FIELD + "_" * 12)
        s.type("ab")
        s.wait_for_text(FIELD + "ab" + "_" * 10)

        s.send("C-z")
        s.wait_for_text("Stopped")
        during = s.shell(modes("during"), "during")
        h.check(during == before, f"modes while suspended {during}, before {before}")

        s.shell("fg")
        s.wait_for_absence("Stopped")
        s.wait_for_text(FIELD + "ab" + "_" * 10)
        h.check(s.row(1).startswith("Zumo.exe   not found..."), f"not repainted: {s.capture()!r}")
        s.type("c")
        s.wait_for_text(FIELD + "abc" + "_" * 9)
        s.send("Enter")
        s.wait_for_text("ABC.EXE not found...")
        s.send("Enter")
        code = s.shell(f"echo $? > {shlex.quote(s.path('code'))}", "code")
        h.check(code == "0", f"exit code {code} after resuming")
        after = s.shell(modes("after"), "after")
        h.check(after == before, f"modes after the run {after}, before {before}")


def suspend_without_job_control(arguments):
    """Started from a script, no shell could continue a stopped run: Ctrl-Z
    must not leave it stopped for good."""
    with h.Session("no-job-control") as s:
        s.run_vantor(arguments.vantor)
        s.wait_for_text(FIELD + "_" * 12)
        s.type("ab")
        s.wait_for_text(FIELD + "ab" + "_" * 10)
        s.send("C-z")
        s.type("c")
        s.wait_for_text(FIELD + "abc" + "_" * 9)
        s.finish_at_prompt("abc", "the run after Ctrl-Z")


def test(arguments):
    ending_signals(arguments)
    small_window(arguments)
    suspend_and_resume(arguments)
    suspend_without_job_control(arguments)


if __name__ == "__main__":
    h.main(test)
