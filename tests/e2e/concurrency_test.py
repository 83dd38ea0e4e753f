"""Runs of the real binary beside each other and beside other programs:
24 `--set` runs at once, each on its own colour, round after round, every
one ending 0 with its value in the file; a full-screen write and a `--set`
made while its question waits; a lock or a lease another program holds,
waited for and said past a second, on standard error and on the screen,
and Ctrl-C while the screen says so;
another user's file, whose date and time cannot be kept; and the refusals
of a file of 2 GiB and of a loop of symbolic links."""

import fcntl
import os
import random
import select
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

WAITING = "waiting for another program to finish with the file"
ELEMENTS = ["prompts", "unused", "selected_option", "signon_help", "border", "normal_file", "picker_text",
            "current_tagged", "menu_options", "tagged", "current_file", "key_letters"]
SETTINGS = [f"{kind}.{element}" for kind in ("colour", "mono") for element in ELEMENTS]
ENV = h.environment(PATH="/usr/bin:/bin")


def vantor(arguments, args, cwd, **extra):
    return subprocess.run([os.path.abspath(arguments.vantor), *args], cwd=cwd, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, env=ENV, timeout=60, **extra)


def shown(arguments, work):
    result = vantor(arguments, ["--show"], work)
    h.check(result.returncode == 0, f"--show: {result.returncode} {result.stderr}")
    return dict(line.split("=", 1) for line in result.stdout.splitlines())


def many_at_once(arguments, session, work, rounds=15):
    """Each round, one --set of each colour slot, all 24 started at once."""
    chance = random.Random(17)
    for round_number in range(rounds):
        values = {name: f"{chance.randrange(256):02X}" for name in SETTINGS}
        runs = [subprocess.Popen([os.path.abspath(arguments.vantor), "--set", f"{name}={value}", "--quiet"],
                                 cwd=work, env=ENV, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True) for name, value in values.items()]
        ended = [(run.wait(timeout=60), run.stderr.read()) for run in runs]
        for run in runs:
            run.stderr.close()
        for (status, errors), name in zip(ended, values):
            h.check(status == 0, f"round {round_number}: --set {name} ended with {status}: {errors}")
        now = shown(arguments, work)
        lost = [name for name, value in values.items() if now[name] != value]
        h.check(not lost, f"round {round_number}: values lost: {lost}")


class Holder:
    """Another program holding a lock (a POSIX record lock, which vantor's
    meets) or a read lease on the file, in a thread, until let go or for
    `seconds`; `released` is when it let go (time.monotonic())."""

    def __init__(self, path, seconds=None, lease=False):
        self.released = None
        self._let_go = threading.Event()
        ready = threading.Event()

        def hold():
            fd = os.open(path, os.O_RDONLY if lease else os.O_RDWR)
            try:
                if lease:
                    fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_RDLCK)
                else:
                    fcntl.lockf(fd, fcntl.LOCK_EX)
                ready.set()
                self._let_go.wait(seconds if seconds is not None else h.WAIT)
                self.released = time.monotonic()
                if lease:
                    fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_UNLCK)
            finally:
                os.close(fd)

        self._thread = threading.Thread(target=hold)
        self._thread.start()
        h.check(ready.wait(h.WAIT), "the lock or lease was not taken")

    def let_go(self):
        self._let_go.set()
        self._thread.join()


def run_beside(arguments, args, work, holder, say_when_waiting):
    """Runs vantor beside a holder; with say_when_waiting, the holder lets
    go once the run has said that it waits. The exit status, standard error
    and when the run ended."""
    run = subprocess.Popen([os.path.abspath(arguments.vantor), *args], cwd=work, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=ENV)
    errors = b""
    if say_when_waiting:
        deadline = time.monotonic() + h.WAIT
        while WAITING.encode() not in errors and time.monotonic() < deadline:
            ready, _, _ = select.select([run.stderr], [], [], 0.1)
            if ready:
                errors += os.read(run.stderr.fileno(), 4096)
        holder.let_go()
    errors += run.stderr.read()
    run.stderr.close()
    status = run.wait(timeout=h.WAIT)
    ended = time.monotonic()
    holder.let_go()
    return status, errors.decode(), ended


