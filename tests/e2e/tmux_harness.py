"""Runs the real vantor binary inside tmux at exactly 80x25, for end-to-end tests.

Each Session has its own tmux server on a socket in its own scratch directory, so tests never see
the user's tmux or each other. The pane runs a small shell script that records
`stty -g` before and after the run and the exit code, so a test can check that
the terminal was left as it was found. Everything waits for what it expects by
polling with a timeout; nothing sleeps a fixed time. The timeouts are far
longer than anything takes on an idle machine: a loaded machine with two
cores, running the sanitised binary, stretches every step.
"""

import argparse
import os
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 80, 25
WAIT = 30  # seconds, for anything a test waits for
# The pane's title once the run has ended and tmux has taken in everything
# it wrote: the run's script sets it after the run, and the pane's bytes are
# taken in order.
RUN_ENDED = "vantor-e2e-run-ended"


class Failure(Exception):
    pass


# The checked build's tests run with the sanitizers' options in their
# environment; the programs a test starts in a clean environment get them too
# (see environment()), and main() sends their reports to files of its own.
SANITIZER_VARIABLES = ("ASAN_OPTIONS", "UBSAN_OPTIONS")


def sanitized():
    """Whether the program under test is the sanitized build's."""
    return any(name in os.environ for name in SANITIZER_VARIABLES)


def environment(**variables):
    """A clean environment of these variables, with the sanitizers' options
    where the tests run under them."""
    env = {name: os.environ[name] for name in SANITIZER_VARIABLES if name in os.environ}
    env.update(variables)
    return env


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vantor", required=True)
    parser.add_argument("--sample-maker")
    return parser.parse_args()


def wait_until(condition, timeout, what, describe=lambda: ""):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout}s waiting for {what}\n{describe()}")
        time.sleep(0.05)


class ControlClient:
    """A tmux client in control mode, attached to one session: it takes
    commands on one pipe and answers each in a block of its own, so that a
    test's hundreds of captures and keys cost no tmux process each (a few
    milliseconds of CPU time apiece, which on two cores made the terminal
    tests wait on each other). It is attached without output notifications
    (set later, tmux 3.3 may hold back the answers queued behind the pane's
    output for good); the window keeps its size, which is manual."""

    ANSWER_TIMEOUT = 60  # seconds: far past any answer, short of the test's own limit

    def __init__(self, base_command, target):
        self.process = subprocess.Popen([*base_command, "-C", "attach-session", "-f", "no-output", "-t", target],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.pending = b""
        self.answer()  # the attach's own block comes first

    @staticmethod
    def takes(args):
        """Whether the arguments can go on one command line: no control
        characters (those go by a process of their own)."""
        return all(not any(ord(c) < 32 or ord(c) == 127 for c in a) for a in args)

    def run(self, args):
        """(succeeded, output) of one command; None once the client has gone."""
        if self.process.poll() is not None:
            return None
        # Single quotes keep every character as it is: no #, ~, $, ; or {.
        line = " ".join("'" + a.replace("'", "'\\''") + "'" for a in args) + "\n"
        try:
            self.process.stdin.write(line.encode())
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            return None
        return self.answer(" ".join(args))

    def line(self, deadline, what):
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"tmux gave no answer to {what} within {self.ANSWER_TIMEOUT} s")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                data = os.read(self.process.stdout.fileno(), 65536)
                if not data:
                    return None  # the server or the client has gone
                self.pending += data
        line, self.pending = self.pending.split(b"\n", 1)
        return line

    def answer(self, what="the attach"):
        deadline = time.monotonic() + self.ANSWER_TIMEOUT
        begin, lines = None, []
        while True:
            line = self.line(deadline, what)
            if line is None:
                return None
            words = line.split()
            if begin is None:
                if words[:1] == [b"%begin"]:
                    begin = words[1:3]  # its time and number, which its end repeats
                continue  # a notification between blocks
            if words[:1] in ([b"%end"], [b"%error"]) and words[1:3] == begin:
                return words[0] == b"%end", b"".join(line + b"\n" for line in lines).decode()
            lines.append(line)

    def close(self):
        try:
            self.process.stdin.close()
        except OSError:
            pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


