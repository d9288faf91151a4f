"""What the runners of the example projects share: the failing check, a table's bytes, a tree's state."""
import os
import struct
import sys

KEYS = ["Message1", "Message2"] + [f"Copyright{n}" for n in range(1, 7)]
# The values of title.txt in examples/meson/text and examples/msbuild/text.
EXAMPLE_VALUES = ["ボタンを押してください", "Press a button to start", "(C) 2026 Example Games",
                  "Music (C) 2026 Example Sound", "", "", "", ""]
# tests/consumer/text/forgotten_quotes.txt: Copyright4 has no quotes and takes Copyright5's value.
FORGOTTEN_VALUES = ["Welcome", "Press a key", "(C) 2026 Example", "c2", "c3",
                    "Licensed for Japan", "Licensed for Japan", "c6"]
FORGOTTEN_WARNING = b":6:1: warning: Copyright4 has no quotes of its own"
# The converter's message as a UTF-8 build log shows it: each example asks for the locale's charset.
MISSING_COPYRIGHT4 = "Copyright4 が見つかりません".encode("utf-8")


def require(condition, what, output=b""):
    """Prints `ok   what`, or `FAIL what` and the output, and ends the run with status 1."""
    if not condition:
        sys.stdout.write(f"FAIL {what}\n")
        sys.stdout.write(output.decode("utf-8", "replace"))
        sys.exit(1)
    print(f"ok   {what}")


def table_bytes(values):
    """The table of these values, written out by hand: per entry a 32-bit big-endian length, then
    the UTF-8 bytes."""
    return b"".join(struct.pack(">I", len(value.encode("utf-8"))) + value.encode("utf-8") for value in values)


def listing(values):
    """What the example readers print for a table of these values."""
    return "".join(f"{key}={value}\n" for key, value in zip(KEYS, values)).encode("utf-8")


def tree_state(top, leave_out=(), folder_times=True):
    """Every folder below `top`, with its modification time unless `folder_times` is false, and
    every file with its modification time and bytes, but `leave_out`. A folder's time shows a file
    made there and moved away or removed again; `top`'s own is left out, as a first build makes its
    folders in it, and a caller whose build folders stand deeper leaves all of them out."""
    state = {}
    for root, dirs, names in os.walk(top):
        dirs[:] = [name for name in dirs if os.path.join(root, name) not in leave_out]
        for name in dirs:
            folder = os.path.join(root, name)
            state[folder] = ("folder", os.stat(folder).st_mtime_ns if folder_times else None)
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                state[path] = (os.stat(path).st_mtime_ns, file.read())
    return state


def read(path):
    with open(path, "rb") as file:
        return file.read()
