#!/usr/bin/env python3
"""Runs the end-to-end case table against the program that the given command starts.

usage: run_cases.py --work-dir DIR [--tool convert|dump|check] [--platform posix|windows]
                    [--case NAME] -- COMMAND...

Each case gets a fresh directory; the program runs there, and the runner checks
the exact stdout bytes, the exit status, and every file left in the directory.
"""
import argparse
import dataclasses
import fcntl
import os
import pty
import re
import select
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import threading
import time
from dataclasses import dataclass

# The case table is imported from the source tree, which the tests never write into.
sys.dont_write_bytecode = True
import cases as case_table  # noqa: E402
import other_user_cases  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
# A guard against a hanging program, not a measurement. Under an emulator every program runs many
# times slower, so --time-scale multiplies it there.
HANG_GUARD_SECONDS = 60


@dataclass
class Platform:
    name: str
    joining_separator: bytes
    argv0: bytes
    stdout_newline: bytes
    # False under wine or qemu, whose own memory is counted with the program's.
    own_memory: bool = True
    address_bits: int = 64

    def host_name(self, program_bytes):
        """The name on this file system of a file the program names with `program_bytes`.

        POSIX takes the bytes as they are. wine keeps Unix names in UTF-8 and
        hands the program their code page 932 form (under a Japanese locale).
        """
        if self.name == "windows":
            return program_bytes.decode("cp932").encode("utf-8")
        return program_bytes


def contents(value):
    if isinstance(value, case_table.Fixture):
        with open(os.path.join(FIXTURES, value.name), "rb") as fixture:
            return fixture.read()
    return value


def populate(directory, files):
    for name, value in files.items():
        path = os.path.join(directory, os.fsdecode(name))
        if value is case_table.DIRECTORY:
            os.makedirs(path, exist_ok=True)
        elif value is case_table.FIFO:
            os.mkfifo(path)
        elif isinstance(value, case_table.CharDevice):
            os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(value.major, value.minor))
        elif isinstance(value, case_table.Link):
            os.symlink(os.fsdecode(value.target), path)
        elif isinstance(value, case_table.Sparse):
            with open(path, "wb") as out:
                out.write(value.head)
                for offset, piece in value.pieces:
                    out.seek(offset)
                    out.write(piece)
                out.seek(value.size - len(value.tail))
                out.write(value.tail)
                out.truncate(value.size)
        elif isinstance(value, case_table.ReadOnly):
            with open(path, "wb") as out:
                out.write(contents(value.contents))
            os.chmod(path, 0o444)
        else:
            with open(path, "wb") as out:
                out.write(contents(value))


def snapshot(directory):
    """Every entry below `directory`: name -> bytes, DIRECTORY or FIFO."""
    found = {}
    for root, dirs, names in os.walk(os.fsencode(directory)):
        for name in dirs + names:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, os.fsencode(directory))
            mode = os.lstat(path).st_mode
            if stat.S_ISLNK(mode):
                found[relative] = case_table.Link(os.readlink(path))
            elif stat.S_ISDIR(mode):
                found[relative] = case_table.DIRECTORY
            elif stat.S_ISFIFO(mode):
                found[relative] = case_table.FIFO
            elif stat.S_ISCHR(mode):
                device = os.lstat(path).st_rdev
                found[relative] = case_table.CharDevice(os.major(device), os.minor(device))
            elif os.lstat(path).st_size > 64 * 1024 * 1024:
                found[relative] = case_table.Sparse(os.lstat(path).st_size)
            else:
                with open(path, "rb") as existing:
                    data = existing.read()
                found[relative] = case_table.ReadOnly(data) if mode & 0o222 == 0 else data
    return found


def describe(entries):
    def one(value):
        if value is case_table.DIRECTORY:
            return "<directory>"
        if value is case_table.FIFO:
            return "<fifo>"
        if isinstance(value, case_table.Link):
            return f"<link to {value.target!r}>"
        if isinstance(value, case_table.CharDevice):
            return f"<character device {value.major}:{value.minor}>"
        if isinstance(value, case_table.Sparse):
            return f"<{value.size} bytes>"
        if isinstance(value, case_table.ReadOnly):
            return f"<read-only> {one(value.contents)}"
        return repr(value if len(value) <= 80 else value[:80] + b"...")
    return "\n".join(f"    {name!r}: {one(value)}" for name, value in sorted(entries.items()))


