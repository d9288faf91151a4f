#!/usr/bin/env python3
"""Builds the MSBuild example project (examples/msbuild) with xbuild against an installed strtbl.

usage: run_msbuild.py --prefix PREFIX --work-dir DIR [--xbuild XBUILD]

PREFIX is an install tree of strtbl that holds share/strtbl/msbuild/strtbl.targets; the example
imports it from there, and the targets file runs the programs of PREFIX/bin beside it. Checks, in
order: the build makes the table, with the bytes its source gives, in the intermediate folder at
the source's relative place, and copies it from @(StrtblTable) to the output folder; a second
build converts nothing; a changed source is converted again; a source that lacks a key fails the
build with an error that names the source and shows the converter's message, and leaves no table;
with StrtblCheck, strtbl-check's warning on forgotten quotes shows in the build, at the user's
source, and the build goes on; with StrtblCheckWarningsAsErrors it fails and makes no table; and
throughout, nothing outside obj/ and bin/ is written: not the rest of the project, not the install
tree (mono's home and temporary folders are the work dir's own). Exits 1 at the first failure.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

# The shared checks are imported from the source tree, which the tests never write into.
sys.dont_write_bytecode = True
from project_checks import (EXAMPLE_VALUES,  # noqa: E402
                            FORGOTTEN_VALUES, FORGOTTEN_WARNING, MISSING_COPYRIGHT4,
                            read, require, table_bytes, tree_state)

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.normpath(os.path.join(HERE, "..", "..", "examples", "msbuild"))
TEXTS = os.path.normpath(os.path.join(HERE, "..", "consumer", "text"))
PROJECT_FILE = "title.strtbl.proj"
VALUES = EXAMPLE_VALUES


def programs_run(output):
    """The programs that xbuild's log says were run, each path normalized."""
    return [os.path.normpath(command[1:].split(b'"')[0].decode())
            for command in re.findall(rb'Executing: ("[^"]*")', output)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--xbuild", default="xbuild")
    options = parser.parse_args()
    prefix = os.path.abspath(options.prefix)

    work = os.path.abspath(options.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # mono keeps its settings below the home directory: one of the work dir's own.
    home = os.path.join(work, "home")
    os.makedirs(home)
    environment = dict({key: value for key, value in os.environ.items()
                        if not key.startswith("LC_") and key not in ("LANG", "STRTBL_MESSAGE_CHARSET")},
                       LC_ALL="C.UTF-8", HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"), TMPDIR=os.path.join(work, "tmp"))
    os.makedirs(environment["TMPDIR"])

    project = os.path.join(work, "project")
    shutil.copytree(EXAMPLE, project)
    source = os.path.join(project, "text", "title.txt")
    obj = os.path.join(project, "obj")
    bin_dir = os.path.join(project, "bin")
    table = os.path.join(obj, "text", "title.DAT")
    copy = os.path.join(obj, "text", "title.txt")
    output_table = os.path.join(bin_dir, "text", "title.DAT")
    converter = os.path.join(prefix, "bin", "strtbl")
    checker = os.path.join(prefix, "bin", "strtbl-check")

    def build(*properties):
        command = [options.xbuild, "/nologo", "/v:normal", f"/p:StrtblPrefix={prefix}"]
        command += [f"/p:{name}" for name in properties] + [PROJECT_FILE]
        return subprocess.run(command, cwd=project, env=environment,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def untouched():
        """What no build may write: the project but obj/ and bin/, the install tree."""
        return tree_state(project, leave_out=(obj, bin_dir)), tree_state(prefix)

    require(os.path.isfile(os.path.join(prefix, "share", "strtbl", "msbuild", "strtbl.targets")),
            "the install tree holds share/strtbl/msbuild/strtbl.targets")
    before = untouched()

    done = build()
    require(done.returncode == 0, "xbuild builds the example", done.stdout)
    require(programs_run(done.stdout) == [converter], "the build ran the install tree's strtbl, once", done.stdout)
    require(read(table) == table_bytes(VALUES),
            "the table in obj/ at the source's relative place has the bytes of text/title.txt", done.stdout)
    require(read(copy) == read(source), "the converted copy of the source stands beside the table")
    require(read(output_table) == table_bytes(VALUES), "@(StrtblTable) copied the table to bin/", done.stdout)
    require(untouched() == before, "nothing outside obj/ and bin/ was written")

    # Up to date: the converter is not run, the table not written.
    made = os.stat(table).st_mtime_ns
    done = build()
    require(done.returncode == 0, "a second build", done.stdout)
    require(not programs_run(done.stdout) and os.stat(table).st_mtime_ns == made,
            "a second build does not convert again", done.stdout)
    require(read(output_table) == table_bytes(VALUES), "bin/ still holds the table", done.stdout)

    time.sleep(1.1)  # a newer modification time than the table's, on any file system
    text = read(source)
    require(text.count(b'"Press a button to start"') == 1, "text/title.txt holds Message2 as expected")
    with open(source, "wb") as file:
        file.write(text.replace(b'"Press a button to start"', b'"Press any button"'))
    changed = [VALUES[0], "Press any button"] + VALUES[2:]
    before = untouched()
    done = build()
    require(done.returncode == 0 and programs_run(done.stdout) == [converter],
            "the build after the source changed converts it again", done.stdout)
    require(read(table) == table_bytes(changed) and read(output_table) == table_bytes(changed),
            "the new table has the changed source's bytes, in obj/ and bin/", done.stdout)
    require(untouched() == before, "nothing outside obj/ and bin/ was written by the rebuild")

    # A source the converter refuses: an error at the source, the converter's own message, no table.
    time.sleep(1.1)
    shutil.copyfile(os.path.join(TEXTS, "lacks_copyright4.txt"), source)
    before = untouched()
    done = build()
    errors = [line for line in done.stdout.splitlines() if b": error" in line]
    require(done.returncode != 0, "a source that lacks Copyright4 fails the build", done.stdout)
    require(any(line.startswith(source.encode() + b": error") for line in errors),
            "an error names the user's source", done.stdout)
    require(any(MISSING_COPYRIGHT4 in line for line in errors),
            "an error shows the converter's message in UTF-8", done.stdout)
    require(not os.path.exists(table), "no table is left for the refused source", done.stdout)
    require(untouched() == before, "nothing outside obj/ and bin/ was written by the failed build")
    done = build()
    require(done.returncode != 0 and programs_run(done.stdout) == [converter] and MISSING_COPYRIGHT4 in done.stdout,
            "the next build tries the refused source again, and fails again", done.stdout)

    # StrtblCheck: strtbl-check's warning at the user's source, as a warning, and the table is made.
    time.sleep(1.1)
    shutil.copyfile(os.path.join(TEXTS, "forgotten_quotes.txt"), source)
    warning = source.encode() + FORGOTTEN_WARNING
    done = build()
    require(done.returncode == 0 and programs_run(done.stdout) == [converter] and warning not in done.stdout,
            "without StrtblCheck, strtbl-check does not run", done.stdout)
    require(read(table) == table_bytes(FORGOTTEN_VALUES), "the forgotten quotes convert silently", done.stdout)
    os.unlink(table)
    done = build("StrtblCheck=true")
    warnings = [line for line in done.stdout.splitlines() if b": warning" in line and warning in line]
    require(done.returncode == 0 and programs_run(done.stdout) == [checker]
            and warnings and not any(b": error" in line for line in warnings),
            "StrtblCheck shows strtbl-check's warning as a warning, at the user's source", done.stdout)
    require(read(table) == table_bytes(FORGOTTEN_VALUES), "StrtblCheck still makes the table", done.stdout)

    time.sleep(1.1)
    os.utime(source)  # out of date again
    before = untouched()
    done = build("StrtblCheck=true", "StrtblCheckWarningsAsErrors=true")
    require(done.returncode != 0 and warning in done.stdout
            and any(line.startswith(source.encode() + b": error") for line in done.stdout.splitlines()),
            "StrtblCheckWarningsAsErrors fails the build on the warning, naming the source", done.stdout)
    require(not os.path.exists(table), "StrtblCheckWarningsAsErrors makes no table", done.stdout)
    require(untouched() == before, "nothing outside obj/ and bin/ was written by the checked builds")

    # A name that a shell would run: it reaches strtbl and strtbl-check unchanged, and runs nothing.
    name = "`touch ran` $HOME 'q'.txt"
    shutil.copy(os.path.join(EXAMPLE, "text", "title.txt"), os.path.join(project, "text", name))
    with open(os.path.join(project, PROJECT_FILE), encoding="utf-8") as file:
        text = file.read()
    with open(os.path.join(project, PROJECT_FILE), "w", encoding="utf-8") as file:
        file.write(text.replace('Include="text\\title.txt"', f'Include="text\\{name}"'))
    done = build("StrtblCheck=true")
    require(done.returncode == 0 and read(os.path.join(obj, "text", name[:-4] + ".DAT")) == table_bytes(VALUES),
            "a name a shell would run is converted as it is named", done.stdout)
    ran = [os.path.join(root, found) for root, _, names in os.walk(work) for found in names if found == "ran"]
    require(not ran, f"no part of the name was run as a command: {ran}", done.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
