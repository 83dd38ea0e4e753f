"""The real binary with piped keys and its output where it may fail: the
batch host's memory stays flat however long the run (its peak resident
memory, as the kernel counts it for the process, under 4 MiB for long key
streams); a transcript that cannot be written (a full device, a pipe nobody
reads) does not stop the run or the write of the target; --help and
--version report a failed write of their text and exit 1."""

import fcntl
import os
import struct
import subprocess
import tempfile
import termios
import threading

from tmux_harness import check, environment, main, sanitized, wait_until

LIMIT_KIB = 4096
DOWN = b"\0P"


def run_child(command, keys, directory, stdout):
    """Runs command with keys on its standard input; the exit status (as a
    negative signal number when a signal ended it) and standard error."""
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stderr:
        stdin.write(keys)
        stdin.seek(0)
        command = [os.path.abspath(command[0])] + command[1:]
        code = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=stderr, cwd=directory,
                              env=environment(PATH="")).returncode
        stderr.seek(0)
        return code, stderr.read().decode(errors="replace")


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def peak_memory(vantor, keys, last_keys, directory):
    """Runs vantor with keys piped in; once it has taken them all and waits
    for more, the high-water mark of its resident memory (VmHWM: its own,
    counted from its exec, unlike the rusage of a child of this process,
    which starts with a copy of the parent's); then the last keys end the
    run. The peak in KiB and the exit status."""
    read_end, write_end = os.pipe()
    child = subprocess.Popen([os.path.abspath(vantor)], stdin=read_end, stdout=subprocess.DEVNULL,
                             cwd=directory, env=environment(PATH=""))
    try:
        writer = threading.Thread(target=write_all, args=(write_end, keys))
        writer.start()
        writer.join(timeout=120)
        check(not writer.is_alive(), "the keys were not taken within 120 s")

        def waiting():  # every key taken and handled: blocked reading more
            pending = struct.unpack("i", fcntl.ioctl(read_end, termios.FIONREAD, b"\0" * 4))[0]
            return pending == 0 and process_state(child.pid) == "S"
        wait_until(waiting, 120, "vantor to take every key")
        with open(f"/proc/{child.pid}/status") as f:
            peak = int(next(line for line in f if line.startswith("VmHWM:")).split()[1])
        write_all(write_end, last_keys)
    finally:
        os.close(write_end)
        os.close(read_end)
    return peak, child.wait(timeout=120)


def sample(arguments, directory):
    path = os.path.join(directory, "ZUMO.EXE")
    subprocess.run([arguments.sample_maker, path], check=True, capture_output=True)
    with open(path, "rb") as f:
        return path, f.read()


# The first item changed, Down to Exit, Enter, and Y: the defaults written.
WRITE_KEYS = b"\r" + DOWN * 7 + b"\ry"


def check_memory(arguments, scratch):
    target_dir = os.path.join(scratch, "memory")
    os.makedirs(target_dir)
    sample(arguments, target_dir)
    # Colors, then the picker of its first item opened and left, again and
    # again; then out of both menus, and N at the write question.
    # Under the sanitizers, whose memory is no measure of the program's, a
    # tenth of the keys goes the same ways.
    scale = 10 if sanitized() else 1
    pickers = 20000 // scale
    peak, code = peak_memory(arguments.vantor, DOWN * 6 + b"\r" + b"\r\x1b" * pickers, b"\x1b\x1bn", target_dir)
    check(code == 0, f"{pickers} pickers: exit status {code}")
    check(sanitized() or peak < LIMIT_KIB, f"{pickers} pickers opened and left: peak resident memory {peak} KiB")

    # No target anywhere: a wrong name at the prompt, again and again, then
    # the empty answer that ends the run.
    empty = os.path.join(scratch, "empty")
    os.makedirs(empty)
    names = 50000 // scale
    peak, code = peak_memory(arguments.vantor, b"nofile\r" * names, b"\r", empty)
    check(code == 0, f"{names} wrong names: exit status {code}")
    check(sanitized() or peak < LIMIT_KIB, f"{names} wrong names at the prompt: peak resident memory {peak} KiB")


def check_failed_transcripts(arguments, scratch):
    with open("/dev/full", "wb") as full:
        cases = [("a full device", full)]
        read_end, write_end = os.pipe()
        os.close(read_end)  # nobody reads: a write gets EPIPE (or SIGPIPE)
        with os.fdopen(write_end, "wb") as unread:
            cases.append(("a pipe nobody reads", unread))
            for what, stdout in cases:
                directory = os.path.join(scratch, what.replace(" ", "-"))
                os.makedirs(directory)
                path, before = sample(arguments, directory)
                code, errors = run_child([arguments.vantor], WRITE_KEYS, directory, stdout)
                with open(path, "rb") as f:
                    after = f.read()
                check(code == 0, f"transcript into {what}: exit status {code}\n{errors}")
                check(after != before, f"transcript into {what}: the defaults were not written")
                check(errors.startswith("vantor: the transcript could not be written:"),
                      f"transcript into {what}: standard error says {errors!r}")
                check(errors.count("\n") == 1, f"transcript into {what}: more than one line: {errors!r}")


def check_help_and_version(arguments):
    with open("/dev/full", "wb") as full:
        for option in ("--help", "--version"):
            result = subprocess.run([arguments.vantor, option], stdout=full, stderr=subprocess.PIPE, text=True)
            check(result.returncode == 1, f"{option} >/dev/full: exit status {result.returncode}")
            check(result.stderr.startswith("vantor: write error:"), f"{option} >/dev/full: {result.stderr!r}")
            check("No space left on device" in result.stderr, f"{option} >/dev/full: {result.stderr!r}")


def test(arguments):
    with tempfile.TemporaryDirectory(prefix="vantor-batch-") as scratch:
        check_help_and_version(arguments)
        check_failed_transcripts(arguments, scratch)
        check_memory(arguments, scratch)


if __name__ == "__main__":
    main(test)