NOBODY = 65534

# A device node of the runner's own that fails every write as a full disk does (what
# /dev/full is), made in the work directory by root: no case writes to the real /dev.
FULL_DEVICE = None


def prepare_child(case):
    """What the child does between fork and exec: limits, signals, user, stdout."""
    def apply():
        if case.address_space_mib is not None:
            resource.setrlimit(resource.RLIMIT_AS, (case.address_space_mib << 20,) * 2)
        if case.umask is not None:
            os.umask(case.umask)
        if case.signal_during_write is not None:
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # a signal that dumps core leaves none here
        if case.file_size_limit is not None:
            signal.signal(signal.SIGXFSZ,
                          signal.SIG_IGN if case.ignore_sigxfsz else signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (case.file_size_limit,) * 2)
        if as_ordinary_user(case):
            # root writes anywhere: drop to an ordinary user for the run.
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)
        if case.stdout_to == "closed":
            os.close(1)
        elif case.stdout_to == "full":
            full = os.open(FULL_DEVICE, os.O_WRONLY)
            os.dup2(full, 1)
            os.close(full)
    return apply


class Collected(threading.Thread):
    """Reads a pipe to its end beside the main thread, so that neither pipe can fill and block."""
    def __init__(self, pipe):
        super().__init__(daemon=True)
        self.pipe = pipe
        self.data = b""
        self.start()

    def run(self):
        self.data = self.pipe.read()

    def result(self):
        self.join(HANG_GUARD_SECONDS)
        return self.data


class FifoReader(Collected):
    """Holds a FIFO open for reading while the program runs, and keeps what arrives."""
    def __init__(self, path):
        self.path = path
        super().__init__(None)

    def run(self):
        with open(self.path, "rb") as fifo:  # waits for a writer
            self.pipe = fifo
            super().run()

    def result(self):
        """What arrived; a reader no writer came to is let go with nothing."""
        self.join(5)  # the program has ended: a writer it was has closed the FIFO
        if self.is_alive():
            try:
                os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass
            self.join(HANG_GUARD_SECONDS)
        return self.data


def run_plain(command, case, directory, environment, peak_helper=None):
    """The run with pipes for stdout and stderr. With `peak_helper`, the program is started by
    that small program, which reports the peak memory of the program alone."""
    peak_file = None
    if peak_helper is not None:
        peak_file = os.path.join(directory, "..", os.path.basename(directory) + ".peak")
        command = [peak_helper, peak_file] + command
    stdin = subprocess.DEVNULL
    pipe_write = None
    if case.stdin == "open pipe":
        pipe_read, pipe_write = os.pipe()  # never written, never closed until the end
        stdin = pipe_read
    if not case.writable:
        os.chmod(directory, 0o555)
    elif case.folder_mode is not None:
        os.chmod(directory, case.folder_mode)
    elif as_ordinary_user(case):
        os.chmod(directory, 0o777)  # only the files' own permissions stand in the way
    timed_out = threading.Event()
    try:
        process = subprocess.Popen(command, cwd=directory, stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=environment,
                                   preexec_fn=prepare_child(case))

        def stop():
            timed_out.set()
            process.kill()
        guard = threading.Timer(HANG_GUARD_SECONDS, stop)
        guard.start()
        stderr = Collected(process.stderr)
        if case.stdout_to == "closed after 1 byte":
            stdout = process.stdout.read(1)  # then gone, as `| head -c1` is
            process.stdout.close()
        else:
            stdout = process.stdout.read()
        _, wait_status, _ = os.wait4(process.pid, 0)
        guard.cancel()
        process.returncode = os.waitstatus_to_exitcode(wait_status)
    finally:
        os.chmod(directory, 0o755)
        if pipe_write is not None:
            os.close(pipe_read)
            os.close(pipe_write)
    if timed_out.is_set():
        raise subprocess.TimeoutExpired(command, HANG_GUARD_SECONDS)
    peak_kib = None
    if peak_file is not None:
        with open(peak_file) as peak:
            peak_kib = int(peak.read())
        os.remove(peak_file)
    return stdout, process.returncode, [], peak_kib, stderr.result()


