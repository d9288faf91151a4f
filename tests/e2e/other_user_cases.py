"""End-to-end cases beside another user: run as root, with `nobody` as the other one.

Each row is what another account on the same machine can do to a run of strtbl or strtbl-dump
-o: links it owns at the output, a reader of the temporary table, limits and signals, a pipe it
closes. They need root (to own files as `nobody` and to make device nodes) and run on POSIX only.
"""
import signal

from cases import DIRECTORY, FIFO, Case, CharDevice, Fixture, Link, Sparse, table
from messages import NOT_WRITTEN, with_path

NOBODY = 65534
SHADOW = 42  # a group of Debian's own that neither root's nor nobody's files belong to

# The signals whose default action ends a program, each of which must remove the temporary
# table: all but SIGKILL, which no program can catch, and SIGPIPE and SIGXFSZ, which the
# programs ignore so that the write fails and is reported instead.
ENDING_SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGALRM,
                  signal.SIGUSR1, signal.SIGUSR2, signal.SIGVTALRM, signal.SIGPROF, signal.SIGTRAP,
                  signal.SIGSYS, signal.SIGXCPU, signal.SIGIO, signal.SIGPWR, signal.SIGRTMIN,
                  signal.SIGRTMAX]


def big_source(value_bytes):
    """A sparse source whose Message1 value is `value_bytes` zero bytes: its table takes a while
    to write, long enough for another process to act while the temporary table exists."""
    head = b'Message1 "'
    tail = (b'"\nMessage2 "b"\nCopyright1 "1"\nCopyright2 "2"\nCopyright3 "3"\nCopyright4 "4"\n'
            b'Copyright5 "5"\nCopyright6 "6"\n')
    return Sparse(len(head) + value_bytes + len(tail), head=head, tail=tail)


def convert_cases(platform):
    good = Fixture("good.txt")
    good_table = Fixture("good.DAT")
    old_table = b"\0\0\0\x03old table from an earlier run"
    # Only root may enter private/: a link another user made there cannot have been followed by
    # that user, so its target is not that user's to choose.
    private_fifo = {b"private": DIRECTORY, b"private/fifo": FIFO}
    private_device = {b"private": DIRECTORY, b"private/full": CharDevice(1, 7)}
    root_only = {b"private": (0o700, 0, 0)}
    everywhere = dict(platforms=("posix",), needs_root=True)
    large = 256 << 20
    return [
        # ---- A link at the table's path, the kernel's protected-symlinks rule everywhere ----
        *[Case(f"another user's link to a FIFO in a {kind} folder is replaced, the FIFO left alone",
               [b"t.txt"], files={b"t.txt": good, b"t.DAT": Link(b"private/fifo"), **private_fifo},
               link_owners={b"t.DAT": NOBODY}, folder_mode=mode, identity=root_only, fifo_reader=b"private/fifo",
               fifo_received=b"", after={b"t.txt": good, b"t.DAT": good_table, **private_fifo}, **everywhere)
          for kind, mode in (("sticky", 0o1777), ("world-writable", 0o777), ("root's own", 0o755))],
        Case("another user's link to a device is replaced, the device never opened", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": Link(b"private/full"), **private_device},
             link_owners={b"t.DAT": NOBODY}, folder_mode=0o1777, identity=root_only,
             after={b"t.txt": good, b"t.DAT": good_table, **private_device}, **everywhere),
        Case("the runner's own link to a FIFO is followed", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": Link(b"private/fifo"), **private_fifo}, folder_mode=0o1777,
             identity=root_only, fifo_reader=b"private/fifo", fifo_received=good_table, **everywhere),
        Case("a link to a FIFO owned by the folder's owner is followed", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": Link(b"private/fifo"), **private_fifo},
             link_owners={b"t.DAT": NOBODY}, folder_mode=0o1777, folder_owner=NOBODY, identity=root_only,
             fifo_reader=b"private/fifo", fifo_received=good_table, **everywhere),
        # The replaced link gives nothing of its target's: a new file's owner and mode.
        Case("a link to another group's file gives the new table none of its identity", [b"t.txt"],
             files={b"t.txt": good, b"t.DAT": Link(b"secret"), b"secret": b"not root's table"},
             link_owners={b"t.DAT": NOBODY}, identity={b"secret": (0o640, 0, SHADOW)}, folder_mode=0o1777,
             umask=0o022, identity_after={b"t.DAT": (0o644, 0, 0)},
             after={b"t.txt": good, b"t.DAT": good_table, b"secret": b"not root's table"}, **everywhere),

        # ---- The temporary table, watched by another user while it is written ----
        # The calls that give the temporary table its owner and mode are each held up for a moment,
        # so that a table created open to others would stay open long enough to be seen.
        *[Case(f"another user never opens the temporary table (umask {mask:03o})", [b"t.txt"],
               files={b"t.txt": good, b"t.DAT": old_table}, identity={b"t.DAT": (0o600, 0, 0)},
               identity_after={b"t.DAT": (0o600, 0, 0)}, umask=mask, race_reader=True, runs=3,
               delayed_calls=("fchown", "fchmod"), after={b"t.txt": good, b"t.DAT": good_table}, **everywhere)
          for mask in (0o022, 0o000)],

        # ---- Signals: no temporary table is ever left behind (SIGXFSZ: "file-size limit hit ...") ----
        *[Case(f"{signal.Signals(number).name} while the table is written removes the temporary table",
               [b"t.txt"], files={b"t.txt": big_source(large), b"t.DAT": old_table}, signal_during_write=number,
               status=-number, heavy=True, platforms=("posix",))
          for number in ENDING_SIGNALS],
    ]


