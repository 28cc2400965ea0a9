"""The Windows tool on a console, under Wine: a name typed with accents is
taken as typed, and what the tool prints shows as the same characters on
the console, whatever the console's code page. Wine gives a program a
console when its streams are a terminal, so the tool runs on a
pseudo-terminal here and the test reads what the terminal got (Wine turns
the console's characters into UTF-8 for it).

    console_test.py WINE_RUN WINE TOOL WORK_DIR

WINE_RUN, the build's runner, makes the Wine prefix and the sample; WINE
then runs the tool on the terminal in that prefix."""

import os
import pty
import re
import shutil
import subprocess
import sys


def on_terminal(wine, tool, args, cwd, env):
    """What the terminal shows of `wine tool args`, without Wine's cursor
    codes and carriage returns."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execve(wine, [wine, tool] + args, env)
    shown = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the terminal's other end closed
            break
        if not chunk:
            break
        shown += chunk
    _, status = os.waitpid(pid, 0)
    # A cursor step forward passes over blank cells, which show as spaces.
    shown = re.sub(rb"\x1b\[([0-9]*)C",
                   lambda m: b" " * int(m.group(1) or b"1"), shown)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r", b"", shown)
    return os.waitstatus_to_exitcode(status), text.decode("utf-8", "replace")


def main(wine_run, wine, tool, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run([wine_run, tool, "sample", "c.db"], cwd=work, check=True,
                   capture_output=True)
    # The runner's settings, read from it: the same prefix, no windows.
    env = dict(os.environ, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    for line in open(wine_run, encoding="utf-8"):
        found = re.match(r"export (WINEPREFIX|WINEARCH)='([^']*)'", line)
        if found:
            env[found.group(1)] = found.group(2)

    failures = 0
    for args, expected in [
        (["rename", "c.db", "--prog", "10", "Café Müsik", "--encoding",
          "latin-1", "-o", "März.db"],
         'renamed program 10 "Café Musik" to "Café Müsik"\n'
         "wrote M\\xc3\\xa4rz.db: 3 satellites"),
        (["list", "März.db", "progs", "--sat", "1", "--encoding", "latin-1"],
         "   10  10      10    1   3     2     0  Café Müsik\n"),
        (["rename", "c.db", "--prog", "99", "Café", "--encoding", "utf-8",
          "-o", "x.db"],
         "chanbase: no program has ID 99"),
    ]:
        status, text = on_terminal(wine, tool, args, work, env)
        if expected not in text:
            failures += 1
            print(f"FAIL: chanbase {' '.join(args)} (status {status}) "
                  f"showed:\n{text}\nwhere this was expected:\n{expected}")
    print("console test:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
