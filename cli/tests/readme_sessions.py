"""Runs the shell sessions of the README and of the documents behind it as
a person types them, and compares what each command prints (stdout and
stderr as a terminal shows them) with the lines below it.

    readme_sessions.py README.md [DOCUMENT.md...] TOOL   (TOOL: the built chanbase)

A session is the `$ ` commands under one heading. Each document runs top
to bottom in one shell started in an empty folder, as a reader who types
all of it does; then each session runs alone in an empty folder of its own,
as a reader who starts at its heading does, so that none leans on a file
an earlier one made. Nothing is made for them: a session writes its own
files (a here-document for a script). The Python session, typed into
python3, has a test of its own (python/tests/test_readme.py)."""

import difflib
import os
import re
import subprocess
import sys
import tempfile

HERE_DOCUMENT = re.compile(r"<<-?\s*(['\"]?)([A-Za-z_][A-Za-z0-9_]*)\1")


def sessions(document):
    """Yields (heading, [(line number, command, [output lines])]) for every
    heading with commands under it; a command that opens a here-document
    takes the lines up to its end word with it."""
    title, commands = None, []
    lines = open(document, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("#"):
            if commands:
                yield title, commands
            title, commands = line.lstrip("# "), []
        elif line.startswith("    $ "):
            number, command, shown = i + 1, line[6:], []
            opened = HERE_DOCUMENT.search(command)
            if opened:
                while i + 1 < len(lines) and lines[i + 1].startswith("    "):
                    i += 1
                    command += "\n" + lines[i][4:]
                    if lines[i][4:] == opened.group(2):
                        break
            while (i + 1 < len(lines) and lines[i + 1].startswith("    ")
                   and not lines[i + 1].startswith("    $ ")):
                i += 1
                shown.append(lines[i][4:])
            commands.append((number, command, shown))
        i += 1
    if commands:
        yield title, commands


def typed(commands, env):
    """Each command's output, the commands typed one after another into one
    shell in a new empty folder."""
    script = ["exec 2>&1"]
    for n, (_, command, _) in enumerate(commands):
        script += ["{ " + command, "}", f"printf '\\0%d\\0' {n}"]
    # The script lies outside the folder, which stays the reader's: empty
    # at first, then holding what the commands made.
    with tempfile.TemporaryDirectory() as work, \
            tempfile.TemporaryDirectory() as aside:
        path = os.path.join(aside, "session.sh")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        try:
            done = subprocess.run(["bash", "--noprofile", "--norc", path],
                                  cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=300)
            printed = done.stdout
        except subprocess.TimeoutExpired as stopped:
            # A command that hangs fails it and those after it.
            printed = stopped.stdout or b""
    outputs = printed.decode("utf-8", "replace").split("\0")
    got = [None] * len(commands)
    for k in range(0, len(outputs) - 1, 2):
        got[int(outputs[k + 1])] = outputs[k]
    return got


def compare(document, title, commands, got, how):
    """Prints the commands whose output is not the one shown; returns how
    many."""
    failures = 0
    for (number, command, shown), output in zip(commands, got):
        lines = ["(the shell never got here)"] if output is None \
            else output.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        if lines != shown:
            failures += 1
            first = command.split("\n")[0]
            print(f"{os.path.relpath(document)}:{number} ({title}; {how}): "
                  f"$ {first}")
            for diff in difflib.unified_diff(shown, lines, "document",
                                             "the tool", lineterm=""):
                print("    " + diff)
    return failures


def main(documents, tool):
    tool_dir = os.path.dirname(os.path.abspath(tool))
    env = dict(os.environ, PATH=tool_dir + os.pathsep + os.environ["PATH"],
               LC_ALL="C.UTF-8")
    failures = ran = 0
    for document in documents:
        shell = [(t, c) for t, c in sessions(document)
                 if not any(command == "python3" for _, command, _ in c)]
        if not shell:
            continue
        everything = [(t, c) for t, session in shell for c in session]
        got = typed([c for _, c in everything], env)
        ran += len(everything)
        for (title, command), output in zip(everything, got):
            failures += compare(document, title, [command], [output],
                                "the document top to bottom")
        for title, commands in shell:
            failures += compare(document, title, commands,
                                typed(commands, env), "this session alone")
    print(f"{ran} commands of the sessions of {len(documents)} documents run, "
          f"top to bottom and each session alone; {failures} differ")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:-1], sys.argv[-1]))
