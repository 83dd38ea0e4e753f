"""The scripting options of the real binary: `--show --json` read back with
the json module, the same values as `--show`'s lines; every line fed back
to `--set` changes nothing, not even its modification time, and says
nothing; `--set` changes only the bytes it names, keeps the modification
time to the nanosecond and says what it changed, and `--dry-run` says the
same and writes nothing; `--file` with a relative and an absolute path;
the errors' statuses;
the manual's examples of copying one copy's colours to a tree and its settings
to a fleet; the README's
example as it is written there; and, on a terminal, a listing with no
screen taken over."""

import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

STAMP_NS = 1_600_000_000_123_456_789
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
MANUAL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "vantor.1")


def vantor(arguments, args, cwd, env=None):
    """Runs vantor with standard input from /dev/null; (status, stdout, stderr)."""
    result = subprocess.run([os.path.abspath(arguments.vantor), *args], cwd=cwd, capture_output=True,
                            stdin=subprocess.DEVNULL, env=env or h.environment(PATH="/usr/bin:/bin"))
    return result.returncode, result.stdout.decode("latin-1"), result.stderr.decode("latin-1")


def listing(text):
    """The name=value lines as (name, value) pairs, in order."""
    return [tuple(line.split("=", 1)) for line in text.splitlines()]


def readme_example():
    """The README's example: the lines it shows of --show's listing ("..."
    left out), the words of the --set that follows, and what it says."""
    with open(README) as f:
        match = re.search(r"^\$ vantor --show\n(.*?)^\$ vantor (--set .*?)\n(.*?)^```", f.read(), re.M | re.S)
    h.check(match, "the README has no --show and --set example")
    return ([line for line in match.group(1).splitlines() if line != "..."], shlex.split(match.group(2)),
            match.group(3))


def manual_fleet_filter():
    """The pattern of the listing's lines that the manual's fleet example
    leaves out (the argument of its reject('match', ...))."""
    with open(MANUAL) as f:
        match = re.search(r"reject\(\\\(aqmatch\\\(aq, \\\(aq(.*?)\\\(aq\)", f.read())
    h.check(match, "the manual has no fleet example")
    return re.compile(match.group(1))