def wait_for(condition):
    deadline = time.monotonic() + HANG_GUARD_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def run_with_terminal_stdin(command, case, directory, environment):
    """stdin on a pseudo-terminal; stdout on a pipe so its bytes stay exact."""
    problems = []
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    process = subprocess.Popen(command, cwd=directory, stdin=slave, stdout=subprocess.PIPE,
                               env=environment, start_new_session=True)
    try:
        if case.waits:
            def waiting_for_key():
                return not termios.tcgetattr(slave)[3] & termios.ICANON or process.poll() is not None
            if not wait_for(waiting_for_key) or process.poll() is not None:
                problems.append("did not wait for a key on the terminal")
            else:
                settings = termios.tcgetattr(slave)
                if settings[3] & (termios.ECHO | termios.ISIG):
                    problems.append("echo or signal keys left on while waiting")
            os.write(master, case.key)
        elif not wait_for(lambda: process.poll() is not None):
            problems.append("waited for a key on the terminal")
        stdout, _ = process.communicate(timeout=HANG_GUARD_SECONDS)
        if termios.tcgetattr(slave) != before:
            problems.append("terminal settings not restored")
        os.set_blocking(master, False)
        try:
            echoed = os.read(master, 1024)
        except BlockingIOError:
            echoed = b""
        if echoed:
            problems.append(f"the key was echoed: {echoed!r}")
    finally:
        if process.poll() is None:
            process.kill()
        os.close(master)
        os.close(slave)
    return stdout, process.returncode, problems, None, None


def run_with_terminal_output(command, case, directory, environment):
    """stdout, stderr or both on pseudo-terminals of their own, the other on a pipe."""
    terminals = {}
    for name, wanted in (("stdout", case.stdout_on_terminal), ("stderr", case.stderr_on_terminal)):
        if wanted:
            master, slave = pty.openpty()
            attributes = termios.tcgetattr(slave)
            attributes[1] &= ~termios.ONLCR  # keep the program's own line ends
            termios.tcsetattr(slave, termios.TCSANOW, attributes)
            terminals[name] = (master, slave)

    def target(name):
        return terminals[name][1] if name in terminals else subprocess.PIPE
    process = subprocess.Popen(command, cwd=directory, stdin=subprocess.DEVNULL, stdout=target("stdout"),
                               stderr=target("stderr"), env=environment)
    piped = {name: Collected(getattr(process, name)) for name in ("stdout", "stderr") if name not in terminals}
    shown = {name: b"" for name in terminals}
    reading = {master: name for name, (master, slave) in terminals.items()}
    for _, slave in terminals.values():
        os.close(slave)
    while reading:
        ready, _, _ = select.select(list(reading), [], [], HANG_GUARD_SECONDS)
        if not ready:
            break
        for master in ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO once the program has closed the terminal
                chunk = b""
            if chunk:
                shown[reading[master]] += chunk
            else:
                os.close(master)
                del reading[master]
    for master in reading:
        os.close(master)
    status = process.wait(timeout=HANG_GUARD_SECONDS)
    output = {**shown, **{name: collected.result() for name, collected in piped.items()}}
    return output["stdout"], status, [], None, output["stderr"]


def visible_text(output):
    """What a console on a pseudo-terminal showed: its cursor moves turned back into text."""
    text = re.sub(rb"\x1b\[(\d*)C", lambda move: b" " * int(move.group(1) or b"1"), output)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text).replace(b"\r", b"")
    return "\n".join(line.rstrip() for line in text.decode("utf-8", "replace").split("\n"))


