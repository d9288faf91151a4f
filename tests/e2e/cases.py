"""End-to-end cases: each row is a directory before the run, a command line, and what must follow."""
import os
from dataclasses import dataclass, field

from messages import (CRLF_IN_VALUE, KEYS_IN_EACH_OTHER, MALFORMED_TABLE, MATCHING_QUOTE_MISSING,
                      MESSAGE2_IN_MESSAGE1, NO_MEMORY, NOT_OPENED, NOT_READ, NOT_WRITTEN,
                      OUTPUT_IS_TABLE, QUOTE_IN_VALUE, bad_arguments, missing,
                      no_quote, with_path)

DIRECTORY = object()  # a directory, in the files before or after a run
FIFO = object()  # a named pipe


@dataclass(frozen=True)
class Fixture:
    """A file of tests/e2e/fixtures, by name."""
    name: str


@dataclass(frozen=True)
class Link:
    """A symbolic link to `target`, a name relative to the link's directory."""
    target: bytes


@dataclass(frozen=True)
class ReadOnly:
    """A file with no write permission for anyone (the read-only attribute on Windows)."""
    contents: object  # bytes or a Fixture


@dataclass(frozen=True)
class CharDevice:
    """A character device node of the case's own, made with mknod (so only by root)."""
    major: int
    minor: int


@dataclass(frozen=True)
class Sparse:
    """A file of `size` bytes that takes no disk space but for `head` at its start, `tail`
    at its end and each (offset, bytes) of `pieces`; compared by size only."""
    size: int
    head: bytes = field(default=b"", compare=False)
    tail: bytes = field(default=b"", compare=False)
    pieces: tuple = field(default=(), compare=False)


@dataclass
class Case:
    name: str
    args: list                      # arguments after the program, as bytes
    files: dict = field(default_factory=dict)   # the directory before the run
    stdout: bytes = b""             # LF line ends; the runner adapts them per platform
    stderr: bytes = b""             # likewise; checked where stdout is a pipe
    status: int = 0
    after: dict = None              # the whole directory after the run; None: as before
    stdin: str = "null"             # "null", "open pipe", or "terminal"
    key: bytes = b""                # typed on the terminal once the program waits
    locale: str = None              # LC_ALL for the run; unset by default
    stdout_on_terminal: bool = False  # stdout on a pseudo-terminal instead of a pipe
    stderr_on_terminal: bool = False  # stderr on a pseudo-terminal of its own instead of a pipe
    file_size_limit: int = None     # RLIMIT_FSIZE in bytes
    ignore_sigxfsz: bool = True     # with the limit: SIGXFSZ ignored, or left to kill
    leftover_prefix: bytes = None   # a file left by a killed run, allowed beside `after`
    writable: bool = True           # False: the case directory is read-only to the program
    # POSIX: started as root, the run drops to an ordinary user (as for `writable`), for whom
    # file permissions hold, in a case directory that user may write.
    ordinary_user: bool = False
    fifo_reader: bytes = None       # a FIFO among the files, held open by a reader during the run
    fifo_received: object = b""     # what that reader must receive (bytes or a Fixture)
    # POSIX: name -> (mode, uid, gid), given to the file before the run and expected of it after.
    identity: dict = field(default_factory=dict)
    needs_root: bool = False        # POSIX: device nodes and other owners need root; left out otherwise
    # "pipe", "closed" (>&-), "closed after 1 byte" (the reader goes away, as `| head -c1` does)
    # or "full": a device that fails every write, as /dev/full does, of
    # the runner's own, so that only root runs these cases
    stdout_to: str = "pipe"
    binary_stdout: bool = False     # the output is data: line ends are the same on every platform
    fifo_source: bytes = None       # the source arrives through a FIFO of this name
    fifo_endless: bool = False      # after the good source, the FIFO delivers zeros until closed
    max_rss_mib: int = None         # POSIX: the run's peak resident memory stays below this
    # POSIX: RLIMIT_AS in MiB, so that memory runs out; left out under the sanitizers, whose
    # shadow memory needs more address space than any such limit, and under emulators.
    address_space_mib: int = None
    # Windows: a real console, wine's on a pseudo-terminal (with a UTF-8 locale, so that the
    # terminal can show what the console holds). "own": stdin and stdout on it, as in
    # a window opened for the program; "output only": stdin from /dev/null; "through cmd": the
    # program started by cmd /c in that console, as from a shell.
    console: str = None
    waits: bool = False             # with a console: the program waits for a key before it ends
    screen: str = ""                # with a console: the text shown, line ends as LF, no trailing blanks
    concurrent_runs: int = 1        # identical runs started together
    environment: dict = field(default_factory=dict)  # variables added for the run
    address_bits: int = None        # only for programs of this address size
    heavy: bool = False             # moves gigabytes: left out under sanitizers and emulators
    platforms: tuple = ("posix", "windows")
    # Needs the host C library's conversion modules, which a static program under an emulator lacks.
    native_only: bool = False
    # ---- Beside another user (POSIX, as root) ----
    link_owners: dict = field(default_factory=dict)  # name -> uid given to a link itself (lchown)
    folder_mode: int = None         # the case directory's mode during the run (0o1777: sticky)
    folder_owner: int = None        # the case directory's owner during the run
    identity_after: dict = field(default_factory=dict)  # name -> (mode, uid, gid) of the entry after
    umask: int = None               # the program's umask
    # A process of `nobody` watches the case directory during the run and tries to open, for
    # reading and for writing, every temporary table that appears: it must never succeed, and
    # must see at least one. The program runs `runs` times in a row.
    race_reader: bool = False
    runs: int = 1
    delayed_calls: tuple = ()       # system calls held up for a moment at each entry (strace)
    signal_during_write: int = None  # sent once the temporary table exists; `status` is then -signal


def contents_of(fixture):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", fixture),
              "rb") as file:
        return file.read()


# A file name that, shown raw, would turn a terminal's background red.
ESCAPE_NAME = b"x\x1b[41my"
# A file name that, printed raw by strtbl-check, would forge a finding of another file.
FORGING_NAME = b"a\nmain.c:42:1: error: forged\nb.txt"


def eight(*values):
    """A small LF source whose eight values are `values`, in key order."""
    keys = [b"Message1", b"Message2"] + [b"Copyright%d" % n for n in range(1, 7)]
    return b"".join(key + b' = "' + value + b'"\n' for key, value in zip(keys, values))


