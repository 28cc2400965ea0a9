"""The Python session of docs/python.md, run as it stands: its chanbase
commands through the tool, its Python lines as a doctest, in a scratch
folder."""

import doctest
import os
import shlex

import chanbase
from chanbase import _database
from conftest import run_tool

README = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "python.md")


def session_lines():
    lines = open(README, encoding="utf-8").read().splitlines()
    start = lines.index("## A Python session")
    block = []
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        if line.startswith("    ") or (block and not line):
            block.append(line[4:])
    return block


def test_the_readme_python_session_works(tmp_path, monkeypatch):
    lines = session_lines()
    python_from = lines.index("$ python3")
    monkeypatch.chdir(tmp_path)
    # The shell part: each `$ chanbase ...` and the output it shows.
    shell = lines[:python_from]
    commands = [i for i, line in enumerate(shell) if line.startswith("$ ")]
    assert commands, "the session runs no chanbase command"
    for n, i in enumerate(commands):
        end = commands[n + 1] if n + 1 < len(commands) else len(shell)
        argv = shlex.split(shell[i][2:])
        assert argv[0] == "chanbase"
        shown = "\n".join(shell[i + 1:end]).strip()
        assert run_tool(*argv[1:]).stdout.strip() == shown
    text = "\n".join(lines[python_from + 1:]) + "\n"
    test = doctest.DocTestParser().get_doctest(
        text, {}, "docs/python.md's session", README, 0)
    assert len(test.examples) > 10
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    try:
        result = runner.run(test)
    finally:
        chanbase.set_encoding(chanbase.Encoding.BYTES)
    assert result.failed == 0
    assert _database._open_database() is None