def run_with_console(command, case, directory, environment):
    """wine's real console on a pseudo-terminal: stdout on it, and stdin too unless "output only"."""
    problems = []
    master, slave = pty.openpty()
    pid = os.fork()
    if pid == 0:
        try:
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)  # the console's terminal is this one
            os.dup2(os.open(os.devnull, os.O_RDONLY) if case.console == "output only" else slave, 0)
            os.dup2(slave, 1)
            os.dup2(slave, 2)
            os.chdir(directory)
            os.execvpe(command[0], command, environment)
        finally:
            os._exit(127)
    os.close(slave)
    output = bytearray()

    def read_for(seconds):
        """Reads what the program shows; True once the terminal is closed."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(master, 4096)
                except OSError:
                    return True
                if not chunk:
                    return True
                output.extend(chunk)
        return False

    finished = []

    def exited():
        """The exit status once the program has ended; reaps it the first time."""
        if not finished:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                finished.append(os.waitstatus_to_exitcode(status))
        return finished[0] if finished else None

    # Two quiet seconds after its first output, or its end: the program has said all it will.
    # wine may take seconds to start it, so silence before the first output proves nothing.
    closed = False
    deadline = time.monotonic() + HANG_GUARD_SECONDS
    while not closed and not output and exited() is None and time.monotonic() < deadline:
        closed = read_for(0.2)
    shown = -1
    while not closed and len(output) != shown and time.monotonic() < deadline:
        shown = len(output)
        closed = read_for(2)
    status = exited()
    if case.waits:
        if status is not None or closed:
            problems.append("ended without waiting for a key")
        shown = len(output)
        os.write(master, case.key)
        read_for(3)
        if case.key in bytes(output[shown:]):
            problems.append(f"the key was echoed: {bytes(output[shown:])!r}")
    elif status is None and not closed:
        problems.append("waited for a key")
        os.write(master, b"q")
    read_for(5)
    if status is None:
        _, wait_status = os.waitpid(pid, 0)
        status = os.waitstatus_to_exitcode(wait_status)
    os.close(master)
    screen = visible_text(bytes(output)).strip("\n")
    if screen != case.screen.strip("\n"):
        problems.append(f"the console showed\n    {screen!r}\n  expected\n    {case.screen.strip(chr(10))!r}")
    return b"", status, problems, None, None


def temporary_tables(directory):
    try:
        return [name for name in os.listdir(directory) if name.startswith(".strtbl-")]
    except OSError:
        return []


# The watcher of run_watched, run as `nobody`: it lists the directory as fast as it can and tries
# to open every temporary table it sees, until its standard input closes; then it prints how many
# distinct temporary tables it saw and how many opens succeeded.
WATCHER = r"""
import os, select, sys
directory = sys.argv[1]
seen, opened = set(), 0
while not select.select([0], [], [], 0)[0]:
    try:
        names = [name for name in os.listdir(directory) if name.startswith(".strtbl-")]
    except OSError:
        names = []
    for name in names:
        seen.add(name)
        for flags in (os.O_RDONLY, os.O_WRONLY):
            try:
                os.close(os.open(os.path.join(directory, name), flags | os.O_NONBLOCK | os.O_NOFOLLOW))
                opened += 1
            except OSError:
                pass
