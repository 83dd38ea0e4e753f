"""The set-up commands on a fresh source tree.

`tools/ensure-deps.sh` asks for what one command needs: with nothing on PATH
it installs (as root, through apt-get) only the program's packages for
`make demo` and the test tools only for `make test`, and for `make install`
names what is missing without installing anything.

On a copy of the source as a fresh clone holds it (the files git tracks, or
outside a git work tree every file but the build trees): `make` builds
vantor and the sample-target maker and no other program; `make demo` with
piped keys runs in its one scratch directory in the build tree and names it
after the run; `make install` under a temporary PREFIX puts a stripped
program, the manual page and the shell completions there, and `make
uninstall` takes away exactly what the install added, directories included.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

SOURCE = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PROGRAM_PACKAGES = {"cmake", "ninja-build", "g++"}
TEST_TOOLS = {"tmux", "python3", "git", "mandoc", "clang"}


def run(command, timeout=60, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout, **kwargs)


def check_ensure_deps(scratch):
    """Runs the script with a PATH that holds only a fake apt-get and a fake
    id that says root, so every tool counts as missing."""
    fake = os.path.join(scratch, "fakebin")
    os.mkdir(fake)
    calls = os.path.join(scratch, "apt-get.calls")
    for name, body in (("apt-get", f'echo "$*" >> {calls}'), ("id", "echo 0")):
        with open(os.path.join(fake, name), "w") as f:
            f.write(f"#!/bin/sh\n{body}\n")
        os.chmod(os.path.join(fake, name), 0o755)
    bash = shutil.which("bash")
    env = {"PATH": fake, "HOME": scratch}

    def ensure(purpose):
        if os.path.exists(calls):
            os.remove(calls)
        result = run([bash, os.path.join(SOURCE, "tools", "ensure-deps.sh"), purpose], env=env)
        installed = set()
        if os.path.exists(calls):
            with open(calls) as f:
                for line in f:
                    words = line.split()
                    if words[:1] == ["install"]:
                        installed |= {w for w in words[1:] if not w.startswith("-")}
        return result, installed

    result, installed = ensure("install")
    h.check(result.returncode == 1, f"ensure-deps install ended with {result.returncode}")
    h.check(not installed and not os.path.exists(calls), "ensure-deps install ran apt-get")
    named = set(result.stderr.split())
    h.check(PROGRAM_PACKAGES <= named and not TEST_TOOLS & named,
            f"ensure-deps install should name the program's packages only:\n{result.stderr}")

    result, installed = ensure("demo")
    h.check(result.returncode == 0, f"ensure-deps demo ended with {result.returncode}: {result.stderr}")
    h.check(PROGRAM_PACKAGES <= installed and not TEST_TOOLS & installed,
            f"ensure-deps demo installed {sorted(installed)}")

    result, installed = ensure("test")
    h.check(result.returncode == 0, f"ensure-deps test ended with {result.returncode}: {result.stderr}")
    h.check(PROGRAM_PACKAGES | TEST_TOOLS <= installed, f"ensure-deps test installed {sorted(installed)}")


def source_files():
    """The files git tracks (as a clone would hold them once the changes in
    progress are committed), or, in an unpacked source tree, every file but
    the build trees."""
    listed = run(["git", "-C", SOURCE, "ls-files", "-z"])
    if listed.returncode == 0:
        return list(filter(None, listed.stdout.split("\0")))
    names = []
    for directory, subdirectories, files in os.walk(SOURCE):
        if directory == SOURCE:
            subdirectories[:] = [d for d in subdirectories if d != "build" and not d.startswith("build-")]
        names += [os.path.relpath(os.path.join(directory, name), SOURCE) for name in files]
    return names


def fresh_tree(scratch):
    tree = os.path.join(scratch, "vantor")
    for name in source_files():
        source = os.path.join(SOURCE, name)
        if not os.path.lexists(source):
            continue  # deleted in the work tree
        os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
        shutil.copy2(source, os.path.join(tree, name), follow_symlinks=False)
    return tree


def programs_in(build):
    found = set()
    for directory, subdirectories, files in os.walk(build):
        subdirectories[:] = [d for d in subdirectories if d != "CMakeFiles"]
        for name in files:
            path = os.path.join(directory, name)
            if os.access(path, os.X_OK) and not os.path.islink(path):
                with open(path, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        found.add(os.path.relpath(path, build))
    return found


def sections(path):
    result = run(["readelf", "-S", "-W", path])
    h.check(result.returncode == 0, f"readelf {path}: {result.stderr}")
    return {word for word in result.stdout.split() if word.startswith(".")}


def tree_of(root):
    entries = set()
    for directory, subdirectories, files in os.walk(root):
        for name in subdirectories:
            entries.add(os.path.relpath(os.path.join(directory, name), root) + "/")
        for name in files:
            entries.add(os.path.relpath(os.path.join(directory, name), root))
    return entries


def make(tree, *arguments, timeout=120, **kwargs):
    # A make of its own, not a part of the one that may have started ctest.
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    result = run(["make", "-C", tree, "--no-print-directory", "JOBS=2", *arguments],
                 timeout=timeout, env=env, **kwargs)
    h.check(result.returncode == 0, f"make {' '.join(arguments)} failed:\n{result.stdout}\n{result.stderr}")
    return result


def check_fresh_tree(scratch):
    tree = fresh_tree(scratch)
    make(tree, timeout=900)
    built = programs_in(os.path.join(tree, "build"))
    h.check(built == {"release/vantor", "release/vantor-sample-target"},
            f"plain make built these programs: {sorted(built)}")

    # The demo's build is that same build; with keys piped the run is in
    # batch mode, and Esc at the menu ends it normally.
    demo = make(tree, "demo", input="\x1b")
    scratch_dir = os.path.join(tree, "build", "release", "demo")
    h.check(os.path.isfile(os.path.join(scratch_dir, "ZUMO.EXE")), "no sample target in the demo directory")
    lines = demo.stdout.rstrip("\n").split("\n")
    h.check(lines[-2:] == ["vantor ended with exit code 0",
                           f"Scratch directory with the sample target ZUMO.EXE: {scratch_dir}"],
            f"make demo ended with:\n{demo.stdout}")

    prefix = os.path.join(scratch, "prefix")
    os.makedirs(os.path.join(prefix, "share", "man"))
    with open(os.path.join(prefix, "share", "man", "other.1"), "w") as f:
        f.write("a page the install did not put there\n")
    before = tree_of(prefix)
    make(tree, "install", f"PREFIX={prefix}")
    installed = os.path.join(prefix, "bin", "vantor")
    completions = {"share/bash-completion/", "share/bash-completion/completions/",
                   "share/bash-completion/completions/vantor", "share/zsh/", "share/zsh/site-functions/",
                   "share/zsh/site-functions/_vantor", "share/fish/", "share/fish/vendor_completions.d/",
                   "share/fish/vendor_completions.d/vantor.fish"}
    h.check(tree_of(prefix) - before == {"bin/", "bin/vantor", "share/man/man1/", "share/man/man1/vantor.1"}
            | completions, f"make install added {sorted(tree_of(prefix) - before)}")
    built_sections = sections(os.path.join(tree, "build", "release", "vantor"))
    h.check(".debug_info" in built_sections, "the built program has no debug information to strip")
    h.check(not {".symtab", ".debug_info"} & sections(installed), "the installed program is not stripped")
    version = run([installed, "--version"])
    h.check(version.returncode == 0 and "vantor" in version.stdout, f"installed --version: {version}")

    make(tree, "uninstall")
    h.check(tree_of(prefix) == before, f"make uninstall left {sorted(tree_of(prefix) ^ before)}")


def test(arguments):
    with tempfile.TemporaryDirectory(prefix="vantor-setup-") as scratch:
        scratch = os.path.realpath(scratch)  # as make's CURDIR names it
        check_ensure_deps(scratch)
        check_fresh_tree(scratch)


if __name__ == "__main__":
    h.main(test)
