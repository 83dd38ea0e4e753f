"""The typical run on the sample target in a real terminal: Enter on the sort
choice, down to Exit, Enter, "Y". The file must change only at the sort
choice and the version, keep its size and its modification time to the
nanosecond, and the terminal must be left as it was found."""

import os

from tmux_harness import Session, check, main


def test(arguments):
    with Session("typical") as session:
        work, target = session.write_sample(arguments.sample_maker, mtime_ns=1_600_000_000_123_456_789)
        before = open(target, "rb").read()
        stamp = os.stat(target).st_mtime_ns
        block = before.find(b"COLORS=")
        check(block > 0, "the sample target has no defaults block")

        session.run_vantor(arguments.vantor, directory=work)
        session.wait_for_text("Install Brisko version 3.1H program defaults...")
        check("= by Name" in session.row(4), f"row 4: {session.row(4)!r}")
        session.send("Enter")
        session.wait_for_text("= by Extension")
        session.send(*["Down"] * 7)
        session.send("Enter")
        session.wait_for_text("Do you want to write new defaults to Brisko?  Y/[N]")
        # The question stands above the summary's lines in the same frame,
        # which the pane may be taking in still.
        session.wait_for_text("SortChoice.......... by Extension")
        session.wait_for_text("File mask........... *.*")
        session.type("y")
        session.expect_end(0)

        after = open(target, "rb").read()
        check(len(after) == len(before), "the size changed")
        changed = [i for i in range(len(before)) if before[i] != after[i]]
        allowed = set(range(block + 37, block + 39)) | set(range(block + 127, block + 134))
        check(set(changed) <= allowed, f"bytes changed outside the values: {changed}")
        check(after[block + 37:block + 39] == b"\x02\x00", f"sort bytes {after[block + 37:block + 39]!r}")
        check(after[block + 127:block + 133] == b"\x05M3.1H", f"version {after[block + 127:block + 134]!r}")
        check(os.stat(target).st_mtime_ns == stamp, "the modification time changed")


if __name__ == "__main__":
    main(test)
