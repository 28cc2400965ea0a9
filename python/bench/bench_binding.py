"""The binding's speed on a full database (200 satellites, 3000
transponders, 4000 programs), printed as a table with the targets:

    python3 python/bench/bench_binding.py TOOL

TOOL is the chanbase tool, which writes the sample the full database grows
from; CHANBASE_LIBRARY and CHANBASE_TOOL_LIBRARY name the libraries. Each
figure is the median of many calls, the worst beside it where one call is
timed; a run takes a few seconds."""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

import chanbase  # noqa: E402
from chanbase import _tool  # noqa: E402
from chanbase._records import (  # noqa: E402
    PROG_CAPACITY, SAT_CAPACITY, TP_CAPACITY)


def full_database(tool, folder):
    sample = os.path.join(folder, "sample.db")
    subprocess.run([tool, "sample", sample], check=True,
                   stdout=subprocess.DEVNULL)
    full = os.path.join(folder, "full.db")
    with chanbase.open(sample) as db:
        sat = db.satellites[0]
        while len(db.satellites) < SAT_CAPACITY:
            db.add(sat)
        tp = db.transponders[0]
        while len(db.transponders) < TP_CAPACITY:
            db.add(tp)
        progs = db.programs
        n = 0
        while len(db.programs) < PROG_CAPACITY:
            db.add(progs[n % len(progs)].replace(name=f"Program {n:04d}"))
            n += 1
        db.save(full)
    return full


def each(calls, run):
    times = []
    for i in range(calls):
        start = time.perf_counter()
        run(i)
        times.append(time.perf_counter() - start)
    return statistics.median(times), max(times)


def once(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def shown(seconds):
    if seconds < 1e-3:
        return f"{seconds * 1e6:.1f} us"
    if seconds < 1:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds:.2f} s"


def main():
    tool = sys.argv[1]
    rows = []

    def row(what, median, worst, target):
        verdict = "" if target is None else (
            "ok" if median <= target else "MISSED")
        rows.append((what, shown(median), shown(worst) if worst else "-",
                     f"<= {shown(target)}" if target else "", verdict))

    with tempfile.TemporaryDirectory() as folder:
        full = full_database(tool, folder)
        before = chanbase.read(full)
        with chanbase.open(full) as db:
            progs = db.programs
            n = len(progs)
            assert n == PROG_CAPACITY, n

            def rename(i):
                db.rename(db.programs[i % n].node_id, f"R{i:05d}")
                db.programs[i % n]
            row("one rename, then db.programs", *each(2000, rename), 1e-4)

            def move(i):
                db.move([db.programs[(i * 7919) % n]],
                        to_index=(i * 104729) % n)
                db.programs[0]
            row("one move, then db.programs", *each(300, move), 1e-3)

            ids = [p.node_id for p in db.programs]
            loop = once(lambda: [db.rename(i, f"L{i:05d}") for i in ids])
            row("4000 renames, one call each", loop, None, 1.0)
            many = once(lambda: db.rename_many(
                [(i, f"M{i:05d}") for i in ids]))
            row("4000 renames, rename_many", many, None, 1.0)
            half = [p.node_id for p in db.programs[::2]]
            row("move 2000 programs in one call",
                once(lambda: db.move(half, to_index=0)), None, None)
            row("diff against the file",
                once(lambda: db.diff(before)), None, None)
            row("export csv", once(lambda: db.export("csv")), None, None)
            row("check", once(db.check), None, None)
            row("delete 2000 programs in one call",
                once(lambda: db.delete(half)), None, None)

        def open_and_read():
            with chanbase.open(full) as db:
                db.programs
        row("open and read every record", once(open_and_read), None, None)

        # One program at a time, as a script of moves makes them, each
        # run on the file as saved; beside them the same moves made by
        # calling the library straight through ctypes, the least a call
        # from Python costs.
        moves = [(k * 7919 % 4000, (k * 104729 + 17) % 4000)
                 for k in range(4000)]
        with chanbase.open(full) as db:
            lib = _tool.lib()

            def direct():
                for prog, index in moves:
                    lib.SelectNode(2, prog)
                    lib.MoveSelectedNodesToPositionByVisibleIndex(2, index)
            library = once(direct)
        with chanbase.open(full) as db:
            def one_by_one():
                for prog, index in moves:
                    db.move(prog, to_index=index)
                db.programs
            row("4000 moves of one program, then db.programs",
                once(one_by_one), None, 2 * library)
        row("the same moves, the library called directly", library, None,
            None)

    print(f"{'Python binding, full database':<40} {'median':>10} "
          f"{'worst':>10}  target")
    for what, median, worst, target, verdict in rows:
        print(f"{what:<40} {median:>10} {worst:>10}  {target} {verdict}"
              .rstrip())


if __name__ == "__main__":
    main()
