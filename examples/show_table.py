#!/usr/bin/env python3
"""Shows the records of a string table file, one per line, with values decoded as Shift_JIS."""
import struct
import sys

KEYS = ["Message1", "Message2"] + [f"Copyright{n}" for n in range(1, 7)]


def main(path):
    data = open(path, "rb").read()
    offset = 0
    print(f"{path}: {len(data)} bytes")
    for key in KEYS:
        if offset + 4 > len(data):
            sys.exit(f"{path}: truncated before the {key} record")
        (length,) = struct.unpack_from(">I", data, offset)
        value = data[offset + 4 : offset + 4 + length]
        if len(value) != length:
            sys.exit(f"{path}: the {key} record claims {length} bytes, {len(value)} remain")
        shown = value.decode("cp932", errors="backslashreplace").replace("\n", "\\n")
        print(f"  {key:<10}  {length:>4} bytes  {value[:8].hex(' '):<23}  {shown}")
        offset += 4 + length
    if offset != len(data):
        sys.exit(f"{path}: {len(data) - offset} bytes follow the last record")


if __name__ == "__main__":
    main(sys.argv[1])
