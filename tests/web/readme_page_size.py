#!/usr/bin/env python3
"""Checks that the README's size of the page is the size of the page this build made.

usage: readme_page_size.py --page strtbl.html --readme README.md

The README gives the size in its table of the page's figures, as "| size of `strtbl.html` | N KB |"
(1 KB = 1,000 bytes). Every change to the page moves its size a little, so the figure may be off by
the rounding and by 3 % besides; a figure further off fails, naming the size to write. Exits 1 then,
and when the README gives no such figure.
"""
import argparse
import os
import re
import sys

ROW = re.compile(r"^\| size of `strtbl\.html` \| ([0-9][0-9,]*) KB \|", re.M)
TOLERANCE = 0.03


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--readme", required=True)
    options = parser.parse_args()
    with open(options.readme, encoding="utf-8") as file:
        found = ROW.findall(file.read())
    if len(found) != 1:
        print(f"FAIL {options.readme} gives the page's size {len(found)} times, not once")
        return 1
    stated = int(found[0].replace(",", "")) * 1000
    size = os.path.getsize(options.page)
    if abs(stated - size) > 500 + TOLERANCE * size:
        print(f"FAIL the README gives the page as {stated // 1000} KB; it is {size} bytes: "
              f"write {round(size / 1000)} KB")
        return 1
    print(f"ok   the README gives the page as {stated // 1000} KB; it is {size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
