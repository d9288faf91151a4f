#!/usr/bin/env python3
"""Installs strtbl into a scratch tree, moves it, and builds a consumer project against it.

usage: run_consumer.py --build-dir BUILD --work-dir DIR [--cmake CMAKE] [--cc CC] [--cxx CXX]
                       [--libdir LIBDIR] [--readme README.md]

Checks, in order: the installed README's links, find_package and strtbl_add_tables in another CMake project
(a C and a C++ reader of the table it made, converted once for both, the
source tree left unwritten, OUTPUTS installing it beside them), a rebuild
after the source changes, a source that lacks a key failing the build with
the converter's message in the build log's UTF-8, a malformed table refused by
strtbl_parse, CHECK showing strtbl-check's warning in the build log and
CHECK WERROR failing on it, a source outside the project built in a folder inside it (nothing
outside the binary tree written, an unrelated file of the copy's old name kept,
INSTALL_DESTINATION), two sources of one table refused at configure, a C reader
built with pkg-config alone, and the README's C and
C++ fragments. The project is built with Ninja where it is installed, as IDEs
and CI runners do, so that the converter's output reaches the log through a
pipe. Exits 1 at the first failure.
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


def expected_listing(values):
    return "".join(f"{key}={value}\n" for key, value in zip(KEYS, values)).encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--work-dir", required=True)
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
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    done = run([cmake, "-S", project, "-B", build, f"-DCMAKE_PREFIX_PATH={prefix}"] + generator)
    require(done.returncode == 0, "find_package(strtbl CONFIG REQUIRED) in a moved install tree", done.stdout)
    done = run([cmake, "--build", build])
    require(done.returncode == 0, "the build converts text/title.txt", done.stdout)
    require(done.stdout.count(b"Converting text/title.txt") == 1,
            "a source that two targets name is converted once", done.stdout)
    table = os.path.join(build, "text", "title.DAT")
    require(os.path.isfile(table), "the table stands at the same relative place in the binary tree")
    require(sorted(os.listdir(os.path.join(project, "text"))) == before, "the source tree is not written")

    for reader in ("read_table_c", "read_table_cpp"):
        done = run([os.path.join(build, reader), table])
        require(done.returncode == 0 and done.stdout == expected_listing(VALUES),
                f"{reader} reads the table through strtbl::table", done.stdout)

    # OUTPUTS: the table installed beside the programs.
    installed_project = os.path.join(work, "project-installed")
    done = run([cmake, "--install", build, "--prefix", installed_project])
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
    done = run([cmake, "--build", build])
    require(done.returncode == 0, "the build after the source changed", done.stdout)
    done = run([os.path.join(build, "read_table_c"), table])
    require(done.stdout == expected_listing(["Welcome back"] + VALUES[1:]),
            "the changed source was converted again", done.stdout)

    # A source the converter refuses fails the build and shows why.
    done = run([cmake, "-S", project, "-B", build, "-DCONSUMER_WITH_BAD_SOURCE=ON"])
    require(done.returncode == 0, "configured with a source that lacks Copyright4", done.stdout)
    done = run([cmake, "--build", build])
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
    done = run([cmake, "--build", build], env=dict(BUILD_ENVIRONMENT, LC_ALL="C"))
    require(done.returncode == 0 and warning in done.stdout and os.path.isfile(checked_table),
            "CHECK shows the forgotten quotes' warning in the build log and converts", done.stdout)
    os.unlink(checked_table)
    done = run([cmake, "-S", project, "-B", build, "-DCONSUMER_CHECK_WERROR=ON"])
    require(done.returncode == 0, "configured with CHECK WERROR", done.stdout)
    done = run([cmake, "--build", build], env=dict(BUILD_ENVIRONMENT, LC_ALL="C"))
    require(done.returncode != 0 and warning in done.stdout and forgotten + b": not converted" in done.stdout
            and not os.path.exists(checked_table),
            "CHECK WERROR fails the build on the warning and makes no table", done.stdout)
    done = run([cmake, "-S", project, "-B", build, "-DCONSUMER_WITH_CHECK=OFF", "-DCONSUMER_CHECK_WERROR=OFF"])
    require(done.returncode == 0, "configured without CHECK again", done.stdout)

    malformed = os.path.join(work, "malformed.DAT")
    with open(table, "rb") as file, open(malformed, "wb") as out:
        out.write(file.read()[:-1])
    done = run([os.path.join(build, "read_table_c"), malformed])
    require(done.returncode == 1 and done.stdout == b"not a string table\n",
            "strtbl_parse refuses a table one byte short", done.stdout)

    # A source outside the project, in a build folder inside it: the copy once landed on
    # <project>/assets/title.txt, an unrelated file, and its table beside it.
    assets = os.path.join(work, "assets")
    os.makedirs(assets)
    shutil.copy(os.path.join(HERE, "text", "title.txt"), os.path.join(assets, "title.txt"))
    inside = os.path.join(work, "inside")
    shutil.copytree(HERE, inside, ignore=shutil.ignore_patterns("run_consumer.py"))
    os.makedirs(os.path.join(inside, "assets"))
    with open(os.path.join(inside, "assets", "title.txt"), "wb") as file:
        file.write(b"an unrelated file of the project's own\n")
    inside_build = os.path.join(inside, "build")
    before = (tree_state(inside, leave_out=inside_build), tree_state(assets))
    done = run([cmake, "-S", inside, "-B", inside_build, f"-DCMAKE_PREFIX_PATH={prefix}",
                "-DCONSUMER_WITH_OUTSIDE_SOURCE=ON"] + generator)
    require(done.returncode == 0, "configured with ../assets/title.txt", done.stdout)
    done = run([cmake, "--build", inside_build])
    require(done.returncode == 0 and b"Converting ../assets/title.txt" in done.stdout,
            "the build converts ../assets/title.txt, named as given", done.stdout)
    require((tree_state(inside, leave_out=inside_build), tree_state(assets)) == before,
            "nothing outside the binary tree is written, the unrelated file included")
    place = os.path.join("strtbl-outside", os.path.relpath(assets, "/"), "title.DAT")
    done = run([os.path.join(inside_build, "read_table_c"), os.path.join(inside_build, place)])
    require(done.stdout == expected_listing(VALUES), "the outside source's table is below the binary tree",
            done.stdout)
    installed_inside = os.path.join(work, "inside-installed")
    done = run([cmake, "--install", inside_build, "--prefix", installed_inside])
    require(done.returncode == 0, "cmake --install with INSTALL_DESTINATION", done.stdout)
    require(os.path.isfile(os.path.join(installed_inside, "share", "tables", place)),
            "INSTALL_DESTINATION keeps the table's place below the binary tree")
    shutil.copy(os.path.join(inside, "text", "title.txt"), os.path.join(inside, "text", "title.ini"))
    done = run([cmake, "-S", inside, "-B", os.path.join(work, "colliding-build"),
                f"-DCMAKE_PREFIX_PATH={prefix}", "-DCONSUMER_WITH_COLLIDING_SOURCES=ON"] + generator)
    said = b" ".join(done.stdout.split())  # CMake folds its messages
    require(done.returncode != 0 and b"text/title.txt and " in said and b"text/title.ini would both become" in said,
            "two sources of one table stop the configure, naming both", done.stdout)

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