def convert_cases(platform):
    join = platform.joining_separator
    host = platform.host_name
    good = Fixture("good.txt")
    good_table = Fixture("good.DAT")
    old_table = b"\0\0\0\x03old table from an earlier run"
    lacks_copyright4 = (b'Message1 "a"\nMessage2\nCopyright1 "1"\nCopyright2 "2"\n'
                        b'Copyright3 "3"\nCopyright5 "5"\nCopyright6 "6"\n')
    long_values = eight(b"x" * 100, b"y" * 100, b"1", b"2", b"3", b"4", b"5", b"6")
    sjis_name = b"\x95\x5c.txt"  # 表.txt: the trail byte is 0x5C
    # Five directories of 60 characters: every path below is over 260.
    deep = b"/".join(bytes([ord("a") + level]) * 60 for level in range(5))

    def deep_tree(leaves):
        tree = {b"/".join(deep.split(b"/")[:level + 1]): DIRECTORY for level in range(5)}
        tree.update({deep + b"/" + name: value for name, value in leaves.items()})
        return tree

    # good.txt's Message1 entry first, then a hole of zeros, then the other seven.
    good_bytes = contents_of("good.txt")
    message2_at = good_bytes.index(b"Message2")
    huge_source = Sparse(1900 << 20, head=good_bytes[:message2_at], tail=good_bytes[message2_at:])
    # A Message1 value of about 768 MiB, then good.txt's other seven entries: more than an
    # address space of 256 MiB holds.
    beyond_memory = Sparse(768 << 20, head=b'Message1 "', tail=b'"\n' + good_bytes[message2_at:])

    return [
        # ---- Arguments ----
        Case("no argument", [], stdout=bad_arguments([platform.argv0]), status=1),
        Case("three arguments, the first a good source", [b"source.txt", b"b", b"c"],
             files={b"source.txt": good},
             stdout=bad_arguments([platform.argv0, b"source.txt", b"b", b"c"]), status=1),
        Case("no wait on a pipe that stays open", [], stdin="open pipe",
             stdout=bad_arguments([platform.argv0]), status=1),
        # A terminal stays open after the program ends: nothing to hold on the screen.
        Case("no key wait on a POSIX terminal", [], stdin="terminal",
             stdout=bad_arguments([platform.argv0]), status=1, platforms=("posix",)),

        # ---- Options, only as the one argument ----
        Case("--help", [b"--help"], stdout=contents_of("help.txt")),
        Case("--help under a Japanese locale, in its character set", [b"--help"], locale="ja_JP.UTF-8",
             stdout=contents_of("help_ja.txt").decode("utf-8").encode(
                 "cp932" if platform.name == "windows" else "utf-8")),
        Case("--version", [b"--version"], stdout=b"strtbl 1.4.0\n"),
        Case("--help to a full stdout", [b"--help"], stdout_to="full", status=1,
             platforms=("posix",)),
        Case("--version with another argument is a wrong count", [b"--version", b"x"],
             stdout=bad_arguments([platform.argv0, b"--version", b"x"]), status=1),

        # ---- Conversions ----
        Case("good source beside its table", [b"source.txt"], files={b"source.txt": good},
             after={b"source.txt": good, b"source.DAT": good_table}),
        Case("source in a subdirectory", [b"sub/source.txt"],
             files={b"sub": DIRECTORY, b"sub/source.txt": good},
             after={b"sub": DIRECTORY, b"sub/source.txt": good, b"sub/source.DAT": good_table}),
        Case("an existing table is replaced", [b"source.txt"],
             files={b"source.txt": good, b"source.DAT": old_table},
             after={b"source.txt": good, b"source.DAT": good_table}),
        Case("closing quote is the last byte", [b"e.txt"],
             files={b"e.txt": Fixture("ends_at_quote.txt")},
             after={b"e.txt": Fixture("ends_at_quote.txt"), b"e.DAT": Fixture("ends_at_quote.DAT")}),
        # Under code page 932 the 0x5C trail byte of 表 (95 5C) is no separator.
        Case("Shift_JIS file name with a 0x5C trail byte", [host(sjis_name)],
             files={host(sjis_name): good}, locale="ja_JP.UTF-8",
             after={host(sjis_name): good, host(b"\x95\x5c.DAT"): good_table}),
        Case("Shift_JIS output name printed whole", [host(sjis_name)],
             files={host(sjis_name): good, host(b"\x95\x5c.DAT"): DIRECTORY}, locale="ja_JP.UTF-8",
             stdout=with_path(NOT_OPENED, b"\x95\x5c.DAT"), status=1),
        Case("backslash separates on Windows", [b"sub\\source.txt"],
             files={b"sub": DIRECTORY, b"sub/source.txt": good},
             after={b"sub": DIRECTORY, b"sub/source.txt": good, b"sub/source.DAT": good_table},
             platforms=("windows",)),
        Case("FIFO as the source", [b"pipe.txt"], fifo_source=b"pipe.txt",
             after={b"pipe.txt": FIFO, b"pipe.DAT": good_table},
             platforms=("posix",)),
        Case("concurrent runs on one source", [b"source.txt"], files={b"source.txt": good},
             concurrent_runs=32, after={b"source.txt": good, b"source.DAT": good_table},
             platforms=("posix",)),

        # ---- Source faults: one message, exit 1, nothing written ----
        Case("source does not exist", [b"nothere.txt"],
             stdout=with_path(NOT_OPENED, b"nothere.txt"), status=1),
        Case("source is a directory", [b"dir.txt"], files={b"dir.txt": DIRECTORY},
             stdout=with_path(NOT_OPENED, b"dir.txt"), status=1),
        Case("empty source", [b"s.txt"], files={b"s.txt": b""},
             stdout=missing("Message1"), status=1),
        Case("missing key wins over a missing quote; old table untouched", [b"s.txt"],
             files={b"s.txt": lacks_copyright4, b"s.DAT": old_table},
             stdout=missing("Copyright4"), status=1),
        Case("every Message2 stands before Message1", [b"s.txt"],
             files={b"s.txt": b'Message2 "b"\nMessage1 "a"\nCopyright1 "1"\nCopyright2 "2"\n'
                              b'Copyright3 "3"\nCopyright4 "4"\nCopyright5 "5"\nCopyright6 "6"\n'},
             stdout=no_quote("Message1"), status=1),
        Case("no closing quote", [b"s.txt"],
             files={b"s.txt": eight(b"a", b"b", b"1", b"2", b"3", b"4", b"5", b"6")[:-2]},
             stdout=MATCHING_QUOTE_MISSING, status=1),

        # ---- Output faults: the old table stays, no temporary file is left ----
        Case("output path is a directory", [b"source.txt"],
             files={b"source.txt": good, b"source.DAT": DIRECTORY},
             stdout=with_path(NOT_OPENED, b"source.DAT"), status=1),
        Case("output path in a subdirectory is a directory", [b"sub/source.txt"],
             files={b"sub": DIRECTORY, b"sub/source.txt": good, b"sub/source.DAT": DIRECTORY},
             stdout=with_path(NOT_OPENED, b"sub" + join + b"source.DAT"), status=1),
        Case("file-size limit hit mid-table", [b"s.txt"],
             files={b"s.txt": long_values, b"s.DAT": old_table}, file_size_limit=64,
             stdout=with_path(NOT_WRITTEN, b"s.DAT"), status=1, platforms=("posix",)),
        # SIGXFSZ left at its default by the caller: the program ignores it itself.
        Case("file-size limit hit mid-table, SIGXFSZ at its default", [b"s.txt"],
             files={b"s.txt": long_values, b"s.DAT": old_table}, file_size_limit=64,
             ignore_sigxfsz=False, stdout=with_path(NOT_WRITTEN, b"s.DAT"), status=1,
             platforms=("posix",)),
        Case("output directory not writable", [b"source.txt"], files={b"source.txt": good},
             writable=False, stdout=with_path(NOT_OPENED, b"source.DAT"), status=1,
             platforms=("posix",)),
        # A checkout may keep files read-only until they are opened for edit.
        Case("a read-only table is kept", [b"source.txt"],
             files={b"source.txt": good, b"source.DAT": ReadOnly(old_table)}, ordinary_user=True,
             stdout=with_path(NOT_OPENED, b"source.DAT"), status=1),
        Case("source over 2,147,483,647 bytes", [b"big.txt"],
             files={b"big.txt": Sparse(2**31)}, stdout=with_path(NOT_READ, b"big.txt"), status=1,
             platforms=("posix",)),
        Case("a source named like its table is never replaced by it", [b"same.DAT"],
             files={b"same.DAT": good}, stdout=with_path(NOT_OPENED, b"same.DAT"), status=1),
        # Files are compared, not names: through a link, the source still survives.
        Case("a source that is a link to its own table path is never replaced", [b"link.txt"],
             files={b"link.DAT": good, b"link.txt": Link(b"link.DAT")},
             stdout=with_path(NOT_OPENED, b"link.DAT"), status=1),
        Case("a link at the output path is replaced; the file it names stays", [b"source.txt"],
             files={b"source.txt": good, b"other.txt": b"kept", b"source.DAT": Link(b"other.txt")},
             after={b"source.txt": good, b"other.txt": b"kept", b"source.DAT": good_table}),
        Case("a source whose name differs from its table's only in case", [b"title.dat"],
             files={b"title.dat": good}, stdout=with_path(NOT_OPENED, b"title.DAT"), status=1,
             platforms=("windows",)),
        # ---- Names the ANSI code page lacks, and long paths ----
        Case("a Japanese folder and name under code page 1252", ["翻訳/メッセージ.txt".encode()],
             files={"翻訳".encode(): DIRECTORY, "翻訳/メッセージ.txt".encode(): good},
             after={"翻訳".encode(): DIRECTORY, "翻訳/メッセージ.txt".encode(): good,
                    "翻訳/メッセージ.DAT".encode(): good_table},
             locale="C.UTF-8"),
        Case("a path the code page lacks is printed as the code page has it", ["翻訳/ない.txt".encode()],
             locale="C.UTF-8",
             stdout=with_path(NOT_OPENED, b"??/??.txt" if platform.name == "windows"
                              else "翻訳/ない.txt".encode()),
             status=1),
        # Under code page 1252, A with a macron must not be printed as "A.txt", another file's name.
        Case("a path the code page lacks gets question marks, never look-alikes", ["\u0100.txt".encode()],
             locale="C.UTF-8", stdout=with_path(NOT_OPENED, b"?.txt"), status=1, platforms=("windows",)),
        Case("a relative path over 260 characters", [deep + b"/title.txt"],
             files=deep_tree({b"title.txt": good}),
             after=deep_tree({b"title.txt": good, b"title.DAT": good_table})),
        Case("an absolute path over 260 characters", [b"{dir}/" + deep + b"/title.txt"],
             files=deep_tree({b"title.txt": good}),
             after=deep_tree({b"title.txt": good, b"title.DAT": good_table})),
        Case("a long path whose table cannot be put in place leaves no temporary file",
             [deep + b"/title.txt"], files=deep_tree({b"title.txt": good, b"title.DAT": DIRECTORY}),
             stdout=with_path(NOT_OPENED, deep + join + b"title.DAT"), status=1),
        # ---- What stands at the table's path: written in place, or replaced keeping its identity ----
        Case("a table at a FIFO is written into it for its reader, and the FIFO stays", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": FIFO}, fifo_reader=b"t.DAT", fifo_received=good_table,
             platforms=("posix",)),
        Case("a table at a link to a FIFO is written through the link", [b"t.txt"],
             files={b"t.txt": good, b"pipe": FIFO, b"t.DAT": Link(b"pipe")}, fifo_reader=b"pipe",
             fifo_received=good_table, platforms=("posix",)),
        Case("a table at a device node is written into it, and the node stays", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": CharDevice(1, 3)}, needs_root=True, platforms=("posix",)),
        Case("a device that refuses the table gives the write message", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": CharDevice(1, 7)},
             stdout=with_path(NOT_WRITTEN, b"t.DAT"), status=1, needs_root=True, platforms=("posix",)),
        Case("root replacing another user's table keeps its mode, owner and group", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": old_table}, identity={b"t.DAT": (0o600, 65534, 65534)},
             after={b"t.txt": good, b"t.DAT": good_table}, needs_root=True, platforms=("posix",)),
        Case("an ordinary user's replaced table keeps its mode", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": old_table}, identity={b"t.DAT": (0o640, 65534, 65534)},
             after={b"t.txt": good, b"t.DAT": good_table}, ordinary_user=True, needs_root=True,
             platforms=("posix",)),
        # Windows would read these names as devices (COM1 a serial port that never answers,
        # CONIN$ the console's input, COM with a superscript one the port COM1). A name beyond
        # ASCII reaches wine's programs whole under a UTF-8 locale.
        *[Case(f"a source named like a device: {name.decode()}", [name], files={name: good},
               after={name: good, name[:-4] + b".DAT": good_table},
               locale=None if name.isascii() else "C.UTF-8")
          for name in (b"NUL.txt", b"COM1.txt", b"aux.txt", b"CONIN$.txt", b"conout$.txt",
                       "COM\u00b9.txt".encode(), "lpt\u00b3.txt".encode())],
        # The longest name a file system takes (255 bytes): the temporary table needs no longer one.
        Case("a table name of 255 bytes", [b"n" * 251 + b".txt"], files={b"n" * 251 + b".txt": good},
             after={b"n" * 251 + b".txt": good, b"n" * 251 + b".DAT": good_table}),
        Case("1.9 GiB source converts in bounded memory", [b"big.txt"],
             files={b"big.txt": huge_source},
             after={b"big.txt": huge_source, b"big.DAT": Fixture("good.DAT")}, max_rss_mib=16),
        # strtbl's messages are fixed: a value that memory cannot hold is a source it could not read.
        Case("a value larger than memory gets the read message", [b"big.txt"],
             files={b"big.txt": beyond_memory}, stdout=with_path(NOT_READ, b"big.txt"), status=1,
             address_space_mib=256, platforms=("posix",)),
        Case("a pipe past 2,147,483,647 bytes is refused once the limit is passed", [b"pipe.txt"],
             fifo_source=b"pipe.txt", fifo_endless=True, after={b"pipe.txt": FIFO},
             stdout=with_path(NOT_READ, b"pipe.txt"), status=1, platforms=("posix",)),

        # ---- Standard output that cannot be written ----
        Case("stdout closed on a failing run", [b"nothere.txt"], stdout_to="closed", status=1,
             platforms=("posix",)),
        Case("stdout full on a failing run", [b"nothere.txt"], stdout_to="full", status=1,
             platforms=("posix",)),
        Case("stdout closed on a good run", [b"source.txt"], files={b"source.txt": good},
             stdout_to="closed", after={b"source.txt": good, b"source.DAT": good_table},
             platforms=("posix",)),

        # ---- A real console (Windows) ----
        Case("console: the argument report waits for a key, which is not echoed", [], console="own",
             waits=True, key=b"x", status=1,
             screen="引数が正しくありません\nargc:1\nargv:" + platform.argv0.decode("utf-8") + "\n",
             locale="C.UTF-8", platforms=("windows",)),
        Case("console: a failure in the program's own window waits for a key", [b"missing.txt"],
             console="own", waits=True, key=b"y", status=1,
             screen="ファイルを開けませんでした missing.txt\n", locale="C.UTF-8", platforms=("windows",)),
        Case("console: a failure started from a shell does not wait", [b"missing.txt"],
             console="through cmd", status=1, screen="ファイルを開けませんでした missing.txt\n",
             locale="C.UTF-8", platforms=("windows",)),
        Case("console: the argument report with stdin from /dev/null ends without a key", [],
             console="output only", status=1,
             screen="引数が正しくありません\nargc:1\nargv:" + platform.argv0.decode("utf-8") + "\n",
             locale="C.UTF-8", platforms=("windows",)),
        Case("console: with stdin from /dev/null nothing waits", [b"missing.txt"],
             console="output only", status=1, screen="ファイルを開けませんでした missing.txt\n",
             locale="C.UTF-8", platforms=("windows",)),
        Case("console: a Japanese path is shown as it is", ["翻訳/ない.txt".encode()],
             console="own", waits=True, key=b"z", status=1,
             screen="ファイルを開けませんでした 翻訳/ない.txt\n", locale="C.UTF-8", platforms=("windows",)),
        Case("console: control characters in a name shown escaped, found in its UTF-16",
             [b"x\x1b[41my\xe2\x80\xae\xc2\x9b.txt"], console="own", waits=True, key=b"z", status=1,
             screen="ファイルを開けませんでした x\\x1B[41my\\xE2\\x80\\xAE\\xC2\\x9B.txt\n", locale="C.UTF-8",
             platforms=("windows",)),
        Case("console: a success ends at once and shows nothing", [b"source.txt"],
             files={b"source.txt": good}, after={b"source.txt": good, b"source.DAT": good_table},
             console="own", locale="C.UTF-8", platforms=("windows",)),

        # ---- Messages on a terminal ----
        Case("terminal in UTF-8 shows the message converted", [b"\x95\x5c.txt"],
             locale="C.UTF-8", stdout_on_terminal=True,
             stdout="ファイルを開けませんでした ".encode() + b"\x95\x5c.txt \n", status=1,
             platforms=("posix",)),
        Case("terminal in the C locale gets the raw bytes", [b"nothere.txt"],
             locale="C", stdout_on_terminal=True,
             stdout=with_path(NOT_OPENED, b"nothere.txt"), status=1, platforms=("posix",)),
        Case("a pipe gets the raw bytes in a UTF-8 locale", [b"nothere.txt"], locale="C.UTF-8",
             stdout=with_path(NOT_OPENED, b"nothere.txt"), status=1, platforms=("posix",)),
        # What build tools set, so that a log read through a pipe shows the text.
        Case("a pipe gets the locale's text when asked", [b"nothere.txt"], locale="C.UTF-8",
             environment={"STRTBL_MESSAGE_CHARSET": "locale"},
             stdout="ファイルを開けませんでした ".encode() + b"nothere.txt \n", status=1,
             platforms=("posix",)),
        Case("any other value of the variable keeps the raw bytes", [b"nothere.txt"],
             locale="C.UTF-8", environment={"STRTBL_MESSAGE_CHARSET": "utf-8"},
             stdout=with_path(NOT_OPENED, b"nothere.txt"), status=1, platforms=("posix",)),

        # ---- Names on a terminal: control characters as \xHH, so that a name cannot act on it ----
        Case("terminal: an escape sequence in a name is shown escaped", [ESCAPE_NAME],
             locale="C.UTF-8", stdout_on_terminal=True,
             stdout="ファイルを開けませんでした ".encode() + b"x\\x1B[41my \n", status=1, platforms=("posix",)),
        Case("terminal: C1 and direction controls in a name are shown escaped", [b"a\xc2\x9b" b"2J\xe2\x80\xaeb"],
             locale="C.UTF-8", stdout_on_terminal=True,
             stdout="ファイルを開けませんでした ".encode() + b"a\\xC2\\x9B2J\\xE2\\x80\\xAEb \n", status=1,
             platforms=("posix",)),
        Case("terminal in the C locale: the name escaped in the raw message", [ESCAPE_NAME], locale="C",
             stdout_on_terminal=True, stdout=with_path(NOT_OPENED, b"x\\x1B[41my"), status=1, platforms=("posix",)),
        Case("terminal: the argv lines show control characters escaped", [b"a", b"\x1b[41mb"], locale="C",
             stdout_on_terminal=True, stdout=bad_arguments([platform.argv0, b"a", b"\\x1B[41mb"]), status=1,
             platforms=("posix",)),
        Case("a pipe gets a name's exact bytes", [ESCAPE_NAME], locale="C.UTF-8",
             stdout=with_path(NOT_OPENED, ESCAPE_NAME), status=1, platforms=("posix",)),
        Case("a pipe gets the argv lines' exact bytes", [b"a", b"\x1b[41mb"], locale="C.UTF-8",
             stdout=bad_arguments([platform.argv0, b"a", b"\x1b[41mb"]), status=1, platforms=("posix",)),
    ]


def table(*values):
    return b"".join(len(value).to_bytes(4, "big") + value for value in values)


def dump_cases(platform):
    good_table = Fixture("good.DAT")
    good_source = Fixture("good.dump.txt")
    damaged = table(b"a", b"b")[:-1]
    users_source = b"Message1 \"my own source\"\n"
    # Shift_JIS values with a CR, an escape sequence, backslashes and a lone lead byte: what a
    # terminal shows, and the exact bytes a pipe gets.
    readable_values = ["タイトル".encode("cp932"), b"a\rb\x1b[31m", b"back\\slash \\x41", b"", b"", b"", b"",
                       b"\x82"]
    readable_table = table(*readable_values)
    keys = [b"Message1", b"Message2"] + [b"Copyright%d" % n for n in range(1, 7)]
    readable_source = b"".join(key + b' "' + value + b'"\n' for key, value in zip(keys, readable_values))
    readable_screen = ('Message1 "タイトル"\nMessage2 "a\\x0Db\\x1B[31m"\nCopyright1 "back\\slash \\\\x41"\n'
                       'Copyright2 ""\nCopyright3 ""\nCopyright4 ""\nCopyright5 ""\nCopyright6 "\\x82"\n')
    # Eight values of 2^28 bytes that strtbl wrote from one source in which seven keys share
    # the value: the table is over 2 GiB, the source it dumps back into a quarter of it.
    share = 1 << 28
    over_2gib = Sparse(8 * (4 + share),
                       pieces=tuple((n * (4 + share), share.to_bytes(4, "big")) for n in range(8)))
    shared_source_size = (len(b'Message1 "') + share + 2 + len(b"Message2\n")
                          + 5 * len(b"Copyright1\n") + len(b'Copyright6 "') + share + 2)
    # One value of 768 MiB and seven empty ones: a table that an address space of 256 MiB
    # cannot hold, and that any build can (below a 32-bit build's limit of about 1 GiB).
    large = 768 << 20
    beyond_memory = Sparse(8 * 4 + large, pieces=((0, large.to_bytes(4, "big")),))
    return [
        Case("a table back to its source", [b"t.DAT"], files={b"t.DAT": good_table},
             stdout=contents_of("good.dump.txt"), binary_stdout=True),
        Case("a value naming another key moves after that key", [b"t.DAT"],
             files={b"t.DAT": table(b"m1", b"m2", b"see Copyright2", b"c2", b"", b"", b"", b"")},
             stdout=b'Message1 "m1"\nMessage2 "m2"\nCopyright2 "c2"\nCopyright1 "see Copyright2"\n'
                    b'Copyright3 ""\nCopyright4 ""\nCopyright5 ""\nCopyright6 ""\n',
             binary_stdout=True),

        # ---- Every failure on stderr, nothing on stdout: `> t.txt` gets no message ----
        Case("a truncated table", [b"t.DAT"], files={b"t.DAT": damaged},
             stderr=with_path(MALFORMED_TABLE, b"t.DAT"), status=1),
        Case("bytes after the eighth record", [b"t.DAT"],
             files={b"t.DAT": table(*[b"v"] * 8) + b"\0"},
             stderr=with_path(MALFORMED_TABLE, b"t.DAT"), status=1),
        # Eight empty records, then bytes no table has: refused at once, in bounded memory.
        Case("a sparse 1 GiB file of zeros gets the format message at once", [b"zeros.DAT"],
             files={b"zeros.DAT": Sparse(1 << 30)}, stderr=with_path(MALFORMED_TABLE, b"zeros.DAT"),
             status=1, max_rss_mib=24),
        Case("an endless device of zeros gets the format message", [b"zero.DAT"],
             files={b"zero.DAT": CharDevice(1, 5)}, stderr=with_path(MALFORMED_TABLE, b"zero.DAT"),
             status=1, needs_root=True, platforms=("posix",)),
        Case("a value with a double quote", [b"t.DAT"],
             files={b"t.DAT": table(b"a", b'say "hi"', b"", b"", b"", b"", b"", b"")},
             stderr=with_path(QUOTE_IN_VALUE, b"t.DAT"), status=1),
        Case("a value with CR LF", [b"t.DAT"],
             files={b"t.DAT": table(b"a", b"line\r\nbreak", b"", b"", b"", b"", b"", b"")},
             stderr=with_path(CRLF_IN_VALUE, b"t.DAT"), status=1),
        Case("Message2 inside the Message1 value", [b"t.DAT"],
             files={b"t.DAT": table(b"see Message2", b"b", b"", b"", b"", b"", b"", b"")},
             stderr=with_path(MESSAGE2_IN_MESSAGE1, b"t.DAT"), status=1),
        Case("keys naming each other", [b"t.DAT"],
             files={b"t.DAT": table(b"a", b"b", b"Copyright2", b"Copyright1", b"", b"", b"", b"")},
             stderr=with_path(KEYS_IN_EACH_OTHER, b"t.DAT"), status=1),
        Case("table does not exist", [b"none.DAT"], stderr=with_path(NOT_OPENED, b"none.DAT"),
             status=1),
        Case("table is a directory", [b"d.DAT"], files={b"d.DAT": DIRECTORY},
             stderr=with_path(NOT_OPENED, b"d.DAT"), status=1),
        Case("no argument: the report, and no key wait", [], stdin="open pipe",
             stderr=bad_arguments([platform.argv0]), status=1),
        Case("two tables are a wrong count", [b"a.DAT", b"b.DAT"],
             stderr=bad_arguments([platform.argv0, b"a.DAT", b"b.DAT"]), status=1),
        Case("-o without a file is a wrong count", [b"t.DAT", b"-o"], files={b"t.DAT": good_table},
             stderr=bad_arguments([platform.argv0, b"t.DAT", b"-o"]), status=1),
        Case("a repeated -o is a wrong count, and nothing is written",
             [b"-o", b"a.txt", b"-o", b"b.txt", b"t.DAT"], files={b"t.DAT": good_table},
             stderr=bad_arguments([platform.argv0, b"-o", b"a.txt", b"-o", b"b.txt", b"t.DAT"]),
             status=1),
        Case("stdout full gives the write message, naming standard output", [b"t.DAT"],
             files={b"t.DAT": good_table}, stdout_to="full",
             stderr=with_path(NOT_WRITTEN, b"(standard output)"), status=1),
        Case("stdout closed gives the write message, naming standard output", [b"t.DAT"],
             files={b"t.DAT": good_table}, stdout_to="closed",
             stderr=with_path(NOT_WRITTEN, b"(standard output)"), status=1),

        # ---- -o FILE: written whole through a temporary file, or not at all ----
        Case("-o writes the source into the file", [b"-o", b"t.txt", b"t.DAT"],
             files={b"t.DAT": good_table}, after={b"t.DAT": good_table, b"t.txt": good_source}),
        Case("-o at a FIFO writes the source into it for its reader", [b"-o", b"pipe.txt", b"t.DAT"],
             files={b"t.DAT": good_table, b"pipe.txt": FIFO}, fifo_reader=b"pipe.txt",
             fifo_received=good_source, platforms=("posix",)),
        Case("-o at a device node writes into it, and the node stays", [b"-o", b"null", b"t.DAT"],
             files={b"t.DAT": good_table, b"null": CharDevice(1, 3)}, needs_root=True,
             platforms=("posix",)),
        # Windows reads a bare device name as the device, as a shell user means it ...
        Case("-o NUL writes into the device NUL", [b"-o", b"NUL", b"t.DAT"],
             files={b"t.DAT": good_table}, platforms=("windows",)),
        Case("console: -o CONOUT$ writes the source into the console", [b"-o", b"CONOUT$", b"t.DAT"],
             files={b"t.DAT": table(b"m1", b"m2", b"c1", b"c2", b"c3", b"c4", b"c5", b"c6")},
             console="output only",
             screen='Message1 "m1"\nMessage2 "m2"\nCopyright1 "c1"\nCopyright2 "c2"\nCopyright3 "c3"\n'
                    'Copyright4 "c4"\nCopyright5 "c5"\nCopyright6 "c6"\n',
             locale="C.UTF-8", platforms=("windows",)),
        # ... and a name with an extension as the file of that name.
        Case("-o nul.txt writes the file nul.txt", [b"-o", b"nul.txt", b"t.DAT"],
             files={b"t.DAT": good_table}, after={b"t.DAT": good_table, b"nul.txt": good_source}),
        Case("-o CONOUT$.txt writes the file CONOUT$.txt", [b"-o", b"CONOUT$.txt", b"t.DAT"],
             files={b"t.DAT": good_table}, after={b"t.DAT": good_table, b"CONOUT$.txt": good_source}),
        Case("-o COM\u00b2.txt writes the file of that name", [b"-o", "COM\u00b2.txt".encode(), b"t.DAT"],
             files={b"t.DAT": good_table}, after={b"t.DAT": good_table, "COM\u00b2.txt".encode(): good_source},
             locale="C.UTF-8"),
        Case("a table named like a console is the file of that name", [b"CONIN$.DAT"],
             files={b"CONIN$.DAT": good_table}, stdout=contents_of("good.dump.txt"), binary_stdout=True),
        Case("-o with a name of 255 bytes", [b"-o", b"o" * 255, b"t.DAT"],
             files={b"t.DAT": good_table}, after={b"t.DAT": good_table, b"o" * 255: good_source}),
        Case("--output after the table", [b"t.DAT", b"--output", b"t.txt"],
             files={b"t.DAT": good_table}, after={b"t.DAT": good_table, b"t.txt": good_source}),
        Case("--output=FILE replaces an existing file", [b"--output=t.txt", b"t.DAT"],
             files={b"t.DAT": good_table, b"t.txt": users_source},
             after={b"t.DAT": good_table, b"t.txt": good_source}),
        Case("- is a file name, not standard output", [b"-o", b"-", b"t.DAT"],
             files={b"t.DAT": good_table}, after={b"t.DAT": good_table, b"-": good_source}),
        Case("-o on a damaged table leaves the file as it was", [b"-o", b"t.txt", b"t.DAT"],
             files={b"t.DAT": damaged, b"t.txt": users_source},
             stderr=with_path(MALFORMED_TABLE, b"t.DAT"), status=1),
        Case("-o naming the table itself is refused in strtbl-dump's words", [b"-o", b"t.DAT", b"t.DAT"],
             files={b"t.DAT": good_table}, stderr=with_path(OUTPUT_IS_TABLE, b"t.DAT"), status=1),
        Case("-o into a directory that does not exist", [b"-o", b"no/t.txt", b"t.DAT"],
             files={b"t.DAT": good_table}, stderr=with_path(NOT_OPENED, b"no/t.txt"), status=1),
        Case("-o where a directory stands", [b"-o", b"t.txt", b"t.DAT"],
             files={b"t.DAT": good_table, b"t.txt": DIRECTORY},
             stderr=with_path(NOT_OPENED, b"t.txt"), status=1),

        # ---- Options, only as the one argument ----
        Case("--help", [b"--help"], stdout=contents_of("dump_help.txt")),
        Case("--version", [b"--version"], stdout=b"strtbl-dump 1.4.0\n"),
        Case("--help to a full stdout", [b"--help"], stdout_to="full", status=1,
             platforms=("posix",)),

        # ---- Shown to a person: readable on a terminal or a console, exact bytes elsewhere ----
        Case("on a terminal, Shift_JIS values in its character set, control bytes as \\xHH", [b"t.DAT"],
             files={b"t.DAT": readable_table}, locale="C.UTF-8", stdout_on_terminal=True,
             stdout=readable_screen.encode("utf-8"), platforms=("posix",), native_only=True),
        Case("on a terminal, UTF-8 values as they are", [b"t.DAT"],
             files={b"t.DAT": table("値".encode(), b"a\tb", b"", b"", b"", b"", b"", b"\x1b")},
             locale="C.UTF-8", stdout_on_terminal=True,
             stdout='Message1 "値"\nMessage2 "a\tb"\nCopyright1 ""\nCopyright2 ""\nCopyright3 ""\n'
                    'Copyright4 ""\nCopyright5 ""\nCopyright6 "\\x1B"\n'.encode(), platforms=("posix",)),
        Case("in a pipe, the same table's exact bytes", [b"t.DAT"], files={b"t.DAT": readable_table},
             locale="C.UTF-8", stdout=readable_source, binary_stdout=True),
        Case("--view in a pipe: as a terminal shows it", [b"--view", b"t.DAT"], files={b"t.DAT": readable_table},
             locale="C.UTF-8", stdout=readable_screen.encode("utf-8"), platforms=("posix",), native_only=True),
        Case("--view with -o is a wrong argument", [b"--view", b"-o", b"t.txt", b"t.DAT"],
             files={b"t.DAT": readable_table},
             stderr=bad_arguments([platform.argv0, b"--view", b"-o", b"t.txt", b"t.DAT"]), status=1),
        Case("console: a table dropped on the program is shown and waits for a key", [b"t.DAT"],
             files={b"t.DAT": readable_table}, console="own", waits=True, key=b"k",
             screen=readable_screen, locale="C.UTF-8", platforms=("windows",)),
        Case("console: with stdin from /dev/null it is shown and nothing waits", [b"t.DAT"],
             files={b"t.DAT": readable_table}, console="output only", screen=readable_screen,
             locale="C.UTF-8", platforms=("windows",)),
        Case("on a terminal, C1 and direction controls in UTF-8 values escaped", [b"t.DAT"],
             files={b"t.DAT": table(b"\xc2\x9b" b"2J", b"\xc2\x9d" b"0;t\xc2\x9c", b"abc\xe2\x80\xae" b"fed",
                                    b"\xe2\x81\xa6" b"x\xe2\x81\xa9", b"\xc2\x85", b"", b"", b"\x7f")},
             locale="C.UTF-8", stdout_on_terminal=True,
             stdout=b'Message1 "\\xC2\\x9B2J"\nMessage2 "\\xC2\\x9D0;t\\xC2\\x9C"\n'
                    b'Copyright1 "abc\\xE2\\x80\\xAEfed"\nCopyright2 "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"\n'
                    b'Copyright3 "\\xC2\\x85"\nCopyright4 ""\nCopyright5 ""\nCopyright6 "\\x7F"\n',
             platforms=("posix",)),
        Case("on a terminal, a missing table's name with its escape sequence escaped", [ESCAPE_NAME],
             locale="C.UTF-8", stderr_on_terminal=True,
             stderr="ファイルを開けませんでした ".encode() + b"x\\x1B[41my \n", status=1, platforms=("posix",)),
        Case("in a pipe, a missing table's name as its exact bytes", [ESCAPE_NAME], locale="C.UTF-8",
             stderr=with_path(NOT_OPENED, ESCAPE_NAME), status=1, platforms=("posix",)),
        Case("console: a missing table's name with its escape sequence escaped", [ESCAPE_NAME],
             console="output only", status=1, screen="ファイルを開けませんでした x\\x1B[41my\n", locale="C.UTF-8",
             platforms=("windows",)),
        Case("console: a failure in the program's own window waits for a key", [b"t.DAT"],
             files={b"t.DAT": damaged}, console="own", waits=True, key=b"m", status=1,
             screen="文字列テーブルの形式が正しくありません t.DAT\n", locale="C.UTF-8", platforms=("windows",)),

        # ---- Tables as large as strtbl writes ----
        Case("a table over 2 GiB of shared values dumps into a source strtbl reads",
             [b"-o", b"t.txt", b"t.DAT"], files={b"t.DAT": over_2gib},
             after={b"t.DAT": over_2gib, b"t.txt": Sparse(shared_source_size)},
             address_bits=64, heavy=True),
        Case("a 32-bit build refuses a table over 2 GiB with the read message", [b"t.DAT"],
             files={b"t.DAT": over_2gib}, stderr=with_path(NOT_READ, b"t.DAT"), status=1,
             address_bits=32),
        Case("a table larger than memory gets the memory message", [b"t.DAT"],
             files={b"t.DAT": beyond_memory}, stderr=with_path(NO_MEMORY, b"t.DAT"), status=1,
             address_space_mib=256, platforms=("posix",)),
    ]


def end_place(data):
    """LINE:COLUMN just past the last byte of `data`, where a missing key is placed."""
    return b"%d:%d" % (data.count(b"\n") + 1, len(data) - (data.rfind(b"\n") + 1) + 1)


def check_cases(platform):
    pitfall = eight(b"m1", b"m2", b"c1", b"c2", b"c3", b"c4", b"Licensed for Japan", b"c6").replace(
        b'Copyright4 = "c4"', b"Copyright4 = font")
    pitfall_english = (b"s.txt:6:1: warning: Copyright4 has no quotes of its own: the next \" comes after "
                       b"Copyright5 (line 7, column 1), so Copyright4 takes Copyright5's value\n")
    pitfall_japanese = ('s.txt:6:1: warning: Copyright4 に自分の " がありません。次の " は Copyright5 '
                        "(7 行 1 列) の後にあるため、Copyright4 の値は Copyright5 の値になります\n")
    # The locale's character set: UTF-8 here, code page 932 for wine's programs under ja_JP.UTF-8.
    japanese = pitfall_japanese.encode("cp932" if platform.name == "windows" else "utf-8")
    lacks = eight(*[b"v"] * 8).replace(b'Copyright4 = "v"\n', b"")
    # The program's other texts in the locale's character set, as above. Windows writes U+FF02
    # as FA 57, where Python's codec picks code page 932's other form, EE FC.
    def local(text):
        if platform.name != "windows":
            return text.encode("utf-8")
        return b"".join(b"\xfa\x57" if c == "\uff02" else c.encode("cp932") for c in text)
    # Copyright3's closing quote forgotten; then its value running into a line that starts with its own key.
    forgotten = eight(b"m1", b"m2", b"c1", b"c2", b"text", b"x", b"c5", b"c6").replace(b'"text"', b'"text')
    runs_into_line = forgotten.replace(b'Copyright4 = "x"', b'Copyright3 = "x"\nCopyright4 = "x"')

    # Copyright1's value in quotes of another kind: it takes Copyright2's value.
    def quoted(value):
        return eight(b"m1", b"m2", b"c1", b"c2", b"c3", b"c4", b"c5", b"c6").replace(b'"c1"', value)

    def takes_english(marks):
        return ('s.txt:3:1: warning: Copyright1 has no quotes of its own: strtbl takes only the ASCII ", not '
                f"{marks}; the next \" comes after Copyright2 (line 4, column 1), so Copyright1 takes "
                "Copyright2's value\n").encode()

    def takes_japanese(marks):
        return local(f's.txt:3:1: warning: Copyright1 に自分の " がありません。strtbl が引用符とするのは ASCII の " '
                     f"だけで、{marks} は違います。次の \" は Copyright2 (4 行 1 列) の後にあるため、Copyright1 の値は "
                     "Copyright2 の値になります\n")
    # Pitfall 1 after a Japanese label in UTF-8: six wide characters, 18 bytes, before the key.
    labelled = pitfall.replace(b"Copyright4 = font", "著作権表示：Copyright4 = font".encode())
    # ・ is 0x81 0x45 in Shift_JIS: its second byte reads as E, but no word stands before the key.
    middle_dot = eight(b"m1", b"m2", "(C) 2026 北星".encode("cp932"), *[b"v"] * 5).replace(
        b"Copyright1", "・".encode("cp932") + b"Copyright1")
    good_table = Fixture("good.DAT")
    table_bytes = contents_of("good.DAT")
    return [
        Case("a source that reads as it converts", [b"s.txt"], files={b"s.txt": eight(*[b"v"] * 8)},
             locale="C"),
        Case("pitfall 1 in English: a warning, and the run passes", [b"s.txt"], files={b"s.txt": pitfall},
             locale="C", stdout=pitfall_english),
        Case("pitfall 1 under a Japanese locale, in its character set", [b"s.txt"],
             files={b"s.txt": pitfall}, locale="ja_JP.UTF-8", stdout=japanese),
        Case("--werror fails on the warning", [b"--werror", b"s.txt"], files={b"s.txt": pitfall},
             locale="C", stdout=pitfall_english, status=1),
        Case("columns as the line shows: a UTF-8 label of six wide characters", [b"s.txt"],
             files={b"s.txt": labelled}, locale="C", stdout=pitfall_english.replace(b":6:1:", b":6:13:")),
        Case("--byte-columns counts the label's 18 bytes", [b"--byte-columns", b"s.txt"],
             files={b"s.txt": labelled}, locale="C", stdout=pitfall_english.replace(b":6:1:", b":6:19:")),
        Case("a Shift_JIS trail byte before a key is no word: --werror passes", [b"--werror", b"s.txt"],
             files={b"s.txt": middle_dot}, locale="C"),
        Case("the same with the encoding named", [b"--werror", b"--encoding", b"shift_jis", b"s.txt"],
             files={b"s.txt": middle_dot}, locale="C"),
        # The names as editors show them: case, '-' and '_' aside.
        *[Case(f"--encoding {name.decode()}, as an editor spells it", [b"--werror", b"--encoding", name, b"s.txt"],
               files={b"s.txt": middle_dot}, locale="C") for name in (b"Shift_JIS", b"SHIFT-JIS", b"shiftjis")],
        *[Case(f"--encoding {name.decode()} is UTF-8", [b"--encoding", name, b"s.txt"],
               files={b"s.txt": eight(b"\x82\xa0", *[b"v"] * 7)}, locale="C",
               stdout=b"s.txt:1:13: note: the value of Message1 is not valid UTF-8 from here\n")
          for name in (b"UTF-8", b"utf8")],
        Case("the same bytes read as UTF-8, as asked: the E is a letter", [b"--encoding=utf-8", b"s.txt"],
             files={b"s.txt": middle_dot}, locale="C",
             stdout=b"s.txt:3:3: warning: this Copyright1 inside a longer word is its first occurrence, which "
                    b"strtbl takes as Copyright1's entry\n"
                    b"s.txt:3:26: note: the value of Copyright1 is not valid UTF-8 from here\n"),
        Case("strtbl's failure as an error at its place", [b"s.txt"], files={b"s.txt": lacks}, locale="C",
             stdout=b"s.txt:" + end_place(lacks) + b": error: Copyright4 was not found\n", status=1),
        Case("every source, the good ones too", [b"good.txt", b"s.txt", b"nope.txt"],
             files={b"good.txt": eight(*[b"v"] * 8), b"s.txt": lacks}, locale="C",
             stdout=b"s.txt:" + end_place(lacks) + b": error: Copyright4 was not found\n"
                    b"nope.txt: error: the file could not be opened\n", status=1),
        Case("a string table given as a source", [b"t.DAT"], files={b"t.DAT": good_table}, locale="C",
             stdout=b"t.DAT:1:1: note: the file is a string table, not a source: strtbl-dump shows it\n"
                    b"t.DAT:" + end_place(table_bytes) + b": error: Message1 was not found\n", status=1),
        Case("--encoding names the first byte that is not valid text",
             [b"--encoding", b"utf-8", b"s.txt"], files={b"s.txt": eight(b"\x82\xa0", *[b"v"] * 7)},
             locale="C", stdout=b"s.txt:1:13: note: the value of Message1 is not valid UTF-8 from here\n"),
        Case("no source is a wrong argument count", [b"--werror"], stderr=bad_arguments([platform.argv0, b"--werror"]),
             status=1),
        Case("an encoding it does not know: the names it takes, and nothing checked", [b"--encoding=latin1", b"s.txt"],
             files={b"s.txt": eight(*[b"v"] * 8)}, locale="C",
             stderr=b"strtbl-check: unknown encoding latin1: --encoding takes shift_jis or utf-8\n", status=1),
        Case("--encoding sjis in English", [b"--encoding", b"sjis", b"s.txt"], files={b"s.txt": pitfall},
             locale="C", stderr=b"strtbl-check: unknown encoding sjis: --encoding takes shift_jis or utf-8\n",
             status=1),
        Case("--encoding sjis under a Japanese locale, in its character set", [b"--encoding", b"sjis", b"s.txt"],
             files={b"s.txt": pitfall}, locale="ja_JP.UTF-8",
             stderr=local("strtbl-check: 文字コード sjis は使えません。--encoding には shift_jis か utf-8 を指定してください\n"),
             status=1),

        # ---- Where a translator's mistake is ----
        Case("a forgotten closing quote: told at its opening quote, with where the value ends", [b"s.txt"],
             files={b"s.txt": forgotten}, locale="C",
             stdout=b"s.txt:5:14: warning: the closing \" of Copyright3's value is probably missing: the value runs "
                    b"over the entry of Copyright4, and ends at the \" at line 6, column 14\n"),
        Case("a forgotten closing quote under a Japanese locale", [b"s.txt"], files={b"s.txt": forgotten},
             locale="ja_JP.UTF-8",
             stdout=local('s.txt:5:14: warning: Copyright3 の値の閉じる " がおそらく抜けています。値は Copyright4 の'
                          'エントリを越えて、6 行 14 列 の " で終わります\n')),
        Case("a value that runs over its line end into a line like an entry", [b"s.txt"],
             files={b"s.txt": runs_into_line}, locale="C",
             stdout=b"s.txt:5:14: warning: the closing \" of Copyright3's value is probably missing: the value runs "
                    b"over its line end into the line that starts with Copyright3, and ends at the \" at line 6, "
                    b"column 14\n"),
        Case("curly quotes in UTF-8, named as seen", [b"s.txt"], files={b"s.txt": quoted("\u201c(C) 2026\u201d".encode())},
             locale="C.UTF-8", stdout=takes_english("\u201c or \u201d"), platforms=("posix",)),
        Case("full-width quotes in UTF-8, named as seen", [b"s.txt"],
             files={b"s.txt": quoted("\uff02(C) 2026\uff02".encode())}, locale="C.UTF-8",
             stdout=takes_english("\uff02"), platforms=("posix",)),
        Case("curly quotes in Shift_JIS (81 67, 81 68), named in UTF-8", [b"s.txt"],
             files={b"s.txt": quoted(b"\x81\x67(C) 2026\x81\x68")}, locale="C.UTF-8",
             stdout=takes_english("\u201c or \u201d"), platforms=("posix",)),
        Case("full-width quotes in Shift_JIS (FA 57), named in UTF-8", [b"s.txt"],
             files={b"s.txt": quoted(b"\xfa\x57(C) 2026\xfa\x57")}, locale="C.UTF-8",
             stdout=takes_english("\uff02"), platforms=("posix",)),
        Case("curly quotes in UTF-8 under a Japanese locale, in its character set", [b"s.txt"],
             files={b"s.txt": quoted("\u201c(C) 2026\u201d".encode())}, locale="ja_JP.UTF-8",
             stdout=takes_japanese("\u201c と \u201d")),
        Case("curly quotes in Shift_JIS under a Japanese locale", [b"s.txt"],
             files={b"s.txt": quoted(b"\x81\x67(C) 2026\x81\x68")}, locale="ja_JP.UTF-8",
             stdout=takes_japanese("\u201c と \u201d")),
        Case("full-width quotes in Shift_JIS (FA 57) under a Japanese locale", [b"s.txt"],
             files={b"s.txt": quoted(b"\xfa\x57(C) 2026\xfa\x57")}, locale="ja_JP.UTF-8",
             stdout=takes_japanese("\uff02")),
        Case("a UTF-16 file: the missing key at 1:1, beside the note", [b"s.txt"],
             files={b"s.txt": eight(*[b"v"] * 8).decode().encode("utf-16")}, locale="C",
             stdout=b"s.txt:1:1: error: Message1 was not found\n"
                    b"s.txt:1:1: note: the file is UTF-16 (Notepad's \"Unicode\"), in which strtbl finds no key: save "
                    b"it as Shift_JIS or UTF-8 instead\n", status=1),
        Case("a source larger than memory: not enough memory", [b"s.txt"], files={b"s.txt": Sparse(768 << 20)},
             locale="C", stdout=b"s.txt: error: not enough memory\n", status=1, address_space_mib=256,
             platforms=("posix",)),
        Case("a source larger than memory, under a Japanese locale", [b"s.txt"],
             files={b"s.txt": Sparse(768 << 20)}, locale="ja_JP.UTF-8",
             stdout="s.txt: error: メモリが足りません\n".encode(), status=1, address_space_mib=256,
             platforms=("posix",)),
        Case("--help", [b"--help"], stdout=contents_of("check_help.txt")),
        Case("--help under a Japanese locale, in its character set", [b"--help"], locale="ja_JP.UTF-8",
             stdout=contents_of("check_help_ja.txt").decode("utf-8").encode(
                 "cp932" if platform.name == "windows" else "utf-8")),
        Case("--version", [b"--version"], stdout=b"strtbl-check 1.4.0\n"),

        # ---- A name cannot break a finding's line or forge one: its controls as \xHH everywhere ----
        Case("a name that would forge an error: one warning line, and the run passes", [FORGING_NAME],
             files={FORGING_NAME: pitfall}, locale="C",
             stdout=b"a\\x0Amain.c:42:1: error: forged\\x0Ab.txt" + pitfall_english[len(b"s.txt"):],
             platforms=("posix",)),
        Case("a missing file with that name: one error line", [FORGING_NAME], locale="C",
             stdout=b"a\\x0Amain.c:42:1: error: forged\\x0Ab.txt: error: the file could not be opened\n",
             status=1, platforms=("posix",)),
        Case("on a terminal, a missing file's escape sequence escaped", [ESCAPE_NAME], locale="C.UTF-8",
             stdout_on_terminal=True, stdout=b"x\\x1B[41my: error: the file could not be opened\n", status=1,
             platforms=("posix",)),
        Case("console: a missing file's escape sequence escaped", [ESCAPE_NAME], console="output only", status=1,
             screen="x\\x1B[41my: error: the file could not be opened\n", locale="C.UTF-8", platforms=("windows",)),
    ]
