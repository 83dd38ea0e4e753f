"""The manual page and its short form: `cmake --install` puts bin/vantor,
share/man/man1/vantor.1 and the shell completions under the prefix; the page passes `mandoc -Tlint`
(its date included) and renders in groff without warnings;
`vantor --help` names every switch, exit status and environment variable
that the page describes, and `--version` the version the page is for. The
exit statuses of src/platform/pc/exit_status.h are the ones --help, the
page's EXIT STATUS and the README give: each is in --help and the page,
and neither the page nor the README gives another (but for the DOS error
numbers and the signals' statuses).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PAGE = os.path.join(ROOT, "docs", "vantor.1")
EXIT_STATUS_H = os.path.join(ROOT, "src", "platform", "pc", "exit_status.h")
README = os.path.join(ROOT, "README.md")
DOS_ERRORS = set(range(2, 9)) | {100, 101} | set(range(150, 163))
SIGNAL_STATUSES = set(range(129, 193))


def section(page, name):
    match = re.search(rf"^\.SH {name}\n(.*?)(?=^\.SH |\Z)", page, re.M | re.S)
    h.check(match, f"the manual page has no {name} section")
    return match.group(1)


def numbers(text):
    """The statuses a line names: numbers, "A to B" ranges among them."""
    found = set()
    for first, last in re.findall(r"(\d+)(?: to (\d+))?", text):
        found |= set(range(int(first), int(last or first) + 1))
    return found


def check_exit_statuses(page, help_text):
    with open(EXIT_STATUS_H) as f:
        defined = {int(n) for n in re.findall(r"^\s*kExit\w+ = (\d+),", f.read(), re.M)}
    h.check({0, 1, 2, 255} <= defined, f"statuses read from exit_status.h: {defined}")
    paragraph = help_text[help_text.index("Exit status:"):help_text.index("Environment:")]
    page_lines = re.findall(r"^\.B ([\d, to]+)$", section(page, "EXIT STATUS"), re.M)
    on_page = set().union(*(numbers(line) for line in page_lines))
    for status in sorted(defined):
        h.check(re.search(rf"\b{status}\b", paragraph), f"--help does not give exit status {status}")
        h.check(status in on_page, f"the manual's EXIT STATUS does not give {status}")
    stray = on_page - defined - DOS_ERRORS - SIGNAL_STATUSES
    h.check(not stray, f"the manual gives exit statuses exit_status.h does not define: {sorted(stray)}")
    with open(README) as f:
        readme = f.read()
    named = set().union(set(), *(numbers(m) for m in re.findall(r"exit (?:status|code)e?s? ([\d, to]+)", readme)))
    stray = named - defined - DOS_ERRORS - SIGNAL_STATUSES
    h.check(not stray, f"the README gives exit statuses exit_status.h does not define: {sorted(stray)}")


def test(arguments):
    with open(PAGE) as f:
        page = f.read()

    with tempfile.TemporaryDirectory(prefix="vantor-install-") as prefix:
        build = os.path.dirname(os.path.abspath(arguments.vantor))
        result = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                                capture_output=True, text=True)
        h.check(result.returncode == 0, f"cmake --install failed: {result.stderr}")
        for path in ("bin/vantor", "share/man/man1/vantor.1", "share/bash-completion/completions/vantor",
                     "share/zsh/site-functions/_vantor", "share/fish/vendor_completions.d/vantor.fish"):
            h.check(os.path.isfile(os.path.join(prefix, path)), f"{path} not installed")
        h.check(os.access(os.path.join(prefix, "bin/vantor"), os.X_OK), "bin/vantor not executable")

    h.check(shutil.which("mandoc"), "mandoc is not installed (tools/ensure-deps.sh test installs it)")
    result = subprocess.run(["mandoc", "-Tlint", PAGE], capture_output=True, text=True)
    h.check(result.returncode == 0 and not (result.stdout + result.stderr).strip(),
            f"mandoc -Tlint reports: {result.stdout}{result.stderr}")

    if shutil.which("groff"):
        result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", PAGE],
                                capture_output=True, text=True)
        h.check(result.returncode == 0 and not result.stderr.strip(),
                f"the manual page does not render cleanly: {result.stderr}")

    usage = subprocess.run([arguments.vantor, "--help"], capture_output=True, text=True)
    h.check(usage.returncode == 0, f"--help ended with {usage.returncode}")
    text = usage.stdout
    h.check(all(len(line) < 80 for line in text.splitlines()), "--help has lines over 79 columns")
    options = section(page, "OPTIONS")
    switches = set(re.findall(r"/[A-Z]+", options))
    switches |= {"--" + word for word in re.findall(r"\\-\\-([a-z]+)", options)}
    h.check(len(switches) >= 9, f"switches read from the page: {switches}")
    for switch in switches:
        h.check(switch in text, f"--help does not name {switch}")
    # Each status the page gives a line of its own (the runtime errors, a
    # range there, are named by their report).
    lines = re.findall(r"^\.B (\d+(?:, \d+)*)$", section(page, "EXIT STATUS"), re.M)
    statuses = {status for line in lines for status in line.split(", ")}
    for status in statuses | {"1", "75", "78", "255", "129", "130", "131", "143"}:
        h.check(re.search(rf"\b{status}\b", text), f"--help does not give exit status {status}")
    for variable in re.findall(r"^\.B(?:R)? ([A-Z_]+)", section(page, "ENVIRONMENT"), re.M):
        h.check(variable in text, f"--help does not name {variable}")
    h.check("vantor(1)" in text, "--help does not point to the manual page")
    check_exit_statuses(page, text)

    version = subprocess.run([arguments.vantor, "--version"], capture_output=True, text=True)
    page_version = re.search(r'^\.TH VANTOR 1 "[^"]*" "vantor ([0-9.]+)"', page, re.M)
    h.check(page_version and page_version.group(1) in version.stdout,
            f"--version says {version.stdout!r}, the page is for {page_version and page_version.group(1)}")


if __name__ == "__main__":
    h.main(test)
