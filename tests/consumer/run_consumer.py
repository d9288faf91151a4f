#!/usr/bin/env python3
"""Installs strtbl into a scratch tree, moves it, and builds a consumer project against it.

usage: run_consumer.py --build-dir BUILD --work-dir DIR --generator GENERATOR [--cmake CMAKE]
                       [--cc CC] [--cxx CXX] [--libdir LIBDIR] [--readme README.md]

Checks, in order, with the one CMake generator given ("Unix Makefiles", "Ninja" or "Ninja
Multi-Config", whose Debug and Release builds share one table): the installed README's links,
find_package and strtbl_add_tables in another CMake project (a C and a C++ reader of the table it
made, converted once for both, the source tree left unwritten, OUTPUTS installing it beside them),
a rebuild after the source changes, a source that lacks a key failing the build with the
converter's message in the build log's UTF-8, a malformed table refused by strtbl_parse, CHECK
showing strtbl-check's warning in the build log and CHECK WERROR failing on it, sources at the top,
in a subfolder, in a sub-subfolder and outside the project in one call with CHECK, OUTPUTS and
INSTALL_DESTINATION (each at a place that follows from its path, nothing outside the binary tree
written), the table of names the helper refuses at configure or keeps as written, a C reader built
with pkg-config alone, and the README's C and C++ fragments. The converter's output reaches the
log through a pipe, as in IDEs and CI. Exits 1 at the first failure.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KEYS = ["Message1", "Message2"] + [f"Copyright{n}" for n in range(1, 7)]
VALUES = ["Welcome", "Press a key", "(C) 2026 Example", "c2", "c3", "c4", "c5", "c6"]
# forgotten_quotes.txt: Copyright4 has no quotes of its own and takes Copyright5's value.
FORGOTTEN_VALUES = VALUES[:5] + ["Licensed for Japan", "Licensed for Japan", "c6"]
# "Copyright4 が見つかりません \n" as a UTF-8 build log shows it: strtbl_add_tables asks the
# converter for the locale's character set.
MISSING_COPYRIGHT4 = "Copyright4 が見つかりません \n".encode("utf-8")
# The builds run in a UTF-8 locale, as on most developers' machines.
BUILD_ENVIRONMENT = dict({key: value for key, value in os.environ.items()
                          if not key.startswith("LC_") and key != "LANG"}, LC_ALL="C.UTF-8")


def run(command, **options):
    options.setdefault("env", BUILD_ENVIRONMENT)
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **options)


def fragments(readme, language):
    """The README's fenced blocks of one language, in order."""
    with open(readme, encoding="utf-8") as file:
        return re.findall(r"^```" + language + r"\n(.*?)^```$", file.read(), re.M | re.S)


def require(condition, what, output=b""):
    if not condition:
        sys.stdout.write(f"FAIL {what}\n")
        sys.stdout.write(output.decode("utf-8", "replace"))
        sys.exit(1)
    print(f"ok   {what}")


def tree_state(top, leave_out=None):
    """Every file below `top` but `leave_out`: its path, modification time and bytes."""
    state = {}
    for root, dirs, names in os.walk(top):
        dirs[:] = [name for name in dirs if os.path.join(root, name) != leave_out]
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                state[path] = (os.stat(path).st_mtime_ns, file.read())
    return state


def folded(output):
    """CMake's output with its line folding undone: every run of blanks and line ends is one blank."""
    return b" ".join(output.split())


def expected_listing(values):
    return "".join(f"{key}={value}\n" for key, value in zip(KEYS, values)).encode()


