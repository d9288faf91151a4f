#!/usr/bin/env python3
"""Rewrites a ZIP so that it is the same whoever builds it, wherever: the same entries in the same
order, with their names, modes and bytes; every time the given one, read in UTC; and none of the
extra fields in which an archiver records the user and group who made it.

usage: zip_without_owners.py --time SOURCE_DATE_EPOCH ZIP
"""
import argparse
import os
import time
import zipfile


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--time", type=int, required=True, help="seconds since 1970, UTC")
    parser.add_argument("zip")
    options = parser.parse_args()
    # A ZIP's times have no zone and a resolution of two seconds.
    date_time = time.gmtime(options.time)[:6]
    rewritten = options.zip + ".rewritten"
    with zipfile.ZipFile(options.zip) as source, zipfile.ZipFile(rewritten, "w") as target:
        for info in source.infolist():
            entry = zipfile.ZipInfo(info.filename, date_time=date_time)
            entry.external_attr = info.external_attr
            entry.create_system = info.create_system
            entry.compress_type = zipfile.ZIP_STORED if info.is_dir() else zipfile.ZIP_DEFLATED
            target.writestr(entry, source.read(info), compresslevel=9)
    os.replace(rewritten, options.zip)


if __name__ == "__main__":
    main()
