"""The shell completions `vantor --completions SHELL` prints (and `make
install` installs), loaded into each shell that is installed: bash and zsh
in tmux, completing with Tab on a real command line, fish through its
`complete -C`. Each offers every option and switch --help names, the
setting names of --set and the words of their values, in any case; a
shell that is not installed is skipped, said on standard output."""

import os
import re
import shlex
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

SHELLS = ("bash", "zsh", "fish")


def script_of(arguments, shell):
    result = subprocess.run([arguments.vantor, "--completions", shell], capture_output=True, text=True)
    h.check(result.returncode == 0 and result.stderr == "", f"--completions {shell}: {result}")
    return result.stdout


def check_every_option_offered(arguments, scripts):
    usage = subprocess.run([arguments.vantor, "--help"], capture_output=True, text=True).stdout
    words = set(re.findall(r"(?<![\w-])--[a-z]+(?:-[a-z]+)*", usage))
    words |= set(re.findall(r"(?<![\w.])/[A-Z]+\b", usage))
    h.check({"--show", "--set", "--completions", "/NOVICE"} <= words, f"words read from --help: {words}")
    for shell, script in scripts.items():
        for word in words:
            form = f"-l {word[2:]}" if shell == "fish" and word.startswith("--") else word  # fish: -l NAME
            h.check(re.search(rf"(?<![\w/-]){re.escape(form)}(?![\w-])", script),
                    f"the {shell} completions do not offer {word}")
    bad = subprocess.run([arguments.vantor, "--completions", "tcsh"], capture_output=True, text=True)
    h.check(bad.returncode == 2 and "tcsh" in bad.stderr, f"--completions tcsh: {bad}")


def wait_for_empty_line(session):
    h.wait_until(lambda: session.capture().rstrip().endswith("$"), h.WAIT, "an empty command line", session.capture)


def complete_in_tmux(session, line, expected):
    """Types `line`, presses Tab, and waits for the command line to read
    `expected`; then empties the line."""
    session.type(line)
    session.send("Tab")
    session.wait_for_text("$ " + expected)
    session.send("C-u")
    wait_for_empty_line(session)


def interactive(shell, arguments, script):
    with h.Session(f"completions-{shell}") as s:
        directory = s.path("completions")
        os.makedirs(directory)
        if shell == "bash":
            path = os.path.join(directory, "vantor")
            start = "bash --norc --noprofile -i"
            load = f"source {path}"
        else:
            path = os.path.join(directory, "_vantor")
            start = "zsh -f -i"
            load = f"fpath=({directory} $fpath); autoload -U compinit; compinit -u -D"
        with open(path, "w") as f:
            f.write(script)
        env = {"PATH": "/usr/bin:/bin", "HOME": s.scratch, "TERM": "xterm-256color", "LANG": "C.UTF-8",
               "PS1": "$ ", "HISTFILE": "/dev/null"}
        words = " ".join(shlex.quote(f"{k}={v}") for k, v in env.items())
        s.start_shell_command(f"cd {s.scratch} && exec env -i {words} {start}")
        s.wait_for_text("$")
        s.type(load)
        s.send("Enter")
        s.type("echo loaded")
        s.send("Enter")
        s.wait_for_text("\nloaded")
        s.send("C-l")
        wait_for_empty_line(s)
        complete_in_tmux(s, "vantor --sh", "vantor --show")
        complete_in_tmux(s, "vantor /NOV", "vantor /NOVICE")
        complete_in_tmux(s, "vantor --file x --set so", "vantor --file x --set sort=")
        complete_in_tmux(s, "vantor --set sort=by\\ Ext", "vantor --set sort=by\\ Extension")
        complete_in_tmux(s, "vantor --set mse=ign", "vantor --set mse=ignore")
        complete_in_tmux(s, "vantor --set mono.key", "vantor --set mono.key_letters=")
        complete_in_tmux(s, "vantor --set vid=cg", "vantor --set vid=CGA")  # any case
        complete_in_tmux(s, "vantor --completions fi", "vantor --completions fish")


def fish(arguments, script):
    directory = os.path.join(os.path.dirname(os.path.abspath(arguments.vantor)), "completions-test")
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, "vantor.fish")
    with open(path, "w") as f:
        f.write(script)

    def candidates(line):
        result = subprocess.run(["fish", "--no-config", "-c", f"source {path}; complete -C {line!r}"],
                                capture_output=True, text=True, env={"PATH": "/usr/bin:/bin", "HOME": directory})
        h.check(result.returncode == 0 and result.stderr == "", f"fish on {line!r}: {result}")
        return [entry.split("\t")[0] for entry in result.stdout.splitlines()]

    for line, wanted in [("vantor --sh", ["--show"]), ("vantor /NOV", ["/NOVICE"]),
                         ("vantor --set so", ["sort="]), ("vantor --set sort=by", ["sort=by Name", "sort=by Date"]),
                         ("vantor --set mse=", ["mse=recognize", "mse=ignore"]),
                         ("vantor --completions ", ["bash", "zsh", "fish"])]:
        got = candidates(line)
        h.check(all(w in got for w in wanted), f"fish completes {line!r} as {got}, not with {wanted}")
    h.check("/NOVICE" not in candidates("vantor --set sort=1 /NOV"), "fish offers a switch among the pairs")


def test(arguments):
    scripts = {shell: script_of(arguments, shell) for shell in SHELLS}
    check_every_option_offered(arguments, scripts)
    for shell in SHELLS:
        if not shutil.which(shell):
            print(f"{shell} is not installed: its completions are not loaded")
        elif shell == "fish":
            fish(arguments, scripts[shell])
        else:
            interactive(shell, arguments, scripts[shell])


if __name__ == "__main__":
    h.main(test)