# Names strtbl_add_tables refuses at configure, or keeps as written: (what, files the case's project
# holds, relative to it, the call, what the configure says, folded, or None when the name builds).
# "${sources}" is every text/*.txt, as file(GLOB) collects it.
HOSTILE_NAMES = [
    ("a generator expression in a globbed name", ["text/$<PATH:APPEND,..,..,victim,t>.txt"],
     "SOURCES ${sources}",
     b"text/$<PATH:APPEND,..,..,victim,t>.txt: not converted: its name holds '$<', which CMake would read as a "
     b"generator expression"),
    ("a ';' in a globbed name", ["text/a;b.txt"], "SOURCES ${sources}",
     b"strtbl_add_tables: text/a: not converted: it does not exist (file(GLOB) splits a name at ';'"),
    ("a ';' in a quoted name", ["text/a;b.txt"], 'SOURCES "text/a;b.txt"',
     b"strtbl_add_tables: text/a;b.txt: not converted: its name holds ';'"),
    ("a '\\' in a globbed name", ["text/a\\b.txt"], "SOURCES ${sources}",
     b"strtbl_add_tables: text/a/b.txt: not converted: it does not exist (file(GLOB) splits a name at ';' and "
     b"gives a '\\' in it as '/')"),
    ("a '\\' in a quoted name", ["text/a\\b.txt"], 'SOURCES "text/a\\\\b.txt"',
     b"strtbl_add_tables: text/a\\b.txt: not converted: its name holds '\\', which CMake reads as a folder "
     b"separator"),
    ("a source that does not exist", [], "SOURCES text/missing.txt",
     b"strtbl_add_tables: text/missing.txt: not converted: it does not exist"),
    ("tables that differ only in case", ["text/title.txt", "text/TITLE.txt"],
     "SOURCES text/title.txt text/TITLE.txt",
     b"/text/TITLE.DAT on a file system that ignores case"),
    ("an outside source and an inside one of the same place",
     ["../assets/title.txt", "strtbl-outside/__/assets/title.txt"],
     "SOURCES ../assets/title.txt strtbl-outside/__/assets/title.txt",
     b"/strtbl-outside/__/assets/title.txt would both become"),
    ("a '#' in a name", ["text/ti#tle.txt"], "SOURCES ${sources}",
     b"strtbl_add_tables: text/ti#tle.txt: not converted: its table's name would hold '#', which CMake does not "
     b"allow in a build rule's output"),
    ("a '>' in a name", ["text/ti>tle.txt"], "SOURCES ${sources}",
     b"strtbl_add_tables: text/ti>tle.txt: not converted: its table's name would hold '>'"),
    ("a '|' in a name", ["text/ti|tle.txt"], "SOURCES ${sources}",
     b"strtbl_add_tables: text/ti|tle.txt: not converted: its name holds '|', which Ninja would read"),
    ("a '$(' in a name", ["text/$(x).txt"], "SOURCES ${sources}",
     b"strtbl_add_tables: text/$(x).txt: not converted: its name holds '$(', which make would read as a variable"),
    ("a tab in a name", ["text/ti\ttle.txt"], "SOURCES ${sources}",
     b"tle.txt: not converted: its name holds a control character (a tab, a line end)"),
    ("a line end in a name", ["text/ti\ntle.txt"], "SOURCES ${sources}",
     b"not converted: its name holds a control character (a tab, a line end)"),
    ("a folder", ["text/folder.txt/inside.txt"], "SOURCES text/folder.txt",
     b"strtbl_add_tables: text/folder.txt: not converted: it is a folder, not a source text"),
    ("blanks, quotes, '$', '&', '%', '=', parentheses and Japanese, kept as written",
     ["text/ti tle $x & 'q' \"d\" `b` %p% a=b (1) \u65e5\u672c.txt"], "SOURCES ${sources}", None),
    # Their copies once took the place of the build's own files of those names.
    ("names of the build's own files, kept as written", ["Makefile", "build.ninja", "CMakeCache.txt",
                                                          "cmake_install.cmake"],
     "SOURCES Makefile build.ninja CMakeCache.txt cmake_install.cmake", None),
]


