"""A failed file operation in a real terminal: a target whose "COLORS=" has
only 200 bytes after it makes the read of the defaults block fail. The
report stands on the screen, the exit code is the error number, and the
terminal is left as it was found."""

import os

from tmux_harness import Session, check, main


def test(arguments):
    with Session("runtime-error") as session:
        work = session.path("work")
        os.makedirs(work)
        data = bytearray(b"x" * 1000)
        at = len(data) - 200
        data[at - 1:at + 7] = b"\x07COLORS="
        with open(os.path.join(work, "zumo.exe"), "wb") as f:
            f.write(data)

        session.run_vantor(arguments.vantor, directory=work)
        session.wait_for_text("Runtime error 100 at 0003:")
        session.expect_end(100)
        screen = session.capture()
        check(screen.startswith("VANTOR 1.7: For Brisko versions 3.1H or newer."), screen)
        check(open(os.path.join(work, "zumo.exe"), "rb").read() == bytes(data), "the file changed")


if __name__ == "__main__":
    main(test)
