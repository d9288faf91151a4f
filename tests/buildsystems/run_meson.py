#!/usr/bin/env python3
"""Builds the Meson example project (examples/meson) against an installed strtbl.

usage: run_meson.py --prefix PREFIX --work-dir DIR [--meson MESON] [--libdir LIBDIR]
                    [--readme README.md]

Checks, in order: dependency('strtbl') and find_program('strtbl') find the install tree given;
the table made at build time has the bytes its source gives and the reader prints its
entries; a rebuild without change converts nothing, a changed source is converted again;
strtbl-check runs only with the check option, shows its warning in the build log at the
user's source and lets the build go on; check_werror fails the build on it and makes no
table; a source that lacks a key fails the build, through the converter without check
and through strtbl-check, before the converter, with it; and nothing outside the build
directories is written: not the project, not the install tree, not the home directory.
Last, the README's Meson fragment, as a reader copies it, makes the same table.
Exits 1 at the first failure.
"""
import argparse
import json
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
                            listing, read, require, table_bytes, tree_state)

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.normpath(os.path.join(HERE, "..", "..", "examples", "meson"))
VALUES = EXAMPLE_VALUES

# Copyright4's quotes forgotten: strtbl gives it Copyright5's value, silently.
FORGOTTEN_QUOTES = (b'Message1 = "Welcome"\nMessage2 = "Press a key"\nCopyright1 = "(C) 2026 Example"\n'
                    b'Copyright2 = "c2"\nCopyright3 = "c3"\nCopyright4 = font\n'
                    b'Copyright5 = "Licensed for Japan"\nCopyright6 = "c6"\n')