class Session:
    """One tmux server with one 80x25 pane."""

    def __init__(self, name):
        self.scratch = tempfile.mkdtemp(prefix=f"vantor-e2e-{name}-")
        self.socket = os.path.join(self.scratch, "tmux.socket")  # a server of its own
        self.started = False
        self.control = None

    # -- tmux ---------------------------------------------------------------

    def tmux(self, *args, check=True):
        answer = self.control.run(args) if self.control and ControlClient.takes(args) else None
        if answer is not None:
            succeeded, output = answer
            if check and not succeeded:
                raise Failure(f"tmux {' '.join(args)} failed: {output.strip()}")
            return output if succeeded else ""
        result = subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def start_shell_command(self, command):
        """Starts the pane running `command` (a shell command line)."""
        self.tmux("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT), "-s", "e2e", command)
        self.started = True
        # Keep the window at 80x25 whatever clients come and go.
        self.tmux("set-option", "-g", "window-size", "manual")
        self.tmux("resize-window", "-t", "e2e", "-x", str(WIDTH), "-y", str(HEIGHT))
        self.control = ControlClient(["tmux", "-S", self.socket, "-f", "/dev/null"], "e2e")

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))

    def capture(self, escapes=False):
        args = ["capture-pane", "-p", "-t", "e2e"]
        if escapes:
            args.append("-e")
        return self.tmux(*args)

    def send(self, *keys):
        """Sends tmux key names (Enter, Escape, Up, C-z, ...)."""
        self.tmux("send-keys", "-t", "e2e", *keys)

    def type(self, text):
        """Sends text literally."""
        self.tmux("send-keys", "-t", "e2e", "-l", text)

    def wait_for_text(self, text, timeout=WAIT):
        return wait_until(lambda: text in self.capture(), timeout, repr(text), self.capture)

    def wait_for_absence(self, text, timeout=WAIT):
        wait_until(lambda: text not in self.capture(), timeout, f"{text!r} to go", self.capture)

    def row(self, n):
        """Row n (1-based) of the pane, as text."""
        rows = self.capture().split("\n")
        return rows[n - 1] if n <= len(rows) else ""

    # -- running vantor -----------------------------------------------------

    def run_vantor(self, vantor, args=(), term="xterm-256color", lang="C.UTF-8", extra_env=None,
                   directory=None, pipe_output=None):
        """Runs vantor in the pane from a script that records the terminal's
        modes before and after, vantor's pid and its exit code. With
        pipe_output (a file name in the scratch directory), vantor's standard
        output is a pipe into that file; the exit code is vantor's still and
        is written once the file is complete."""
        directory = directory or self.path("work")
        os.makedirs(directory, exist_ok=True)
        env = environment(PATH="/usr/bin:/bin", HOME=self.scratch, TERM=term, LANG=lang, LC_ALL=lang)
        env.update(extra_env or {})
        env_words = " ".join(shlex.quote(f"{k}={v}") for k, v in env.items())
        inner = f"echo $$ > {shlex.quote(self.path('pid'))}; exec env -i {env_words} " \
                f"{shlex.quote(os.path.abspath(vantor))} {' '.join(shlex.quote(a) for a in args)}"
        script = self.path("run.sh")
        run = f"sh -c {shlex.quote(inner)}; echo $? > {shlex.quote(self.path('code.tmp'))}"
        if pipe_output:
            run = f"{{ {run}; }} | cat > {shlex.quote(self.path(pipe_output))}"
        with open(script, "w") as f:
            f.write("#!/bin/sh\n"
                    f"cd {shlex.quote(directory)} || exit 99\n"
                    f"stty -g > {shlex.quote(self.path('stty-before'))}\n"
                    f"{run}\n"
                    f"stty -g > {shlex.quote(self.path('stty-after'))}\n"
                    f"printf '\\033]2;{RUN_ENDED}\\033\\\\'\n"
                    f"mv {shlex.quote(self.path('code.tmp'))} {shlex.quote(self.path('code'))}\n"
                    "exec sleep 600\n")
        self.start_shell_command(f"sh {shlex.quote(script)}")

    def start_interactive_shell(self, term="xterm-256color", lang="C.UTF-8"):
        """Starts an interactive bash with job control in the pane, in the
        scratch directory's "work" folder, with a prompt of "$ "."""
        directory = self.path("work")
        os.makedirs(directory, exist_ok=True)
        env = environment(PATH="/usr/bin:/bin", HOME=self.scratch, TERM=term, LANG=lang, LC_ALL=lang,
                          PS1="$ ", HISTFILE="/dev/null")  # no history left behind
        env_words = " ".join(shlex.quote(f"{k}={v}") for k, v in env.items())
        self.start_shell_command(f"cd {shlex.quote(directory)} && exec env -i {env_words} "
                                 "bash --norc --noprofile -i")
        self.wait_for_text("$")  # capture drops the blank after it

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").strip())

    def wait_for_shell(self, timeout=WAIT):
        """Waits until the interactive shell has the terminal again. A
        program that ends puts the terminal back and discards the input it
        has not read, so the shell's next line is typed only then."""
        wait_until(lambda: self.tmux("display-message", "-p", "-t", "e2e",
                                     "#{pane_current_command}").strip() == "bash",
                   timeout, "the shell to have the terminal again", self.capture)

    def shell(self, command, result_file=None, timeout=WAIT):
        """Types a command line into the interactive shell once it has the
        terminal (wait_for_shell); waits for the file the command writes, if
        one is named, and returns that file's text."""
        self.wait_for_shell(timeout)
        self.type(command)
        self.send("Enter")
        if result_file:
            return wait_until(lambda: self._read(result_file), timeout, f"{result_file} from {command!r}",
                              self.capture)
        return None

    def path(self, name):
        return os.path.join(self.scratch, name)

    def write_sample(self, sample_maker, mtime_ns=None):
        """Writes the sample target as work/ZUMO.EXE, with a modification
        time given to the nanosecond if asked (a DOS stamp cannot hold that
        part, so a test sees whether the exact time comes back); returns the
        work directory and the target's path."""
        work = self.path("work")
        os.makedirs(work, exist_ok=True)
        target = os.path.join(work, "ZUMO.EXE")
        subprocess.run([sample_maker, target], check=True, capture_output=True)
        if mtime_ns is not None:
            os.utime(target, ns=(mtime_ns, mtime_ns))
        return work, target

    def pid(self, timeout=WAIT):
        text = wait_until(lambda: self._read("pid"), timeout, "vantor's pid")
        return int(text)

    def exit_code(self, timeout=WAIT):
        """Waits for the run to end and for the pane to show all it wrote;
        its exit code."""
        text = wait_until(lambda: self._read("code"), timeout, "vantor to end", self.capture)
        wait_until(lambda: self.tmux("display-message", "-p", "-t", "e2e", "#{pane_title}").strip()
                   == RUN_ENDED, timeout, "the pane to take in the end of the run", self.capture)
        return int(text)

    def terminal_modes(self):
        return self._read("stty-before"), self._read("stty-after")

    def expect_end(self, code=0, what="the run"):
        """Waits for vantor to end: with exit code `code`, and the terminal's
        modes as it found them."""
        got = self.exit_code()
        check(got == code, f"{what}: exit code {got}, expected {code}")
        before, after = self.terminal_modes()
        check(before and before == after, f"{what}: terminal modes changed:\n{before}\n{after}")

    def finish_at_prompt(self, typed, what="the run"):
        """Ends a run at the file-name prompt, where `typed` stands in the
        field: Enter looks that name up and finds nothing, and Enter on the
        empty field that follows ends the run, with 0 and the terminal's
        modes as found."""
        self.send("Enter")
        self.wait_for_text(f"{typed.upper()}.EXE not found...")
        self.wait_for_text(FILE_NAME_PROMPT + "_" * 12)
        self.send("Enter")
        self.expect_end(0, what)

    def _read(self, name):
        try:
            with open(self.path(name)) as f:
                return f.read().strip()
        except FileNotFoundError:
            return ""

    def close(self):
        if self.started:
            self.tmux("kill-server", check=False)
        if self.control:
            self.control.close()
            self.control = None
        shutil.rmtree(self.scratch, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


FILE_NAME_PROMPT = "Enter BRISKO version 3.x filename: "


def process_state(pid):
    """The state letter of a process (R, S, T, Z...), "" when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):  # gone before the open, or between it and the read
        return ""


def check(condition, message):
    if not condition:
        raise Failure(message)


def sanitizer_reports(directory):
    """The reports the sanitizers wrote into directory, as one text."""
    texts = []
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), errors="replace") as f:
            texts.append(f"{name}:\n{f.read()}")
    return "\n".join(texts)


def main(test):
    """Runs test(arguments); exits 0 on success, 1 with the reason otherwise.
    Under the sanitizers, a report from any program the test ran fails it,
    whatever that program's exit status was."""
    if shutil.which("tmux") is None:
        print("tmux is not installed", file=sys.stderr)
        sys.exit(1)
    arguments = parse_arguments()
    reports = None
    if sanitized():
        reports = tempfile.mkdtemp(prefix="vantor-sanitizer-")
        for name in SANITIZER_VARIABLES:
            options = os.environ.get(name, "")
            os.environ[name] = f"{options}:log_path={reports}/report" if options else f"log_path={reports}/report"
    try:
        try:
            test(arguments)
        finally:
            found = sanitizer_reports(reports) if reports else ""
            if reports:
                shutil.rmtree(reports, ignore_errors=True)
        check(not found, f"the sanitizers reported:\n{found}")
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
    print("ok")
