"""The terminal host under signals and window changes: SIGTERM, SIGHUP,
SIGQUIT and SIGUSR1 end the run with 128 + the signal, the terminal restored
and the cursor shown; every ending signal, the real-time ones and SIGPIPE
included, does the same on a pseudo-terminal, and one the starting process
ignored stays ignored; a window below 80x25 shows a notice until it is
enlarged, keys typed meanwhile kept; Ctrl-Z suspends to the shell with the
terminal restored (the keypad and the mouse too), and fg paints the screen
again where the run was, the keypad and the mouse taken again; continued
in the background and killed there, it ends and leaves the terminal to the
shell; without job control Ctrl-Z does not stop the run.
"""

import os
import pty
import select
import shlex
import signal
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

FIELD = h.FILE_NAME_PROMPT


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
            h.check(pane_modes(s) == "0 0", f"signal {number}: keypad and mouse {pane_modes(s)}")


# Every signal whose default action ends the process without a fault.
ENDING_SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2, signal.SIGPIPE,
                  signal.SIGALRM, signal.SIGTERM, signal.SIGSTKFLT, signal.SIGXCPU, signal.SIGXFSZ,
                  signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR,
                  *range(signal.SIGRTMIN, signal.SIGRTMAX + 1)]


def signal_on_a_pseudo_terminal(vantor, directory, number, ignored=False):
    """Starts the real program on a pseudo-terminal of its own, waits for the
    file-name prompt, sends the signal; (the exit status or None when the
    run went on, the terminal's modes before, and after)."""
    # The run starts only once the modes it finds are read here: read
    # later, they could already be its raw ones.
    gate, opened = os.pipe()
    pid, fd = pty.fork()
    if pid == 0:
        os.close(opened)
        os.read(gate, 1)  # the end of the pipe
        # Python ignores SIGPIPE and SIGXFSZ; the run starts with what a
        # shell gives it.
        for ending in ENDING_SIGNALS:
            signal.signal(ending, signal.SIG_DFL)
        if ignored:
            signal.signal(number, signal.SIG_IGN)
        os.chdir(directory)
        os.execve(vantor, [vantor], h.environment(PATH="/usr/bin:/bin", TERM="xterm-256color", LANG="C.UTF-8"))
    os.close(gate)
    try:
        before = termios.tcgetattr(fd)
        os.close(opened)
        seen = b""
        deadline = time.monotonic() + h.WAIT
        while FIELD.encode() not in seen and time.monotonic() < deadline:
            seen += _read_some(fd)
        h.check(FIELD.encode() in seen, f"signal {number}: no prompt: {seen!r}")
        os.kill(pid, number)
        status = None
        deadline = time.monotonic() + (0.5 if ignored else h.WAIT)
        while status is None and time.monotonic() < deadline:
            _read_some(fd)
            done, code = os.waitpid(pid, os.WNOHANG)
            if done:
                status = os.waitstatus_to_exitcode(code)
        after = termios.tcgetattr(fd)
        return status, before, after
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(fd)


def _read_some(fd):
    ready, _, _ = select.select([fd], [], [], 0.05)
    if not ready:
        return b""
    try:
        return os.read(fd, 65536)
    except OSError:
        return b""


def every_ending_signal(arguments):
    vantor = os.path.abspath(arguments.vantor)
    with tempfile.TemporaryDirectory(prefix="vantor-signals-") as empty:  # no target: the prompt waits
        for number in ENDING_SIGNALS:
            status, before, after = signal_on_a_pseudo_terminal(vantor, empty, number)
            h.check(status == 128 + number, f"signal {number}: status {status}")
            h.check(after == before, f"signal {number}: the terminal's modes are not restored")
        # One the run was started with ignored stays ignored.
        status, _, _ = signal_on_a_pseudo_terminal(vantor, empty, signal.SIGPIPE, ignored=True)
        h.check(status is None, f"an ignored SIGPIPE ended the run ({status})")


def small_window(arguments):
    with h.Session("resize") as s:
        s.run_vantor(arguments.vantor)
        s.wait_for_text(FIELD + "_" * 12)
        s.resize(70, 20)
        notice = "VANTOR needs a terminal of at least 80x25; this one is 70x20. Please enlarge it."
        h.wait_until(lambda: notice in " ".join(s.capture().split()), h.WAIT, "the notice", s.capture)
        h.check(s.row(1).startswith("VANTOR needs"), f"notice not at the top: {s.capture()!r}")
        s.type("abc")  # typed while the notice shows: kept for later
        s.resize(80, 25)
        s.wait_for_text(FIELD + "abc" + "_" * 9)
        h.check("enlarge" not in s.capture(), f"notice left behind: {s.capture()!r}")
        h.check(s.row(1).startswith("Zumo.exe   not found..."), f"not repainted: {s.capture()!r}")
        s.finish_at_prompt("abc", "the run after the resize")


def pane_modes(s):
    """The keypad's transmit mode and the mouse's reports in the pane, as "1 1"."""
    return s.tmux("display-message", "-p", "-t", "e2e", "#{keypad_flag} #{mouse_sgr_flag}").strip()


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

        h.check(pane_modes(s) == "1 1", f"keypad and mouse while running: {pane_modes(s)}")
        s.send("C-z")
        s.wait_for_text("Stopped")
        during = s.shell(modes("during"), "during")
        h.check(during == before, f"modes while suspended {during}, before {before}")
        h.check(pane_modes(s) == "0 0", f"keypad and mouse while suspended: {pane_modes(s)}")

        s.shell("fg")
        s.wait_for_absence("Stopped")
        s.wait_for_text(FIELD + "ab" + "_" * 10)
        h.check(pane_modes(s) == "1 1", f"keypad and mouse after fg: {pane_modes(s)}")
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


def killed_in_the_background(arguments):
    """Suspended and continued in the background (bg), the run stops again
    at its first touch of the terminal, which is the shell's; killed there it
    ends with the signal's status, and leaves the terminal alone: the
    shell's modes and the lines on its screen stay."""
    with h.Session("background") as s:
        s.start_interactive_shell()
        s.shell("set -b")  # each change of the job said at once
        before = s.shell(f"stty -g > {shlex.quote(s.path('before'))}", "before")
        s.shell(shlex.quote(os.path.abspath(arguments.vantor)))
        s.wait_for_text(FIELD + "_" * 12)
        s.send("C-z")
        s.wait_for_text("Stopped")
        s.shell("bg")
        h.wait_until(lambda: s.capture().count("Stopped") >= 2, h.WAIT, "the second stop", s.capture)
        pid = int(s.shell(f"jobs -p > {shlex.quote(s.path('job'))}", "job"))
        s.shell("kill %1")  # a wait would return at once for a job the shell takes as stopped
        h.wait_until(lambda: h.process_state(pid) in ("", "Z"), h.WAIT,
                     "the end of the run killed in the background",
                     lambda: f"state {h.process_state(pid)}\n{s.capture()}")
        s.wait_for_text("Exit 143")  # the shell says how the job ended
        h.check("$ bg" in s.capture(), f"the shell's screen is gone: {s.capture()!r}")
        after = s.shell(f"stty -g > {shlex.quote(s.path('after'))}", "after")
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
    every_ending_signal(arguments)
    small_window(arguments)
    suspend_and_resume(arguments)
    killed_in_the_background(arguments)
    suspend_without_job_control(arguments)


if __name__ == "__main__":
    h.main(test)