def test(arguments):
    with h.Session("script") as session:
        work, target = session.write_sample(arguments.sample_maker, mtime_ns=STAMP_NS)
        original = open(target, "rb").read()
        block = original.find(b"COLORS=")
        version = block + 127

        # --show and --show --json: the same names and values, in order.
        code, text, errors = vantor(arguments, ["--show"], work)
        h.check(code == 0 and errors == "", f"--show: {code} {errors}")
        pairs = listing(text)
        code, out, errors = vantor(arguments, ["--show", "--json"], work)
        h.check(code == 0 and errors == "", f"--show --json: {code} {errors}")
        values = json.loads(out, object_pairs_hook=lambda items: items)
        h.check(values == pairs, f"JSON {values}\nlines {pairs}")
        shown = dict(pairs)
        for name, value in [("file", "ZUMO.EXE"), ("version", "3.1H"), ("marked", "no"), ("sort", "by Name"),
                            ("mask", "*.*"), ("colour.prompts", "0E"), ("mono.key_letters", "70"),
                            ("novice", "novice"), ("mse", "recognize")]:
            h.check(shown.get(name) == value, f"{name}={shown.get(name)!r}")
        h.check(len(pairs) == 37, f"{len(pairs)} settings")
        shown_lines, readme_set, readme_said = readme_example()
        lines = text.splitlines()
        h.check(all(line in lines for line in shown_lines) and
                sorted(shown_lines, key=lines.index) == shown_lines,
                f"the README's listing is not --show's:\n{shown_lines}\n{text}")
        h.check(open(target, "rb").read() == original, "--show changed the file")
        h.check(os.stat(target).st_mtime_ns == STAMP_NS, "--show changed the modification time")

        # Every line fed back: nothing differs, nothing is written or said.
        code, out, errors = vantor(arguments, ["--set", *text.splitlines()], work)
        h.check(code == 0 and out == "" and errors == "", f"--set of every line: {code} {out} {errors}")
        h.check(open(target, "rb").read() == original, "the round trip changed the file")
        h.check(os.stat(target).st_mtime_ns == STAMP_NS, "the round trip changed the modification time")

        # Only the bytes named, and the version's mark.
        with open(target, "wb") as f:
            f.write(original)
        os.utime(target, ns=(STAMP_NS, STAMP_NS))
        h.check(readme_set == ["--set", "sort=by Size", "mask=*.TXT"], f"the README's --set: {readme_set}")
        code, out, errors = vantor(arguments, [*readme_set, "--dry-run"], work)
        h.check(code == 0 and errors == "" and out == readme_said, f"--set --dry-run: {code} {errors}\n{out}")
        h.check(open(target, "rb").read() == original, "--dry-run changed the file")
        code, out, errors = vantor(arguments, readme_set, work)
        h.check(code == 0 and errors == "" and out == readme_said, f"--set sort mask: {code} {errors}\n{out}")
        after = open(target, "rb").read()
        changed = {i for i in range(len(original)) if original[i] != after[i]}
        allowed = set(range(block + 37, block + 39)) | set(range(block + 45, block + 58)) | \
            set(range(version, version + 7))
        h.check(changed and changed <= allowed, f"bytes changed outside the values: {sorted(changed - allowed)}")
        h.check(after[block + 45:block + 51] == b"\x05*.TXT", f"mask {after[block + 45:block + 58]!r}")
        h.check(os.stat(target).st_mtime_ns == STAMP_NS, "--set changed the modification time")

        # --file, relative and absolute, from another directory.
        elsewhere = session.path("elsewhere")
        os.makedirs(elsewhere)
        for path in [os.path.relpath(target, elsewhere), target]:
            code, out, errors = vantor(arguments, ["--file", path, "--show"], elsewhere)
            h.check(code == 0 and out.startswith(f"file={path}\n") and "sort=by Size\n" in out,
                    f"--file {path}: {code} {errors}\n{out}")

        # Errors: a status and one line on standard error, nothing on standard output.
        os.chmod(target, 0o444)
        before = open(target, "rb").read()
        for args, status, message in [
                (["--set", "sort=by Date"], 92, "vantor: ZUMO.EXE: not writable\n"),
                (["--set", "sort=by Date", "--dry-run"], 92, "vantor: ZUMO.EXE: not writable\n"),
                (["--set", "sort=by Size"], 0, ""),  # a read-only copy that holds it already
                (["--set", "sort=sideways"], 2, "vantor: sort=sideways: takes "),
                (["--file", "nothing", "--show"], 90, "vantor: nothing: not found\n"),
                (["--file", ".", "--show"], 91, "vantor: .: not a regular file\n")]:
            code, out, errors = vantor(arguments, args, work)
            h.check(code == status and out == "" and errors.startswith(message),
                    f"{args}: {code} {out!r} {errors!r}")
        h.check(open(target, "rb").read() == before, "a refused --set changed the file")
        os.chmod(target, 0o644)
        with open("/dev/full", "w") as full:
            result = subprocess.run([os.path.abspath(arguments.vantor), "--show"], cwd=work, stdout=full,
                                    stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        h.check(result.returncode == 1 and result.stderr.startswith(b"vantor: write error: "),
                f"--show > /dev/full: {result.returncode} {result.stderr!r}")
        # Into a pipe whose reader has gone: 1 and the reason, not SIGPIPE
        # (the child starts with SIGPIPE as a shell gives it, not ignored
        # as Python has it). --set's lines come after its write, which stands.
        for args in (["--help"], ["--version"], ["--completions", "bash"], ["--show"], ["--show", "--json"],
                     ["--set", "sort=by Date"]):
            reader, writer = os.pipe()
            os.close(reader)
            result = subprocess.run([os.path.abspath(arguments.vantor), *args], cwd=work, stdout=writer,
                                    stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                    preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_DFL))
            os.close(writer)
            h.check(result.returncode == 1 and result.stderr.endswith(b"vantor: write error: Broken pipe\n"),
                    f"{args} into a closed pipe: {result.returncode} {result.stderr!r}")
        code, out, _ = vantor(arguments, ["--show"], work)
        h.check("sort=by Date\n" in out, "the --set into a closed pipe did not write")

        # The copy next to vantor in a directory of 300 bytes, and along a
        # PATH whose entry lies past byte 32 000: found from elsewhere.
        deep = session.path(os.path.join("x" * 100, "y" * 100, "z" * 80))
        os.makedirs(deep)
        shutil.copy(arguments.vantor, os.path.join(deep, "vantor"))
        subprocess.run([arguments.sample_maker, os.path.join(deep, "ZUMO.EXE")], check=True)
        nowhere = session.path("nowhere")
        os.makedirs(nowhere)
        result = subprocess.run([os.path.join(deep, "vantor"), "--show"], cwd=nowhere, capture_output=True,
                                env=h.environment(PATH="/usr/bin:/bin"))
        h.check(result.returncode == 0 and result.stdout.startswith(f"file={deep}/ZUMO.EXE\n".encode()),
                f"the own directory of {len(deep)} bytes: {result.returncode} {result.stderr!r}")
        long_path = ":".join(f"/nonexistent/{n}" for n in range(3000)) + ":" + deep
        code, out, errors = vantor(arguments, ["--show"], nowhere, env=h.environment(PATH=long_path))
        h.check(code == 0 and out.startswith(f"file={deep}/ZUMO.EXE\n"),
                f"a PATH entry past byte {len(long_path) - len(deep)}: {code} {errors}")

        # The manual's example: one copy's colours into every copy of a tree.
        if shutil.which("bash"):
            tree = session.path("tree")
            for sub in ["a", "b/c"]:
                os.makedirs(os.path.join(tree, sub))
                subprocess.run([arguments.sample_maker, os.path.join(tree, sub, "zumo.exe")], check=True)
            os.makedirs(session.path("a"))
            master = session.path("a/ZUMO.EXE")  # the one copy, as the manual names it
            subprocess.run([arguments.sample_maker, master], check=True)
            code, _, errors = vantor(arguments, ["--file", master, "--set", "colour.prompts=1E", "mono.tagged=70"],
                                     work)
            h.check(code == 0, f"setting the master's colours: {errors}")
            script = ("mapfile -t c < <(vantor --file a/ZUMO.EXE --show | grep -E '^(colour|mono)')\n"
                      "find tree -iname zumo.exe -exec vantor --set \"${c[@]}\" --file {} \\;\n")
            env = h.environment(PATH=f"{os.path.dirname(os.path.abspath(arguments.vantor))}:/usr/bin:/bin")
            result = subprocess.run(["bash", "-c", script], capture_output=True, env=env, cwd=session.scratch)
            h.check(result.returncode == 0, f"the example: {result.stderr!r}")
            _, master_listing, _ = vantor(arguments, ["--file", master, "--show"], work)
            colours = [line for line in master_listing.splitlines() if line.startswith(("colour.", "mono."))]
            for sub in ["a", "b/c"]:
                copy = os.path.join(tree, sub, "zumo.exe")
                _, copy_listing, _ = vantor(arguments, ["--file", copy, "--show"], work)
                h.check([line for line in copy_listing.splitlines() if line.startswith(("colour.", "mono."))]
                        == colours, f"{copy} has other colours:\n{copy_listing}")
                h.check("colour.prompts=1E" in copy_listing, f"{copy}:\n{copy_listing}")

        # The manual's fleet example: a configured copy's listing, less the
        # lines the example leaves out, given to a copy not yet configured;
        # the first run says what it changed, the second finds nothing to
        # change and writes nothing, and the copy lists as the master does.
        fleet = session.path("fleet")
        os.makedirs(fleet)
        master, copy = os.path.join(fleet, "MASTER.EXE"), os.path.join(fleet, "COPY.EXE")
        for path in (master, copy):
            subprocess.run([arguments.sample_maker, path], check=True)
        code, _, errors = vantor(arguments, ["--file", master, "--set", "sort=by Date", "colour.border=1E",
                                             "novice=intermediate"], work)
        h.check(code == 0, f"configuring the master: {errors}")
        _, master_listing, _ = vantor(arguments, ["--file", master, "--show"], work)
        left_out = manual_fleet_filter()
        settings = [line for line in master_listing.splitlines() if not left_out.match(line)]
        os.utime(copy, ns=(STAMP_NS, STAMP_NS))
        code, out, errors = vantor(arguments, ["--file", copy, "--set", *settings], work)
        h.check(code == 0 and errors == "" and out == "version: 3.1H -> M3.1H\nmarked: no -> yes\n"
                "sort: by Name -> by Date\ncolour.border: 07 -> 1E\nnovice: novice -> intermediate\n",
                f"the fleet's first run: {code} {errors!r}\n{out}")
        configured = open(copy, "rb").read()
        code, out, errors = vantor(arguments, ["--file", copy, "--set", *settings], work)
        h.check((code, out, errors) == (0, "", ""), f"the fleet's second run: {code} {out!r} {errors!r}")
        h.check(open(copy, "rb").read() == configured and os.stat(copy).st_mtime_ns == STAMP_NS,
                "the fleet's second run wrote")
        _, copy_listing, _ = vantor(arguments, ["--file", copy, "--show"], work)
        h.check(copy_listing.splitlines()[1:] == master_listing.splitlines()[1:],
                f"the copy lists otherwise than the master:\n{copy_listing}")

        # On a terminal: the lines and nothing else, the terminal as found.
        session.run_vantor(arguments.vantor, args=["--show"], directory=work)
        session.expect_end(0, "--show on a terminal")
        screen = session.capture()
        h.check("inv=ascending\nmse=recognize\n" in screen, f"--show on a terminal:\n{screen}")
        h.check("Install Brisko" not in screen, screen)


if __name__ == "__main__":
    h.main(test)
