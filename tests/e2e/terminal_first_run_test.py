"""First run in a terminal: no target anywhere, the file-name prompt, a name
that is not found either, then an empty answer back to the shell, with the
terminal's modes as they were and the prompt screen still visible. Also the
colour of the prompt (attribute 0x0E, yellow on black) as the terminal got it.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

PROMPT = h.FILE_NAME_PROMPT + "_" * 12


def colour_of_prompt(session):
    """The SGR that tmux reports in front of the prompt's first line."""
    first = session.capture(escapes=True).split("\n")[0]
    return first[:first.find("Zumo.exe")]


def test(arguments):
    with h.Session("first-run") as s:
        s.run_vantor(arguments.vantor)
        s.wait_for_text("Zumo.exe   not found...")
        s.wait_for_text(PROMPT)
        h.check(s.row(1).rstrip() == "Zumo.exe   not found...", f"row 1 is {s.row(1)!r}")
        h.check(s.row(2).rstrip() == PROMPT, f"row 2 is {s.row(2)!r}")
        sgr = colour_of_prompt(s)
        h.check("38;5;227" in sgr and "48;5;16" in sgr,
                f"prompt not yellow on black in 256 colours: {sgr!r}")

        s.type("abc")
        s.wait_for_text("abc" + "_" * 9)
        s.finish_at_prompt("abc")
        h.check(s.row(1).startswith("ABC.EXE not found..."), f"screen gone: {s.capture()!r}")
        h.check(s.row(2).startswith("Enter BRISKO version 3.x filename:"),
                f"screen gone: {s.capture()!r}")

    with h.Session("truecolour") as s:
        s.run_vantor(arguments.vantor, extra_env={"COLORTERM": "truecolor"})
        s.wait_for_text(PROMPT)
        sgr = colour_of_prompt(s)
        h.check("38;2;255;255;85" in sgr, f"prompt not 24-bit yellow: {sgr!r}")
        s.send("Enter")
        h.check(s.exit_code() == 0, "truecolour run did not end with 0")


if __name__ == "__main__":
    h.main(test)