LACKS_COPYRIGHT4 = (b'Message1 = "a"\nMessage2 = "b"\nCopyright1 = "1"\nCopyright2 = "2"\n'
                    b'Copyright3 = "3"\nCopyright5 = "5"\nCopyright6 = "6"\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prefix", required=True, help="an install tree of strtbl")
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--meson", default="meson")
    parser.add_argument("--libdir", default="lib", help="the install tree's library directory")
    parser.add_argument("--readme", default=os.path.join(HERE, "..", "..", "README.md"))
    options = parser.parse_args()
    prefix = os.path.abspath(options.prefix)

    work = os.path.abspath(options.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    home = os.path.join(work, "home")
    os.makedirs(home)
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith(("LC_", "XDG_")) and key not in ("LANG", "PKG_CONFIG_PATH")}
    environment.update(
        LC_ALL="C.UTF-8",  # a UTF-8 locale, as on most developers' machines
        HOME=home,
        PKG_CONFIG_PATH=os.path.join(prefix, options.libdir, "pkgconfig"),
        PATH=os.pathsep.join([os.path.join(prefix, "bin"), os.environ.get("PATH", os.defpath)]))

    def run(command, **others):
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=work,
                              env=environment, **others)

    # A scratch copy of the example, with its build folders inside it as Meson users keep them.
    project = os.path.join(work, "project")
    shutil.copytree(EXAMPLE, project)
    source = os.path.join(project, "text", "title.txt")
    builds = {name: os.path.join(project, name) for name in ("build", "build-werror", "build-lacking")}
    watched = (EXAMPLE, work, prefix)

    def outside_state():
        return [tree_state(top, leave_out=builds.values(), folder_times=False) for top in watched]

    before = outside_state()

    def write_source(text):
        """Writes the project's source, newer than anything built from it, as a user's edit."""
        time.sleep(1.1)  # a newer modification time than the table's, on any file system
        with open(source, "wb") as file:
            file.write(text)
        for state in before:
            if source in state:
                state[source] = (os.stat(source).st_mtime_ns, text)

    def setup(name, *arguments):
        return run([options.meson, "setup", builds[name], project] + list(arguments))

    def build(name):
        return run([options.meson, "compile", "-C", builds[name]])

    build_dir = builds["build"]
    table = os.path.join(build_dir, "title.DAT")
    reader = os.path.join(build_dir, "read_table")

    done = setup("build")
    require(done.returncode == 0, "meson setup with the install tree's pkg-config file", done.stdout)
    require(f"Program strtbl found: YES ({os.path.join(prefix, 'bin', 'strtbl')})".encode() in done.stdout,
            "find_program('strtbl') finds the install tree's converter", done.stdout)
    require(b"strtbl-check" not in done.stdout, "without check, strtbl-check is not looked for", done.stdout)
    log = read(os.path.join(build_dir, "meson-logs", "meson-log.txt"))
    introspected = run([options.meson, "introspect", "--dependencies", build_dir])
    dependencies = ({item["name"]: item for item in json.loads(introspected.stdout)}
                    if introspected.returncode == 0 else {})
    library = os.path.join(prefix, options.libdir, "libstrtbl.a")
    require(b"Determining dependency 'strtbl' with pkg-config" in log and "strtbl" in dependencies
            and any(os.path.exists(argument) and os.path.samefile(argument, library)
                    for argument in dependencies["strtbl"]["link_args"]),
            "dependency('strtbl') is the install tree's pkg-config file, linking its library",
            introspected.stdout + log)
    done = build("build")
    require(done.returncode == 0, "the build converts text/title.txt", done.stdout)
    require(os.path.isfile(table) and read(table) == table_bytes(VALUES),
            "the table holds the source's values, record by record", done.stdout)
    require(read(os.path.join(build_dir, "title.txt")) == read(source),
            "the converter's source is a copy in the build directory")
    done = run([reader, table])
    require(done.returncode == 0 and done.stdout == listing(VALUES),
            "read_table prints the table's entries through dependency('strtbl')", done.stdout)
    require(outside_state() == before, "the build writes nothing outside its build directory")

    # An unchanged source is not converted again.
    made = os.stat(table).st_mtime_ns
    done = build("build")
    require(done.returncode == 0 and b"ninja: no work to do." in done.stdout
            and os.stat(table).st_mtime_ns == made,
            "a rebuild without change converts nothing", done.stdout)

    # A changed source is.
    changed = ["ボタンを押してください", "Press any button"] + VALUES[2:]
    write_source(read(source).replace(b'"Press a button to start"', b'"Press any button"'))
    done = build("build")
    require(done.returncode == 0 and read(table) == table_bytes(changed),
            "a rebuild after the source changed converts it again", done.stdout)
    done = run([reader, table])
    require(done.stdout == listing(changed), "read_table prints the new entries", done.stdout)

    # Without check, the forgotten quotes convert silently.
    write_source(FORGOTTEN_QUOTES)
    done = build("build")
    require(done.returncode == 0 and read(table) == table_bytes(FORGOTTEN_VALUES),
            "forgotten quotes convert, Copyright4 taking Copyright5's value", done.stdout)
    require(b": warning: " not in done.stdout, "without check, the build log has no warning", done.stdout)

    # check: the warning in the build log at the user's source, and the table still made.
    done = run([options.meson, "configure", build_dir, "-Dcheck=true"])
    require(done.returncode == 0, "meson configure -Dcheck=true", done.stdout)
    done = build("build")
    found = re.search(rb"^(.*)" + re.escape(FORGOTTEN_WARNING), done.stdout, re.M)
    require(done.returncode == 0 and found, "check shows strtbl-check's warning and the build goes on",
            done.stdout)
    named = os.path.join(build_dir, found.group(1).decode())  # Meson runs commands in the build directory
    require(os.path.samefile(named, source),
            f"the warning names the user's source, not its copy ({found.group(1).decode()})", done.stdout)
    require(read(table) == table_bytes(FORGOTTEN_VALUES), "check leaves the conversion as it was")
    # The check follows the source: a fixed source builds without the warning, a broken one shows it again.
    write_source(FORGOTTEN_QUOTES.replace(b"Copyright4 = font", b'Copyright4 = "font"'))
    done = build("build")
    require(done.returncode == 0 and b": warning: " not in done.stdout
            and read(table) == table_bytes(FORGOTTEN_VALUES[:5] + ["font"] + FORGOTTEN_VALUES[6:]),
            "check passes the fixed source, which is converted again", done.stdout)
    write_source(FORGOTTEN_QUOTES)
    done = build("build")
    require(done.returncode == 0 and FORGOTTEN_WARNING in done.stdout
            and read(table) == table_bytes(FORGOTTEN_VALUES),
            "check runs again when the source changes", done.stdout)

    # check_werror: the warning fails the build, before anything is converted, every time.
    werror_table = os.path.join(builds["build-werror"], "title.DAT")
    done = setup("build-werror", "-Dcheck_werror=true")
    require(done.returncode == 0, "meson setup -Dcheck_werror=true", done.stdout)
    for attempt in ("the build", "the next build too"):
        done = build("build-werror")
        require(done.returncode != 0 and FORGOTTEN_WARNING in done.stdout
                and b"FAILED: title.txt.checked" in done.stdout and not os.path.exists(werror_table),
                f"check_werror fails {attempt} on the warning and makes no table", done.stdout)

    # A source that lacks a key fails the build: the converter's refusal without check, readable in
    # the log, and strtbl-check's error, before the converter runs, with it.
    write_source(LACKS_COPYRIGHT4)
    done = setup("build-lacking")
    require(done.returncode == 0, "meson setup of a build for the source that lacks Copyright4", done.stdout)
    done = build("build-lacking")
    require(done.returncode != 0 and MISSING_COPYRIGHT4 in done.stdout
            and b"FAILED: title.DAT" in done.stdout
            and not os.path.exists(os.path.join(builds["build-lacking"], "title.DAT")),
            "a source that lacks a key fails the build with the converter's message, and no table", done.stdout)
    done = build("build")
    require(done.returncode != 0 and b":8:1: error: Copyright4 was not found" in done.stdout
            and b"FAILED: title.DAT" not in done.stdout and read(table) == table_bytes(FORGOTTEN_VALUES),
            "with check, strtbl-check's error fails the build before the converter runs", done.stdout)

    require(outside_state() == before,
            "nothing outside the build directories was written: project, install tree, home")

    # The README's fragment in a project of its own, with the one line a project starts with and a
    # program that includes the library's header.
    with open(options.readme, encoding="utf-8") as file:
        found = re.findall(r"^```meson\n(.*?)^```$", file.read(), re.M | re.S)
    require(len(found) == 1, "the README has one meson fragment")
    fragment = os.path.join(work, "readme-fragment")
    os.makedirs(os.path.join(fragment, "text"))
    shutil.copy(os.path.join(EXAMPLE, "text", "title.txt"), os.path.join(fragment, "text", "title.txt"))
    with open(os.path.join(fragment, "meson.build"), "w", encoding="utf-8") as file:
        file.write("project('readme_fragment', 'c', meson_version: '>=0.64.0')\n" + found[0])
    with open(os.path.join(fragment, "main.c"), "w", encoding="utf-8") as file:
        file.write("#include <strtbl/table.h>\nint main(void) { return STRTBL_ENTRY_COUNT == 8 ? 0 : 1; }\n")
    done = run([options.meson, "setup", os.path.join(fragment, "build"), fragment])
    require(done.returncode == 0, "meson setup of the README's fragment", done.stdout)
    done = run([options.meson, "compile", "-C", os.path.join(fragment, "build")])
    require(done.returncode == 0 and read(os.path.join(fragment, "build", "title.DAT")) == table_bytes(VALUES),
            "the README's meson fragment makes the table", done.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
