"""Runs every shell session of the README and of the documents behind it
that uses the chanbase tool, as it stands, and compares what each command
prints (stdout and stderr as a terminal shows them) with the lines below it.

    readme_sessions.py README.md [DOCUMENT.md...] TOOL   (TOOL: the built chanbase)

A section's session runs in a scratch folder of its own; one that does not
start with `chanbase sample` finds the sample as channels.db there, as its
text assumes. `$ cat FILE` of a file the session has not made writes the
lines shown into FILE (the session shows a file the user wrote). The
Python session has a test of its own (python/tests/test_readme.py)."""

import difflib
import os
import subprocess
import sys
import tempfile


def sessions(readme):
    """Yields (section title, [(line number, command, [output lines])])."""
    title, commands = None, []
    lines = open(readme, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("#"):
            if commands:
                yield title, commands
            title, commands = line, []
        elif line.startswith("    $ "):
            number, command, shown = i + 1, line[6:], []
            while (i + 1 < len(lines) and lines[i + 1].startswith("    ")
                   and not lines[i + 1].startswith("    $ ")):
                i += 1
                shown.append(lines[i][4:])
            commands.append((number, command, shown))
        i += 1
    if commands:
        yield title, commands


def main(documents, tool):
    tool_dir = os.path.dirname(os.path.abspath(tool))
    env = dict(os.environ, PATH=tool_dir + os.pathsep + os.environ["PATH"],
               LC_ALL="C.UTF-8")
    failures = ran = 0
    for readme, title, commands in ((d, t, c) for d in documents
                                    for t, c in sessions(d)):
        if not any(c.startswith("chanbase ") for _, c, _ in commands):
            continue
        if any(c == "python3" for _, c, _ in commands):
            continue
        with tempfile.TemporaryDirectory() as work:
            if not commands[0][1].startswith("chanbase sample "):
                subprocess.run(["chanbase", "sample", "channels.db"], cwd=work,
                               env=env, check=True, capture_output=True)
            for number, command, shown in commands:
                words = command.split()
                if (len(words) == 2 and words[0] == "cat"
                        and not os.path.exists(os.path.join(work, words[1]))):
                    with open(os.path.join(work, words[1]), "w",
                              encoding="utf-8") as f:
                        f.write("\n".join(shown) + "\n")
                    continue
                done = subprocess.run(["bash", "-c", "{ " + command + "\n} 2>&1"],
                                      cwd=work, env=env, capture_output=True)
                ran += 1
                got = done.stdout.decode("utf-8", "replace").split("\n")
                if got and got[-1] == "":
                    got.pop()
                if got != shown:
                    failures += 1
                    print(f"{os.path.relpath(readme)}:{number} "
                          f"({title.lstrip('# ')}): $ {command}")
                    for diff in difflib.unified_diff(shown, got, "document",
                                                     "the tool", lineterm=""):
                        print("    " + diff)
    print(f"{ran} commands of the sessions of {len(documents)} documents run, "
          f"{failures} differ")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:-1], sys.argv[-1]))
