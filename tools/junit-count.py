"""Counts the test cases of JUnit XML reports (ctest, pytest, vitest and
Playwright write them) and prints "passed failed skipped seconds" over all
of them, seconds as the reports give the time of their runs.

    junit-count.py REPORT.xml...

A report that is missing or cannot be read makes the exit status 1."""

import sys
import xml.etree.ElementTree as ElementTree


def count(paths):
    passed = failed = skipped = 0
    seconds = 0.0
    for path in paths:
        root = ElementTree.parse(path).getroot()
        suites = [root] if root.get("time") else root.iter("testsuite")
        seconds += sum(float(s.get("time") or 0) for s in suites)
        for case in root.iter("testcase"):
            children = {child.tag for child in case}
            # ctest marks a case that did not run by its status alone.
            if children & {"failure", "error"} or case.get("status") == "fail":
                failed += 1
            elif "skipped" in children or case.get("status") in ("notrun", "disabled"):
                skipped += 1
            else:
                passed += 1
    return passed, failed, skipped, round(seconds)


if __name__ == "__main__":
    try:
        print(*count(sys.argv[1:]))
    except (OSError, ElementTree.ParseError) as e:
        print(e, file=sys.stderr)
        sys.exit(1)
