# What a configure needs and lacks, named with the Debian packages that bring it, in one message:
# a cross compiler, the tests' tools (STRTBL_TESTS) and the release's packaging tools
# (STRTBL_PACKAGES_REQUIRED). Missing test tools turn the tests off with one notice, or stop the
# configure under STRTBL_TESTS_REQUIRED; anything else missing always stops it.
#
# strtbl_check_prerequisites(KIND native|windows|linux-cross|web [COMPILER_MISSING text])
#   KIND is the kind of build. COMPILER_MISSING is given by a toolchain file whose compiler is not
#   there, before the project's languages exist: the checks then use programs and files only.
include_guard(GLOBAL)

# Appends "WHAT (Debian: PACKAGE)" to the list `out` when `found` is false.
macro(strtbl_prerequisite out found what package)
  if(NOT ${found})
    list(APPEND ${out} "${what} (Debian: ${package})")
  endif()
endmacro()

function(strtbl_check_prerequisites)
  cmake_parse_arguments(PARSE_ARGV 0 CHECK "" "KIND;COMPILER_MISSING" "")
  set(before_project FALSE)
  if(DEFINED CHECK_COMPILER_MISSING)
    set(before_project TRUE)
  endif()
  set(tests_missing "")
  set(other_missing "")
  if(before_project)
    list(APPEND other_missing "${CHECK_COMPILER_MISSING}")
  endif()

  # A toolchain file runs before the options exist: the tests are then wanted unless turned off.
  if(STRTBL_TESTS OR (before_project AND NOT DEFINED STRTBL_TESTS))
    if(CHECK_KIND STREQUAL "native")
      find_package(GTest QUIET)
      strtbl_prerequisite(tests_missing GTest_FOUND GoogleTest libgtest-dev)
    elseif(CHECK_KIND STREQUAL "windows" OR CHECK_KIND STREQUAL "linux-cross")
      # Cross builds compile GoogleTest from its sources for the target.
      set(STRTBL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
      set(have_sources FALSE)
      if(EXISTS ${STRTBL_GOOGLETEST_SOURCE}/CMakeLists.txt)
        set(have_sources TRUE)
      endif()
      strtbl_prerequisite(tests_missing have_sources
                          "GoogleTest sources in ${STRTBL_GOOGLETEST_SOURCE}" googletest)
    endif()

    # Python 3 runs the end-to-end table, the consumer project and the page's test.
    if(before_project OR CHECK_KIND STREQUAL "web")
      find_program(STRTBL_PYTHON3 python3 NO_CMAKE_FIND_ROOT_PATH)
      strtbl_prerequisite(tests_missing STRTBL_PYTHON3 "Python 3" python3)
    else()
      find_package(Python3 QUIET COMPONENTS Interpreter)
      strtbl_prerequisite(tests_missing Python3_Interpreter_FOUND "Python 3" python3)
    endif()

    if(CHECK_KIND STREQUAL "native")
      # The consumer project builds a C reader with pkg-config alone.
      find_program(STRTBL_PKG_CONFIG pkg-config)
      strtbl_prerequisite(tests_missing STRTBL_PKG_CONFIG pkg-config pkg-config)
      # It is built with Ninja and Ninja Multi-Config too, beside make.
      find_program(STRTBL_NINJA ninja)
      strtbl_prerequisite(tests_missing STRTBL_NINJA Ninja ninja-build)
      # Run as root, the end-to-end cases beside another user hold up system calls with strace.
      find_program(STRTBL_STRACE strace)
      strtbl_prerequisite(tests_missing STRTBL_STRACE strace strace)
    elseif(CHECK_KIND STREQUAL "windows")
      # wine with the loader of the programs' size, and the locale files from which the tests
      # compile a Japanese locale (code page 932) of their own.
      find_program(STRTBL_WINE_COMMAND wine)
      strtbl_prerequisite(tests_missing STRTBL_WINE_COMMAND wine wine)
      if(STRTBL_WINDOWS_PROCESSOR STREQUAL "x86_64")
        find_program(STRTBL_WINE_LOADER wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
        find_program(STRTBL_WINE_LOADER wine64)
        strtbl_prerequisite(tests_missing STRTBL_WINE_LOADER "64-bit wine" wine64)
      else()
        find_program(STRTBL_WINE_LOADER wine PATHS /usr/lib/wine /usr/lib32/wine NO_DEFAULT_PATH)
        strtbl_prerequisite(tests_missing STRTBL_WINE_LOADER "32-bit wine"
                            "wine32:i386, after dpkg --add-architecture i386")
      endif()
      find_program(STRTBL_LOCALEDEF localedef)
      strtbl_prerequisite(tests_missing STRTBL_LOCALEDEF localedef libc-bin)
      set(have_locale_sources FALSE)
      if(EXISTS /usr/share/i18n/locales/ja_JP AND EXISTS /usr/share/i18n/charmaps/UTF-8.gz)
        set(have_locale_sources TRUE)
      endif()
      strtbl_prerequisite(tests_missing have_locale_sources
                          "the locale sources of ja_JP and UTF-8 in /usr/share/i18n" locales)
    elseif(CHECK_KIND STREQUAL "linux-cross" AND STRTBL_CROSS_EMULATOR)
      find_program(STRTBL_CROSS_EMULATOR_PATH ${STRTBL_CROSS_EMULATOR})
      strtbl_prerequisite(tests_missing STRTBL_CROSS_EMULATOR_PATH ${STRTBL_CROSS_EMULATOR} qemu-user-static)
    elseif(CHECK_KIND STREQUAL "web")
      # Debian's chromium driven through Selenium by Debian's own python3, which has
      # python3-selenium (another python3 may come first on the PATH).
      find_program(STRTBL_WEB_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
      set(have_selenium FALSE)
      if(STRTBL_WEB_TEST_PYTHON)
        execute_process(COMMAND ${STRTBL_WEB_TEST_PYTHON} -c "import selenium" RESULT_VARIABLE no_selenium
                        OUTPUT_QUIET ERROR_QUIET)
        if(no_selenium EQUAL 0)
          set(have_selenium TRUE)
        endif()
      endif()
      strtbl_prerequisite(tests_missing have_selenium "Selenium for /usr/bin/python3" python3-selenium)
      find_program(STRTBL_CHROMIUM chromium NO_CMAKE_FIND_ROOT_PATH)
      strtbl_prerequisite(tests_missing STRTBL_CHROMIUM chromium chromium)
      find_program(STRTBL_CHROMEDRIVER chromedriver NO_CMAKE_FIND_ROOT_PATH)
      strtbl_prerequisite(tests_missing STRTBL_CHROMEDRIVER chromedriver chromium-driver)
    endif()
  endif()

  # The examples for other build systems, built against an install tree: asked for by name, so
  # what they lack always stops the configure.
  if(STRTBL_BUILD_SYSTEM_TESTS AND CHECK_KIND STREQUAL "native")
    find_program(STRTBL_MESON meson)
    strtbl_prerequisite(other_missing STRTBL_MESON Meson meson)
    find_program(STRTBL_XBUILD xbuild)
    strtbl_prerequisite(other_missing STRTBL_XBUILD "xbuild, an MSBuild engine" mono-xbuild)
  endif()

  if(STRTBL_PACKAGES_REQUIRED)
    # CPack's .deb generator reads each file's type and its shared libraries (dpkg-shlibdeps,
    # without which a package's dependencies would depend on the machine), and the source
    # archive is written by GNU tar with fixed owners and times.
    find_program(STRTBL_FILE file)
    strtbl_prerequisite(other_missing STRTBL_FILE "file" file)
    find_program(STRTBL_DPKG_DEB dpkg-deb)
    strtbl_prerequisite(other_missing STRTBL_DPKG_DEB "dpkg-deb" dpkg)
    find_program(STRTBL_DPKG_SHLIBDEPS dpkg-shlibdeps)
    strtbl_prerequisite(other_missing STRTBL_DPKG_SHLIBDEPS "dpkg-shlibdeps" dpkg-dev)
    find_program(STRTBL_TAR tar)
    set(have_gnu_tar FALSE)
    if(STRTBL_TAR)
      execute_process(COMMAND ${STRTBL_TAR} --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
      if(tar_version MATCHES "GNU tar")
        set(have_gnu_tar TRUE)
      endif()
    endif()
    strtbl_prerequisite(other_missing have_gnu_tar "GNU tar" tar)
    # Python 3 takes the builder's owners out of the Windows ZIPs.
    find_program(STRTBL_RELEASE_PYTHON python3)
    strtbl_prerequisite(other_missing STRTBL_RELEASE_PYTHON "Python 3" python3)
    # In a clone, git lists the archive's files and gives the commit's time.
    if(EXISTS ${CMAKE_SOURCE_DIR}/.git)
      find_program(STRTBL_GIT git)
      strtbl_prerequisite(other_missing STRTBL_GIT "git, in a clone" git)
    endif()
  endif()

  set(all_missing ${other_missing})
  if(STRTBL_TESTS_REQUIRED)
    list(APPEND all_missing ${tests_missing})
  endif()
  if(all_missing)
    set(packages "")
    foreach(item IN LISTS all_missing)
      if(item MATCHES "\\(Debian: ([^ ,)]+)")
        list(APPEND packages ${CMAKE_MATCH_1})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(JOIN all_missing ", " needs)
    list(JOIN packages " " packages)
    message(FATAL_ERROR "This build needs ${needs}.\n"
                        "On Debian: apt-get install ${packages}")
  endif()
  if(tests_missing)
    list(JOIN tests_missing ", " needs)
    message(NOTICE "strtbl: the tests are off: they need ${needs}. "
                   "The programs build as usual; -DSTRTBL_TESTS=OFF leaves this message out.")
    set(STRTBL_TESTS OFF PARENT_SCOPE)
  endif()
  if(DEFINED Python3_EXECUTABLE)
    set(Python3_EXECUTABLE ${Python3_EXECUTABLE} PARENT_SCOPE)
  endif()
endfunction()