def waits_said(arguments, work, target):
    """A short hold passes without a word; a long one is said, then the run
    goes on once it is let go."""
    for said in (False, True):
        for lease in (False, True):
            # The short hold is over long before the run would say anything;
            # the long one lasts until the run has said that it waits.
            holder = Holder(target, None if said else 0.2, lease)
            status, errors, ended = run_beside(
                arguments, ["--set", f"sort={'by Size' if said else 'by Date'}",
                            f"mask={'L' if lease else 'K'}{16 if said else 2}"], work, holder, said)
            what = f"{'a lease' if lease else 'a lock'} held {'until the wait is said' if said else '0.2 s'}"
            h.check(status == 0, f"{what}: {status} {errors}")
            h.check((WAITING in errors) == said, f"{what}: standard error {errors!r}")
            h.check(ended > holder.released, f"{what}: the run ended before the hold did")


def full_screen_beside_set(arguments):
    """A --set while a full-screen run's write question waits: a flag it sets
    outside the block stands beside the menu's write; a value of the block
    it sets makes the menu's write refuse, saying so, and the --set's value
    stands."""
    for pair, written in (("mse=ignore", True), ("mask=*.ZZZ", False)):
        with h.Session(f"beside-{written}") as session:
            work, target = session.write_sample(arguments.sample_maker)
            session.run_vantor(arguments.vantor, directory=work)
            session.wait_for_text("Install Brisko version 3.1H program defaults...")
            session.send("Enter")
            session.wait_for_text("= by Extension")
            session.send(*["Down"] * 7)
            session.send("Enter")
            session.wait_for_text("Do you want to write new defaults to Brisko?  Y/[N]")
            result = vantor(arguments, ["--set", pair], work)
            h.check(result.returncode == 0, f"--set {pair} beside the question: {result.stderr}")
            session.type("y")
            if written:
                session.expect_end(0, "the menu's write beside a --set of a flag")
            else:
                session.wait_for_text("changed since it was read... nothing written.")
                session.expect_end(75, "the menu's write after a --set of the mask")
            now = shown(arguments, work)
            h.check(now["sort"] == ("by Extension" if written else "by Name"), f"sort {now['sort']}")
            name, value = pair.split("=")
            h.check(now[name] == value, f"{name} {now[name]}")


def full_screen_waits(arguments):
    """The full-screen run meets a lock as it reads: past a second the bottom
    row says so, and the menu comes when the lock is let go."""
    with h.Session("waits") as session:
        work, target = session.write_sample(arguments.sample_maker)
        holder = Holder(target)
        session.run_vantor(arguments.vantor, directory=work)
        session.wait_for_text("Waiting for another program to finish with ZUMO.EXE...")
        holder.let_go()
        session.wait_for_text("Install Brisko version 3.1H program defaults...")
        session.wait_for_absence("Waiting")
        session.send("Escape")
        session.expect_end(0, "the run after the wait")

    # While the notice shows, Ctrl-C ends the run at once, the lock still
    # held by the other program, and the file untouched.
    with h.Session("waits-break") as session:
        work, target = session.write_sample(arguments.sample_maker)
        before = open(target, "rb").read()
        fd = os.open(target, os.O_RDWR)
        try:
            fcntl.lockf(fd, fcntl.LOCK_EX)
            session.run_vantor(arguments.vantor, directory=work)
            session.wait_for_text("Waiting for another program to finish with ZUMO.EXE...")
            session.send("C-c")
            session.expect_end(255, "Ctrl-C while the run waits")
        finally:
            os.close(fd)
        h.check(open(target, "rb").read() == before, "the run that was ended changed the file")