print(len(seen), opened)
"""


# How long strace holds up each delayed call: long beside the other user's polling.
DELAY_MICROSECONDS = 200_000


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def run_watched(command, case, directory, environment):
    """`case.runs` runs in a row, watched by another user who tries to open the temporary table."""
    # Debian's own python3: the runner's may stand where only root can enter.
    python = shutil.which("python3", path="/usr/bin:/bin") or sys.executable
    watcher = subprocess.Popen([python, "-c", WATCHER, directory], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, preexec_fn=as_nobody)
    problems = []
    if case.delayed_calls:
        # strace holds each call up for a moment; its own log goes beside the case directory.
        calls = ",".join(case.delayed_calls)
        command = ["strace", "-f", "-qq", "-o", directory + ".strace", "-e", f"trace={calls}",
                   "-e", f"inject={calls}:delay_enter={DELAY_MICROSECONDS}"] + command
        # LeakSanitizer cannot work in a traced program (the sanitizer builds): only it is turned off.
        sanitizer = environment.get("ASAN_OPTIONS", "")
        environment = dict(environment, ASAN_OPTIONS=(sanitizer + ":" if sanitizer else "") + "detect_leaks=0")
    try:
        outputs, errors = b"", b""
        for _ in range(case.runs):
            stdout, status, more, _, stderr = run_plain(command, case, directory, environment)
            outputs, errors = outputs + stdout, errors + (stderr or b"")
            problems += more
            if status != case.status:
                break
    finally:
        found, _ = watcher.communicate(b"", timeout=HANG_GUARD_SECONDS)
    seen, opened = (int(word) for word in found.split())
    if opened:
        problems.append(f"another user opened the temporary table {opened} times")
    if not seen:
        problems.append("the other user never saw a temporary table: nothing was tried")
    return outputs[:len(outputs) // case.runs], status, problems, None, errors[:len(errors) // case.runs]


def run_with_signal(command, case, directory, environment):
    """The run, sent `case.signal_during_write` once its temporary table exists."""
    problems = []
    process = subprocess.Popen(command, cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=environment, preexec_fn=prepare_child(case))
    if wait_for(lambda: temporary_tables(directory) or process.poll() is not None) and process.poll() is None:
        process.send_signal(case.signal_during_write)
    else:
        problems.append("the run ended before its temporary table was seen: nothing was tried")
    stdout, stderr = process.communicate(timeout=HANG_GUARD_SECONDS)
    return stdout, process.returncode, problems, None, stderr


def run_with_fifo_source(command, case, directory, environment):
    fifo = os.path.join(directory, os.fsdecode(case.fifo_source))
    os.mkfifo(fifo)
    def feed():
        with open(fifo, "wb") as pipe:
            try:
                pipe.write(contents(case_table.Fixture("good.txt")))
                zeros = bytes(1 << 20)
                while case.fifo_endless:
                    pipe.write(zeros)
            except BrokenPipeError:
                pass  # the reader stopped: what an endless source expects
    feeder = threading.Thread(target=feed)
    feeder.start()
    try:
        return run_plain(command, case, directory, environment)
    finally:
        feeder.join(HANG_GUARD_SECONDS)


def run_concurrently(command, case, directory, environment):
    processes = [subprocess.Popen(command, cwd=directory, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment)
                 for _ in range(case.concurrent_runs)]
    results = [process.communicate(timeout=HANG_GUARD_SECONDS) for process in processes]
    statuses = {process.returncode for process in processes}
    problems = [] if statuses == {case.status} else [f"exit statuses {sorted(statuses)}"]
    return (b"".join(stdout for stdout, _ in results), case.status, problems, None,
            b"".join(stderr for _, stderr in results))


def as_ordinary_user(case):
    """True when the case must drop from root to an ordinary user to be real."""
    return (not case.writable or case.ordinary_user) and os.geteuid() == 0


def place_for_ordinary_user(command):
    """A world-readable place with a copy of the program, for a run as `nobody`.

    The build tree may sit below a directory only root can enter.
    """
    place = tempfile.mkdtemp(prefix="strtbl-e2e-")
    os.chmod(place, 0o755)
    program = os.path.join(place, os.path.basename(command[-1]))
    shutil.copy2(command[-1], program)
    os.chmod(program, 0o755)
    return place, command[:-1] + [program]


def run_case(command, platform, case, work_dir, locale_dir, peak_helper=None):
    if platform.name == "windows":
        # wine's prefix belongs to the user who made it; its read-only attribute holds for root.
        case = dataclasses.replace(case, ordinary_user=False)
    place = None
    if as_ordinary_user(case):
        place, command = place_for_ordinary_user(command)
        work_dir = place
    elif case.race_reader:
        # The other user must reach the case directory: the build tree may sit where it cannot.
        place = tempfile.mkdtemp(prefix="strtbl-e2e-")
        os.chmod(place, 0o755)
        work_dir = place
    try:
        return run_case_in(command, platform, case, work_dir, locale_dir, peak_helper)
    finally:
        if place is not None:
            shutil.rmtree(place, ignore_errors=True)


def run_case_in(command, platform, case, work_dir, locale_dir, peak_helper=None):
    directory = os.path.join(work_dir, case.name.replace(" ", "_").replace("/", "_"))
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    os.chmod(directory, 0o755)
    populate(directory, case.files)
    for name, (mode, uid, gid) in case.identity.items():
        os.chown(os.path.join(directory, os.fsdecode(name)), uid, gid)
        os.chmod(os.path.join(directory, os.fsdecode(name)), mode)
    for name, uid in case.link_owners.items():
        os.lchown(os.path.join(directory, os.fsdecode(name)), uid, -1)
    if case.folder_owner is not None:
        os.chown(directory, case.folder_owner, -1)
    reader = FifoReader(os.path.join(directory, os.fsdecode(case.fifo_reader))) if case.fifo_reader else None
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("LC_") and key != "LANG"}
    if case.locale is not None:
        environment["LC_ALL"] = case.locale
    environment.pop("STRTBL_MESSAGE_CHARSET", None)
    environment.update(case.environment)
    if locale_dir:
        environment["LOCPATH"] = locale_dir
    # "{dir}" stands for the case directory as the program names it.
    if platform.name == "windows":
        own_directory = b"Z:" + os.fsencode(directory).replace(b"/", b"\\")
    else:
        own_directory = os.fsencode(directory)
    arguments = [argument.replace(b"{dir}", own_directory) for argument in case.args]
    if case.console == "through cmd":
        # Started by cmd in the same console, as a shell would; cmd takes a Windows path.
        full_command = command[:-1] + ["cmd", "/c", os.fsdecode(platform.argv0)] + arguments
    else:
        full_command = command + arguments

    if case.console is not None:
        runner = run_with_console
    elif case.stdin == "terminal":
        runner = run_with_terminal_stdin
    elif case.stdout_on_terminal or case.stderr_on_terminal:
        runner = run_with_terminal_output
    elif case.fifo_source is not None:
        runner = run_with_fifo_source
    elif case.concurrent_runs > 1:
        runner = run_concurrently
    elif case.race_reader:
        runner = run_watched
    elif case.signal_during_write is not None:
        runner = run_with_signal
    else:
        runner = run_plain
    measured = case.max_rss_mib is not None and platform.own_memory
    if measured and (runner is not run_plain or peak_helper is None):
        return ["a peak-memory case needs a plain run and --peak-helper"]
    try:
        if measured:
            stdout, status, problems, peak_kib, stderr = run_plain(full_command, case, directory,
                                                                   environment, peak_helper)
        else:
            stdout, status, problems, peak_kib, stderr = runner(full_command, case, directory,
                                                                environment)
    except subprocess.TimeoutExpired:
        return ["the program did not finish"]
    if reader is not None:
        received = reader.result()
        if received != contents(case.fifo_received):
            problems.append(f"the FIFO's reader got {received[:80]!r}, "
                            f"expected {contents(case.fifo_received)[:80]!r}")
    for name, expected in case.identity.items():
        status_after = os.stat(os.path.join(directory, os.fsdecode(name)))
        found = (stat.S_IMODE(status_after.st_mode), status_after.st_uid, status_after.st_gid)
        if found != expected:
            problems.append(f"{name!r}: mode, owner and group {found}, expected {expected}")
    for name, expected in case.identity_after.items():
        status_after = os.lstat(os.path.join(directory, os.fsdecode(name)))
        found = (stat.S_IMODE(status_after.st_mode), status_after.st_uid, status_after.st_gid)
        if not stat.S_ISREG(status_after.st_mode) or found != expected:
            problems.append(f"{name!r} after the run: a regular file {stat.S_ISREG(status_after.st_mode)}, "
                            f"mode, owner and group {found}, expected {expected}")
    if measured and peak_kib >= case.max_rss_mib * 1024:
        problems.append(f"peak resident memory {peak_kib} KiB, expected below {case.max_rss_mib} MiB")

    expected_stdout = case.stdout
    if not case.stdout_on_terminal and not case.binary_stdout:
        expected_stdout = expected_stdout.replace(b"\n", platform.stdout_newline)
    if stdout != expected_stdout:
        problems.append(f"stdout\n    got      {stdout!r}\n    expected {expected_stdout!r}")
    # stderr is checked wherever the runner can keep it apart from stdout.
    expected_stderr = case.stderr
    if not case.stderr_on_terminal:
        expected_stderr = expected_stderr.replace(b"\n", platform.stdout_newline)
    if stderr is not None and stderr != expected_stderr:
        problems.append(f"stderr\n    got      {stderr!r}\n    expected {expected_stderr!r}")
    if status != case.status:
        problems.append(f"exit status {status}, expected {case.status}")
    expected_files = case.after if case.after is not None else case.files
    expected_files = {name: contents(value) for name, value in expected_files.items()}
    left = snapshot(directory)
    if case.leftover_prefix is not None:
        left = {name: value for name, value in left.items()
                if not name.startswith(case.leftover_prefix)}
    if left != expected_files:
        problems.append(f"files left\n{describe(left)}\n  expected\n{describe(expected_files)}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--platform", choices=["posix", "windows"], default="posix")
    parser.add_argument("--argv0", help="argv[0] as the program sees it (default: COMMAND's last word)")
    parser.add_argument("--tool", choices=["convert", "dump", "check"], default="convert",
                        help="which table of cases: strtbl's (convert), strtbl-dump's or strtbl-check's")
    parser.add_argument("--case", action="append", help="run only the cases with this name")
    parser.add_argument("--locale-dir", help="LOCPATH for the runs: where extra locales were compiled")
    parser.add_argument("--emulated", action="store_true",
                        help="COMMAND starts an emulator: its memory is not the program's")
    parser.add_argument("--time-scale", type=float, default=1.0,
                        help="how many times longer than natively a program may take (emulators)")
    parser.add_argument("--address-bits", type=int, choices=[32, 64], default=64,
                        help="the program's address size: what a case that holds gigabytes expects")
    parser.add_argument("--peak-helper",
                        help="tests/e2e/peak_memory.c, built: measures a program's peak memory alone")
    parser.add_argument("--inflate-mib", type=int, default=0,
                        help="hold this much memory in the runner, to show that it is not measured")
    parser.add_argument("--light", action="store_true",
                        help="leave out the cases that move gigabytes or limit the address space "
                             "(sanitizers)")
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    global HANG_GUARD_SECONDS
    HANG_GUARD_SECONDS *= options.time_scale

    # Each case runs in its own directory: a relative program path would break.
    command = [os.path.abspath(word) if os.sep in word and not os.path.isabs(word) else word
               for word in options.command]
    if options.argv0:
        argv0 = os.fsencode(options.argv0)
    elif options.platform == "windows":
        # wine maps the Unix root to drive Z: and hands the program a DOS path.
        argv0 = b"Z:" + os.fsencode(os.path.abspath(command[-1])).replace(b"/", b"\\")
    else:
        argv0 = os.fsencode(command[-1])
    if options.platform == "windows":
        platform = Platform("windows", b"\\", argv0, b"\r\n", own_memory=False,
                            address_bits=options.address_bits)
    else:
        platform = Platform("posix", b"/", argv0, b"\n", own_memory=not options.emulated,
                            address_bits=options.address_bits)

    table = {"convert": lambda platform: case_table.convert_cases(platform) + other_user_cases.convert_cases(platform),
             "dump": lambda platform: case_table.dump_cases(platform) + other_user_cases.dump_cases(platform),
             "check": case_table.check_cases}[options.tool]
    selected = [case for case in table(platform)
                if platform.name in case.platforms
                and case.address_bits in (None, platform.address_bits)
                and not (case.heavy and (options.light or options.emulated))
                and not (case.address_space_mib and (options.light or options.emulated))
                and not (case.native_only and options.emulated)
                and not ((case.needs_root or case.stdout_to == "full") and os.geteuid() != 0)
                and (not options.case or case.name in options.case)]
    os.makedirs(options.work_dir, exist_ok=True)
    if os.geteuid() == 0:
        global FULL_DEVICE
        FULL_DEVICE = os.path.join(os.path.abspath(options.work_dir), "full-device")
        if os.path.lexists(FULL_DEVICE):
            os.unlink(FULL_DEVICE)
        os.mknod(FULL_DEVICE, stat.S_IFCHR | 0o666, os.makedev(1, 7))
        os.chmod(FULL_DEVICE, 0o666)  # past the umask: cases run as an ordinary user open it too
    ballast = bytearray(os.urandom(1)) * (options.inflate_mib << 20)  # touched: resident
    failed = 0
    for case in selected:
        problems = run_case(command, platform, case, os.path.abspath(options.work_dir),
                            options.locale_dir, options.peak_helper)
        print(f"{'ok  ' if not problems else 'FAIL'} {case.name}")
        for problem in problems:
            print(f"  {problem}")
        failed += bool(problems)
    print(f"{len(selected) - failed} passed, {failed} failed")
    del ballast
    return 1 if failed or not selected else 0


if __name__ == "__main__":
    sys.exit(main())