def check_hostile_names(cmake, prefix, libdir, work, generator):
    """Each row of HOSTILE_NAMES in a project of its own: refused at configure, naming the source
    and why, or built into the table its name says; nothing outside the binary tree written."""
    with open(os.path.join(HERE, "text", "title.txt"), "rb") as file:
        title = file.read()
    for number, (what, files, call, said) in enumerate(HOSTILE_NAMES):
        top = os.path.join(work, f"names-{number}")
        project = os.path.join(top, "project")
        os.makedirs(os.path.join(project, "text"))
        for name in files:
            path = os.path.join(project, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as file:
                file.write(title)
        with open(os.path.join(project, "CMakeLists.txt"), "w", encoding="utf-8") as file:
            file.write("cmake_minimum_required(VERSION 3.25)\nproject(names LANGUAGES NONE)\n"
                       "find_package(strtbl CONFIG REQUIRED)\nadd_custom_target(tables ALL)\n"
                       "file(GLOB sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} text/*.txt)\n"
                       f"strtbl_add_tables(tables {call})\n")
        build = os.path.join(project, "build")
        before = tree_state(top, leave_out=build)
        # Named directly: a project without languages knows no multiarch folder (lib/x86_64-linux-gnu).
        package = os.path.join(prefix, libdir, "cmake", "strtbl")
        done = run([cmake, "-S", project, "-B", build, f"-Dstrtbl_DIR={package}"] + generator)
        if said is None:
            require(done.returncode == 0, f"{what}: configured", done.stdout)
            done = run([cmake, "--build", build])
            tables = [os.path.join(build, os.path.splitext(name)[0] + ".DAT") for name in files]
            require(done.returncode == 0 and all(os.path.isfile(table) for table in tables),
                    f"{what}: each table has its name", done.stdout)
            # The build's own files are still its own: it configures and builds again.
            done = run([cmake, "--build", build, "--target", "rebuild_cache"])
            require(done.returncode == 0 and run([cmake, "--build", build]).returncode == 0,
                    f"{what}: the build tree still builds", done.stdout)
        else:
            require(done.returncode != 0 and said in folded(done.stdout), f"{what}: refused at configure",
                    done.stdout)
        require(tree_state(top, leave_out=build) == before, f"{what}: nothing outside the binary tree written")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--generator", required=True, help="the CMake generator of the consumer project")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cc", default="cc")
    parser.add_argument("--cxx", default="c++")
    parser.add_argument("--libdir", default="lib", help="the install tree's library directory")
    parser.add_argument("--readme", default=os.path.join(HERE, "..", "..", "README.md"))
    options = parser.parse_args()
    cmake = options.cmake

    work = os.path.abspath(options.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    # Installed, then moved: nothing in the package may point at where it was installed.
    installed = os.path.join(work, "installed")
    done = run([cmake, "--install", options.build_dir, "--prefix", installed])
    require(done.returncode == 0, "cmake --install into a scratch tree", done.stdout)
    prefix = os.path.join(work, "moved")
    shutil.move(installed, prefix)
    # Every link of the installed README names an installed file: it is read offline.
    done = run([sys.executable, "-B", os.path.join(HERE, "..", "..", "cmake", "readme_links.py"),
                os.path.join(prefix, "share", "doc", "strtbl")])
    require(done.returncode == 0, "every link of the installed README works", done.stdout)

    # A scratch copy of the project, so that changing its source writes nothing of ours.
    project = os.path.join(work, "project")
    shutil.copytree(HERE, project, ignore=shutil.ignore_patterns("run_consumer.py"))
    before = sorted(os.listdir(os.path.join(project, "text")))
    build = os.path.join(work, "project-build")
    generator = ["-G", options.generator]
    # A multi-config generator builds every configuration into one tree; its programs stand in a
    # folder of their configuration's name, and the tables, which no configuration changes, once.
    configurations = ["Debug", "Release"] if "Multi-Config" in options.generator else [None]

    def build_all(build_dir, **settings):
        """Builds every configuration in turn; the outputs joined, and the first failure's status."""
        outputs, status = b"", 0
        for configuration in configurations:
            command = [cmake, "--build", build_dir]
            if configuration:
                command += ["--config", configuration]
            done = run(command, **settings)
            outputs += done.stdout
            status = status or done.returncode
        return subprocess.CompletedProcess(done.args, status, outputs)

    def program(build_dir, name, configuration=None):
        configuration = configuration or configurations[-1]
        return os.path.join(build_dir, configuration, name) if configuration else os.path.join(build_dir, name)

    def install(build_dir, where):
        command = [cmake, "--install", build_dir, "--prefix", where]
        if configurations[-1]:
            command += ["--config", configurations[-1]]
        return run(command)

    done = run([cmake, "-S", project, "-B", build, f"-DCMAKE_PREFIX_PATH={prefix}"] + generator)
    require(done.returncode == 0, "find_package(strtbl CONFIG REQUIRED) in a moved install tree", done.stdout)
    done = build_all(build)
    require(done.returncode == 0, "the build converts text/title.txt", done.stdout)
    require(done.stdout.count(b"Converting text/title.txt") == 1,
            "a source that two targets name is converted once, for every configuration", done.stdout)
    table = os.path.join(build, "text", "title.DAT")
    require(os.path.isfile(table), "the table stands at the same relative place in the binary tree")
    require(sorted(os.listdir(os.path.join(project, "text"))) == before, "the source tree is not written")

    for configuration in configurations:
        for reader in ("read_table_c", "read_table_cpp"):
            done = run([program(build, reader, configuration), table])
            require(done.returncode == 0 and done.stdout == expected_listing(VALUES),
                    f"{reader} {configuration or ''} reads the table through strtbl::table", done.stdout)

    # OUTPUTS: the table installed beside the programs.
    installed_project = os.path.join(work, "project-installed")
    done = install(build, installed_project)
    require(done.returncode == 0, "cmake --install of the consumer project", done.stdout)
    done = run([os.path.join(installed_project, "bin", "read_table_c"),
                os.path.join(installed_project, "bin", "title.DAT")])
    require(done.stdout == expected_listing(VALUES), "OUTPUTS installs the table beside the program",
            done.stdout)

    # A changed source is converted again on the next build.
    source = os.path.join(project, "text", "title.txt")
    time.sleep(1.1)  # a newer modification time than the table's, on any file system
    with open(source, "rb") as file:
        text = file.read()
    with open(source, "wb") as file:
        file.write(text.replace(b'"Welcome"', b'"Welcome back"'))
    done = build_all(build)
    require(done.returncode == 0 and done.stdout.count(b"Converting text/title.txt") == 1,
            "the build after the source changed converts it once", done.stdout)
    done = run([program(build, "read_table_c"), table])
    require(done.stdout == expected_listing(["Welcome back"] + VALUES[1:]),
            "the changed source was converted again", done.stdout)

    # A source the converter refuses fails the build and shows why.
    done = run([cmake, "-S", project, "-B", build, "-DCONSUMER_WITH_BAD_SOURCE=ON"])
    require(done.returncode == 0, "configured with a source that lacks Copyright4", done.stdout)
    done = build_all(build)
    require(done.returncode != 0 and MISSING_COPYRIGHT4 in done.stdout,
            "a source that lacks a key fails the build with the converter's message", done.stdout)
    # The failure names the source as the user knows it, not the copy in the build tree.
    bad_source = os.path.join(project, "text", "lacks_copyright4.txt").encode()
    require(bad_source + b": not converted" in done.stdout,
            "the failure names the user's source", done.stdout)
    require(not os.path.exists(os.path.join(build, "text", "lacks_copyright4.DAT")),
            "no table is left for the refused source")

    # CHECK: strtbl-check's warning in the Ninja log, at the user's source, line and column; the
    # table is still made. CHECK WERROR fails the build on it and makes no table.
    forgotten = os.path.join(project, "text", "forgotten_quotes.txt").encode()
    warning = forgotten + b":6:1: warning: Copyright4 has no quotes of its own"
    checked_table = os.path.join(build, "text", "forgotten_quotes.DAT")
    done = run([cmake, "-S", project, "-B", build, "-DCONSUMER_WITH_BAD_SOURCE=OFF", "-DCONSUMER_WITH_CHECK=ON"])
    require(done.returncode == 0, "configured with CHECK", done.stdout)
    done = build_all(build, env=dict(BUILD_ENVIRONMENT, LC_ALL="C"))
    require(done.returncode == 0 and warning in done.stdout and os.path.isfile(checked_table),
            "CHECK shows the forgotten quotes' warning in the build log and converts", done.stdout)
    os.unlink(checked_table)
    done = run([cmake, "-S", project, "-B", build, "-DCONSUMER_CHECK_WERROR=ON"])
    require(done.returncode == 0, "configured with CHECK WERROR", done.stdout)
    done = build_all(build, env=dict(BUILD_ENVIRONMENT, LC_ALL="C"))
    require(done.returncode != 0 and warning in done.stdout and forgotten + b": not converted" in done.stdout
            and not os.path.exists(checked_table),
            "CHECK WERROR fails the build on the warning and makes no table", done.stdout)
    done = run([cmake, "-S", project, "-B", build, "-DCONSUMER_WITH_CHECK=OFF", "-DCONSUMER_CHECK_WERROR=OFF"])
    require(done.returncode == 0, "configured without CHECK again", done.stdout)

    malformed = os.path.join(work, "malformed.DAT")
    with open(table, "rb") as file, open(malformed, "wb") as out:
        out.write(file.read()[:-1])
    done = run([program(build, "read_table_c"), malformed])
    require(done.returncode == 1 and done.stdout == b"not a string table\n",
            "strtbl_parse refuses a table one byte short", done.stdout)

    # Sources at every depth and outside the project in one call, built in a folder inside the
    # project: the copy of an outside source once landed on <project>/assets/ending.txt, an
    # unrelated file, and the second outside source inside the first one's path.
    inside = os.path.join(work, "inside")
    shutil.copytree(HERE, inside, ignore=shutil.ignore_patterns("run_consumer.py"))
    with open(os.path.join(HERE, "text", "title.txt"), "rb") as file:
        title = file.read()
    with open(os.path.join(HERE, "text", "forgotten_quotes.txt"), "rb") as file:
        forgotten_text = file.read()
    # Each source its own Message1, so that a table in another's place shows; two with a warning,
    # so that CHECK shows it is run on the user's file in a sub-subfolder and outside.
    layouts = [  # (source as the call gives it, file, text, table's place below the binary directory)
        ("top.txt", os.path.join(inside, "top.txt"), title.replace(b"Welcome", b"top"), "top.DAT"),
        ("text/credits.txt", os.path.join(inside, "text", "credits.txt"), title.replace(b"Welcome", b"credits"),
         "text/credits.DAT"),
        ("text/menu/deep.txt", os.path.join(inside, "text", "menu", "deep.txt"),
         forgotten_text.replace(b"Welcome", b"deep"), "text/menu/deep.DAT"),
        ("../assets/ending.txt", os.path.join(work, "assets", "ending.txt"),
         forgotten_text.replace(b"Welcome", b"ending"), "strtbl-outside/__/assets/ending.DAT"),
        ("the absolute path", os.path.join(work, "other", "abs.txt"), title.replace(b"Welcome", b"absolute"),
         "strtbl-outside/__/other/abs.DAT"),
    ]
    for _, path, text, _ in layouts:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(text)
    os.makedirs(os.path.join(inside, "assets"))
    with open(os.path.join(inside, "assets", "ending.txt"), "wb") as file:
        file.write(b"an unrelated file of the project's own\n")
    inside_build = os.path.join(inside, "build")
    before = tree_state(work, leave_out=inside_build)
    done = run([cmake, "-S", inside, "-B", inside_build, f"-DCMAKE_PREFIX_PATH={prefix}",
                "-DCONSUMER_WITH_LAYOUTS=ON", f"-DCONSUMER_ABSOLUTE_SOURCE={layouts[-1][1]}"] + generator)
    require(done.returncode == 0, "configured with sources at every depth and outside", done.stdout)
    done = build_all(inside_build, env=dict(BUILD_ENVIRONMENT, LC_ALL="C"))
    require(done.returncode == 0 and b"Converting ../assets/ending.txt" in done.stdout,
            "the build converts every source, ../assets/ending.txt named as given", done.stdout)
    for source, path in ((layouts[2][0], layouts[2][1]), (layouts[3][0], layouts[3][1])):
        require(path.encode() + b":6:1: warning: Copyright4 has no quotes of its own" in done.stdout,
                f"CHECK runs strtbl-check on {source} itself", done.stdout)
    require(tree_state(work, leave_out=inside_build) == before,
            "nothing outside the binary tree is written, the unrelated file included")
    with open(os.path.join(inside_build, "layout_tables.txt"), encoding="utf-8") as file:
        outputs = file.read()
    require(outputs == ";".join(os.path.join(inside_build, place) for *_, place in layouts),
            "OUTPUTS names each table at its place, in the order of SOURCES", outputs.encode())
    installed_inside = os.path.join(work, "inside-installed")
    done = install(inside_build, installed_inside)
    require(done.returncode == 0, "cmake --install with INSTALL_DESTINATION", done.stdout)
    for source, _, text, place in layouts:
        values = [text.split(b'"')[1].decode()] + (FORGOTTEN_VALUES[1:] if b"font" in text else VALUES[1:])
        for where in (inside_build, os.path.join(installed_inside, "share", "game")):
            done = run([program(inside_build, "read_table_c"), os.path.join(where, place)])
            require(done.stdout == expected_listing(values), f"the table of {source} is at {where}/{place}",
                    done.stdout)
    shutil.copy(os.path.join(inside, "text", "title.txt"), os.path.join(inside, "text", "title.ini"))
    done = run([cmake, "-S", inside, "-B", os.path.join(work, "colliding-build"),
                f"-DCMAKE_PREFIX_PATH={prefix}", "-DCONSUMER_WITH_COLLIDING_SOURCES=ON"] + generator)
    said = folded(done.stdout)
    require(done.returncode != 0 and b"text/title.txt and " in said and b"text/title.ini would both become" in said,
            "two sources of one table stop the configure, naming both", done.stdout)

    check_hostile_names(cmake, prefix, options.libdir, work, generator)

    # pkg-config alone, from the moved tree.
    environment = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, options.libdir, "pkgconfig"))
    flags = run(["pkg-config", "--cflags", "--libs", "strtbl"], env=environment)
    require(flags.returncode == 0, "pkg-config --cflags --libs strtbl", flags.stdout)
    program = os.path.join(work, "read_table_pkg_config")
    done = run([options.cc, os.path.join(project, "read_table.c"), "-o", program] + flags.stdout.decode().split())
    require(done.returncode == 0, "cc read_table.c $(pkg-config --cflags --libs strtbl)", done.stdout)
    done = run([program, table])
    require(done.stdout == expected_listing(["Welcome back"] + VALUES[1:]),
            "the pkg-config reader reads the table", done.stdout)

    # The README's fragments, exactly as a reader copies them.
    compile_flags = flags.stdout.decode().split()
    for language, compiler, expected in (("c", options.cc, expected_listing(["Welcome back"] + VALUES[1:])),
                                         ("cpp", options.cxx, f"{VALUES[2]}\n".encode())):
        found = fragments(options.readme, language)
        require(len(found) == 1, f"the README has one {language} fragment")
        source = os.path.join(work, f"readme_fragment.{language}")
        with open(source, "w", encoding="utf-8") as file:
            file.write(found[0])
        program = os.path.join(work, f"readme_fragment_{language}")
        done = run([compiler, source, "-o", program] + compile_flags)
        require(done.returncode == 0, f"the README's {language} fragment compiles", done.stdout)
        done = run([program, table])
        require(done.returncode == 0 and done.stdout == expected,
                f"the README's {language} fragment reads the table", done.stdout)
        done = run([program, malformed])
        require(done.returncode == 1, f"the README's {language} fragment refuses a malformed table",
                done.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
