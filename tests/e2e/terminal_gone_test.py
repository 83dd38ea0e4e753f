"""The terminal goes away while a question is asked: the pane is killed
while "/NOVICE" waits for its answer. The run must end (no process left
behind, no hang) and the target must be untouched, byte for byte and stamp
for stamp."""

import os

from tmux_harness import WAIT, Session, check, main, wait_until


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def test(arguments):
    with Session("gone") as session:
        work, target = session.write_sample(arguments.sample_maker, mtime_ns=1_500_000_000_987_654_321)
        before = open(target, "rb").read()
        stamp = os.stat(target).st_mtime_ns

        session.run_vantor(arguments.vantor, args=["/NOVICE"], directory=work)
        session.wait_for_text("BRISKO currently in NOVICE mode... Change to INTERMEDIATE?  Y/[N]")
        pid = session.pid()
        check(alive(pid), "vantor is not running at the question")
        session.tmux("kill-pane", "-t", "e2e")
        wait_until(lambda: not alive(pid), WAIT, "vantor to end once its terminal is gone")
        check(open(target, "rb").read() == before, "the target was changed")
        check(os.stat(target).st_mtime_ns == stamp, "the target's modification time changed")


if __name__ == "__main__":
    main(test)
