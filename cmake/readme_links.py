#!/usr/bin/env python3
"""Checks that every relative link of the installed README, and of the documents it links to, names an
installed file.

usage: readme_links.py DOC_DIR

DOC_DIR is the installed share/doc/strtbl: its README.md is read, each relative link followed to a
file or folder there, and the Markdown files reached are read in turn. Prints each broken link and
exits 1 when there is one.
"""
import os
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")


def main():
    top = os.path.abspath(sys.argv[1])
    broken = []
    seen = set()
    pending = [os.path.join(top, "README.md")]
    while pending:
        document = pending.pop()
        if document in seen:
            continue
        seen.add(document)
        with open(document, encoding="utf-8") as file:
            text = file.read()
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                continue  # a web address or a place in the same document
            path = os.path.normpath(os.path.join(os.path.dirname(document), target.split("#")[0]))
            if not os.path.exists(path):
                broken.append(f"{os.path.relpath(document, top)}: {target}")
            elif path.endswith(".md"):
                pending.append(path)
    for link in broken:
        print(f"broken link in the installed documents: {link}")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