def another_users_file(arguments, session):
    """A file that others may write but that another user owns: --set
    refuses it with 94, unless --allow-new-time, and a batch run writes it
    and says that its date and time could not be kept."""
    if os.geteuid() != 0:
        print("not root: another user's file is left to the in-memory tests", file=sys.stderr)
        return
    shared = session.path("shared")
    os.makedirs(shared)
    os.chmod(shared, 0o777)
    os.chmod(session.scratch, 0o755)
    target = os.path.join(shared, "ZUMO.EXE")
    subprocess.run([arguments.sample_maker, target], check=True)
    os.chmod(target, 0o666)
    stamp = 1_000_000_000_000_000_000
    os.utime(target, ns=(stamp, stamp))
    before = open(target, "rb").read()

    def as_nobody():
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)

    result = vantor(arguments, ["--set", "sort=by Size"], shared, preexec_fn=as_nobody)
    h.check(result.returncode == 94 and "its date and time could not be kept" in result.stderr,
            f"--set of another user's file: {result.returncode} {result.stderr!r}")
    h.check(open(target, "rb").read() == before and os.stat(target).st_mtime_ns == stamp,
            "a refused --set changed the file")
    result = vantor(arguments, ["--set", "sort=by Size", "--allow-new-time"], shared, preexec_fn=as_nobody)
    h.check(result.returncode == 0 and "sort: by Name -> by Size" in result.stdout,
            f"--allow-new-time: {result.returncode} {result.stderr!r}")
    h.check(os.stat(target).st_mtime_ns != stamp, "the time of the write was not taken")
    result = subprocess.run([os.path.abspath(arguments.vantor), "/NOVICE"], cwd=shared, capture_output=True,
                            text=True, input="y\x1b", env=ENV, preexec_fn=as_nobody, timeout=60)
    h.check(result.returncode == 0 and "Its date and time could not be kept: another user owns the file."
            in result.stdout, f"the switch on another user's file: {result.returncode}\n{result.stdout}")


def refusals(arguments, session, work):
    """A file of 2 GiB is no Brisko program file; a loop of links is not
    there."""
    big = session.path("big")
    os.makedirs(big)
    sample = open(os.path.join(work, "ZUMO.EXE"), "rb").read()
    with open(os.path.join(big, "ZUMO.EXE"), "wb") as f:
        f.truncate(2**31 + 100 - len(sample))
        f.seek(0, 2)
        f.write(sample)
    result = vantor(arguments, ["--show"], big)
    h.check(result.returncode == 93 and result.stderr == "vantor: ZUMO.EXE: too large to be a Brisko program file\n",
            f"--show of 2 GiB: {result.returncode} {result.stderr!r}")
    result = subprocess.run([os.path.abspath(arguments.vantor)], cwd=big, capture_output=True, text=True,
                            input="", env=ENV, timeout=60)
    h.check(result.returncode == 0 and "is too large to be a Brisko program file." in result.stdout,
            f"a full-screen run on 2 GiB: {result.returncode}\n{result.stdout}")
    os.symlink("loop2", os.path.join(big, "loop1"))
    os.symlink("loop1", os.path.join(big, "loop2"))
    for args in (["--file", "loop1", "--show"], ["--file", "loop1"]):
        result = vantor(arguments, args, big)
        h.check(result.returncode == 90 and result.stderr == "vantor: loop1: not found\n",
                f"{args}: {result.returncode} {result.stderr!r}")


def test(arguments):
    signal.signal(signal.SIGIO, lambda *_: None)  # what tells a lease holder to give it up
    with h.Session("concurrency") as session:
        work, target = session.write_sample(arguments.sample_maker)
        many_at_once(arguments, session, work)
        waits_said(arguments, work, target)
        another_users_file(arguments, session)
        refusals(arguments, session, work)
    full_screen_beside_set(arguments)
    full_screen_waits(arguments)


if __name__ == "__main__":
    h.main(test)
