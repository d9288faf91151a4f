#!/usr/bin/env python3
"""The same conversion in a few lines of Python with bytes.find: what a user might write instead."""
import os
import struct
import sys

KEYS = [b"Message1", b"Message2"] + [b"Copyright%d" % n for n in range(1, 7)]


def main(source_path):
    with open(source_path, "rb") as source:
        text = source.read().replace(b"\r\n", b"\n")
    values = []
    for key in KEYS:
        at = text.find(key)
        if at < 0:
            return 1
        if key == b"Message1":
            message2 = text.find(b"Message2", at)
            opening = text.find(b'"', at)
            if message2 < 0 or opening < 0 or opening > message2:
                return 1
            closing = text.find(b'"', opening + 1)
            if closing < 0 or closing > text.find(b"Message2", opening + 1):
                return 1
        else:
            opening = text.find(b'"', at)
            closing = text.find(b'"', opening + 1) if opening >= 0 else -1
            if closing < 0:
                return 1
        values.append(text[opening + 1:closing])
    stem = os.path.splitext(source_path)[0]
    with open(stem + ".DAT", "wb") as table:
        for value in values:
            table.write(struct.pack(">I", len(value)) + value)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
