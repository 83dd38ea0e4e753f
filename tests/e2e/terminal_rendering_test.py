"""How the colour picker's box, the sample display's half blocks and the
menu's highlight reach terminals of different kinds: UTF-8 box characters,
the line-drawing set without UTF-8 (never other non-ASCII bytes), and the
monochrome attributes where colour is unavailable or refused (NO_COLOR).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

SHIFT_OUT = "\x0e"  # how tmux marks cells drawn from the line-drawing set


def colour_parameters(captured):
    """The SGR parameters that set a colour, in tmux's capture with escapes."""
    found = []
    for parameters in re.findall(r"\x1b\[([0-9;]*)m", captured):
        for p in parameters.split(";"):
            if p and (30 <= int(p) <= 38 or 40 <= int(p) <= 48 or 90 <= int(p) <= 107):
                found.append(int(p))
    return found


def open_picker(s):
    """From the defaults menu: Colors, then the first colour item."""
    s.wait_for_text("Exit")
    menu = s.capture(escapes=True)
    for key in ("Up", "Up", "Enter"):
        s.send(key)
    s.wait_for_text("Restore colors")
    s.send("Enter")
    s.wait_for_text("Setting Path Name")
    return menu


def test(arguments):
    h.check(arguments.sample_maker, "needs --sample-maker to build a target")
    with tempfile.TemporaryDirectory(prefix="vantor-e2e-target-") as target:
        h.check(os.system(f"{arguments.sample_maker} {target}/ZUMO.EXE") == 0,
                "the sample maker failed")
        cases = [
            # name, TERM, LANG, extra environment
            ("utf-8, 256 colours", "xterm-256color", "C.UTF-8", {}),
            ("line drawing, 8 colours", "xterm", "C", {}),
            ("utf-8, NO_COLOR", "xterm-256color", "C.UTF-8", {"NO_COLOR": "1"}),
            ("line drawing, no colour", "vt100", "C", {}),
        ]
        for name, term, lang, env in cases:
            with h.Session("render") as s:
                s.run_vantor(arguments.vantor, term=term, lang=lang, extra_env=env,
                             directory=target)
                menu = open_picker(s)
                plain = s.capture()
                coloured = s.capture(escapes=True)
                utf8 = lang != "C"
                if utf8:
                    for piece in ("\u250c\u2500\u2500\u2500\u2510", "\u2502 x \u2502",
                                  "\u2514\u2500\u2500\u2500\u2518", "\u258c", "\u2590"):
                        h.check(piece in plain, f"{name}: {piece!r} missing:\n{plain}")
                else:
                    h.check(all(ord(c) < 128 for c in coloured),
                            f"{name}: non-ASCII sent:\n{coloured!r}")
                    h.check(SHIFT_OUT + "lqqq" in coloured and SHIFT_OUT + "mqqq" in coloured,
                            f"{name}: box not drawn from the line-drawing set:\n{coloured!r}")
                monochrome = "NO_COLOR" in env or term == "vt100"
                if monochrome:
                    h.check(not colour_parameters(menu + coloured),
                            f"{name}: colour sent to a monochrome terminal:\n{coloured!r}")
                    highlight = menu.split("\n")[3]
                    h.check("7m" in highlight and "Default Sort Choice" in highlight,
                            f"{name}: menu highlight not in reverse video: {highlight!r}")
                else:
                    h.check(colour_parameters(coloured), f"{name}: no colour:\n{coloured!r}")


if __name__ == "__main__":
    h.main(test)
