"""Checks that every relative link of the Markdown documents under a
folder leads to a file there: links to another document, to a part of one
(#...) and to an image.

    doc_links.py FOLDER"""

import os
import re
import sys

# [text](target) and ![alt](target); a target with a scheme leaves the
# folder and is not checked.
LINK = re.compile(r"\]\(([^)\s]+)\)")


def broken(folder):
    for root, _, files in os.walk(folder):
        for name in sorted(f for f in files if f.endswith(".md")):
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    for target in LINK.findall(line):
                        if re.match(r"[a-z][a-z0-9+.-]*:", target):
                            continue
                        target = target.split("#")[0]
                        if target and not os.path.exists(
                                os.path.join(root, target)):
                            yield f"{os.path.relpath(path, folder)}:{number}: {target}"


def main(folder):
    found = list(broken(folder))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