def dump_cases(platform):
    good_table = Fixture("good.DAT")
    good_source = Fixture("good.dump.txt")
    users_file = b"someone else's file\n"
    everywhere = dict(platforms=("posix",), needs_root=True)
    # A table whose source is larger than a pipe holds: strtbl-dump is still writing when the
    # reader goes away.
    long_table = table(b"v" * (1 << 20), b"", b"", b"", b"", b"", b"", b"")
    large = 256 << 20
    large_table = Sparse(4 + large + 7 * 4, pieces=((0, large.to_bytes(4, "big")),))
    return [
        Case("-o through another user's link to a FIFO replaces the link", [b"-o", b"t.txt", b"t.DAT"],
             files={b"t.DAT": good_table, b"t.txt": Link(b"private/fifo"), b"private": DIRECTORY,
                    b"private/fifo": FIFO},
             link_owners={b"t.txt": NOBODY}, folder_mode=0o1777, identity={b"private": (0o700, 0, 0)},
             fifo_reader=b"private/fifo", fifo_received=b"",
             after={b"t.DAT": good_table, b"t.txt": good_source, b"private": DIRECTORY, b"private/fifo": FIFO},
             **everywhere),
        Case("-o through a link to another user's file takes none of its identity",
             [b"-o", b"t.txt", b"t.DAT"],
             files={b"t.DAT": good_table, b"t.txt": Link(b"theirs"), b"theirs": users_file},
             link_owners={b"t.txt": NOBODY}, identity={b"theirs": (0o640, NOBODY, SHADOW)}, umask=0o022,
             identity_after={b"t.txt": (0o644, 0, 0)}, folder_mode=0o1777,
             after={b"t.DAT": good_table, b"t.txt": good_source, b"theirs": users_file}, **everywhere),
        Case("-o: another user never opens the temporary source", [b"-o", b"t.txt", b"t.DAT"],
             files={b"t.DAT": good_table, b"t.txt": b"root's own old source\n"},
             identity={b"t.txt": (0o600, 0, 0)}, identity_after={b"t.txt": (0o600, 0, 0)}, umask=0o000,
             race_reader=True, runs=3, delayed_calls=("fchown", "fchmod"),
             after={b"t.DAT": good_table, b"t.txt": good_source}, **everywhere),
        Case("-o: a file-size limit left at its default gives the write message", [b"-o", b"t.txt", b"t.DAT"],
             files={b"t.DAT": long_table}, file_size_limit=1024, ignore_sigxfsz=False,
             stderr=with_path(NOT_WRITTEN, b"t.txt"), status=1, platforms=("posix",)),
        *[Case(f"-o: {signal.Signals(number).name} while the source is written removes the temporary file",
               [b"-o", b"t.txt", b"t.DAT"], files={b"t.DAT": large_table}, signal_during_write=number,
               status=-number, heavy=True, platforms=("posix",))
          for number in (signal.SIGUSR1, signal.SIGALRM, signal.SIGTERM)],
        Case("a reader that closes the pipe gives the write message, not a killed run", [b"t.DAT"],
             files={b"t.DAT": long_table}, stdout_to="closed after 1 byte", stdout=b"M", binary_stdout=True,
             stderr=with_path(NOT_WRITTEN, b"(standard output)"), status=1, platforms=("posix",)),
    ]
