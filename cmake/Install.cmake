# Install layout and packages: the programs, and for programs that read tables the library, its
# header, a CMake package and a pkg-config file; a .deb and a -dev .deb on Linux, a ZIP on Windows.
include(CMakePackageConfigHelpers)

set(STRTBL_MAINTAINER "strtbl maintainers <strtbl@example.org>" CACHE STRING
    "The maintainer named in the packages")

set(STRTBL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/strtbl)
if(WIN32)
  # The ZIP: one folder with bin/, include/, lib/, the license and a README
  # for Windows users.
  set(STRTBL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/README-windows.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT runtime)
else()
  set(STRTBL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  # Manual pages compressed as Debian expects of every package (gzip -9n: no
  # name, no time stamp), made while configuring, so that an install after
  # any build, the example's included, finds them.
  find_program(STRTBL_GZIP gzip REQUIRED)
  function(strtbl_gzip file)
    execute_process(COMMAND ${STRTBL_GZIP} -9nc ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip -9nc ${file} failed")
    endif()
  endfunction()
  foreach(page strtbl strtbl-dump strtbl-check)
    configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
    strtbl_gzip(${CMAKE_BINARY_DIR}/man/${page}.1)
  endforeach()
  install(FILES ${CMAKE_BINARY_DIR}/man/strtbl.1.gz ${CMAKE_BINARY_DIR}/man/strtbl-dump.1.gz
                ${CMAKE_BINARY_DIR}/man/strtbl-check.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
  # A plain install's documents: a component that no package takes.
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/strtbl COMPONENT documents)
  # What the README links to, in both the install and the package, so that every link works
  # offline (cmake/readme_links.py checks it).
  foreach(component documents runtime)
    set(only "")
    if(component STREQUAL runtime)
      set(only EXCLUDE_FROM_ALL)
    endif()
    install(FILES ${CMAKE_SOURCE_DIR}/docs/development.md ${CMAKE_SOURCE_DIR}/docs/performance.md
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/strtbl/docs COMPONENT ${component} ${only})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/strtbl/docs COMPONENT ${component} ${only})
  endforeach()

  # Files only the .deb carries: a plain install leaves them out, and the
  # packages, which install each component on its own, get them. Debian's
  # changelog form and a machine-readable copyright made from LICENSE, which
  # stays the one text of the license, and the lintian overrides.
  include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
  strtbl_debian_changelog(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_BINARY_DIR}/debian/changelog
                          "${STRTBL_MAINTAINER}")
  strtbl_gzip(${CMAKE_BINARY_DIR}/debian/changelog)
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" license "${license}")
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REGEX REPLACE "\n" "\n " license "${license}")
  file(WRITE ${CMAKE_BINARY_DIR}/debian/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: strtbl\n"
       "Upstream-Contact: ${STRTBL_MAINTAINER}\n\n"
       "Files: *\n"
       "Copyright: 2026 the strtbl authors\n"
       "License: Expat\n ${license}\n")
  foreach(package runtime:strtbl dev:strtbl-dev)
    string(REPLACE ":" ";" package ${package})
    list(GET package 0 component)
    list(GET package 1 name)
    install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/strtbl COMPONENT runtime EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME strtbl COMPONENT runtime
          EXCLUDE_FROM_ALL)
endif()
install(TARGETS strtbl strtbl-dump strtbl-check EXPORT strtblTargets RUNTIME DESTINATION ${STRTBL_BIN_DIR}
        COMPONENT runtime)

# The library and everything that finds it. Every path in the package is
# relative to the package itself, so the install tree may be moved.
install(TARGETS strtbl_table EXPORT strtblTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT dev)
install(FILES ${CMAKE_SOURCE_DIR}/src/table/include/strtbl/table.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/strtbl COMPONENT dev)
install(EXPORT strtblTargets NAMESPACE strtbl:: DESTINATION ${STRTBL_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/strtblConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/strtblConfig.cmake
                              INSTALL_DESTINATION ${STRTBL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/strtblConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/strtblConfig.cmake ${CMAKE_BINARY_DIR}/strtblConfigVersion.cmake
              ${CMAKE_SOURCE_DIR}/cmake/strtblTables.cmake ${CMAKE_SOURCE_DIR}/cmake/strtblConvert.cmake
        DESTINATION ${STRTBL_CMAKE_DIR} COMPONENT dev)
# The same for MSBuild and Visual Studio: strtbl.targets finds the programs at ../../../bin from its
# folder, in the ZIP (which packs every component) and in a Linux install alike.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/msbuild/strtbl.targets
        DESTINATION ${CMAKE_INSTALL_DATADIR}/strtbl/msbuild COMPONENT dev)

# pkg-config finds the prefix from where the .pc file stands.
file(RELATIVE_PATH STRTBL_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" STRTBL_PC_TO_PREFIX "${STRTBL_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/strtbl.pc.in ${CMAKE_BINARY_DIR}/strtbl.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/strtbl.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

set(CPACK_PACKAGE_NAME strtbl)
set(CPACK_PACKAGE_VENDOR "strtbl developers")
set(CPACK_PACKAGE_CONTACT "${STRTBL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# Packages that two builds of one commit make alike, byte for byte.
configure_file(${CMAKE_SOURCE_DIR}/cmake/CPackProject.cmake.in ${CMAKE_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProject.cmake)
# `make package_source` as CPack makes it: what the tree holds, no build trees. The release's
# source archive is written by cmake/Release.cmake instead, the same whoever builds it.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME strtbl-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/__pycache__/" "\\\\.pyc$")
if(WIN32)
  # One ZIP of each size that unpacks into one folder, strtbl-VERSION-win32/
  # or -win64/: bin/ with the programs, include/ and lib/ for MinGW users,
  # LICENSE and README.txt.
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "Converts a source text of eight quoted entries into a binary string table")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  # Each package's summary is the first line of its own description: no
  # CPACK_PACKAGE_DESCRIPTION_SUMMARY, which CPack would put before both.
  # strtbl with the programs; strtbl-dev with the library, the header and the packages.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime dev)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME strtbl)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
      "converter of localisation source texts into binary string tables
strtbl reads a source text that holds eight entries, Message1, Message2 and
Copyright1 to Copyright6, each followed by a value in double quotes, and
writes their values byte for byte into a string table beside it: eight
records of a 32-bit big-endian length and the bytes. strtbl-dump turns a
table back into a source; strtbl-check shows, with line and column, what
strtbl would say of a source and what it takes without a word. Messages are
fixed Japanese texts.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME strtbl-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_DESCRIPTION
      "library for reading and writing strtbl string tables
A small C99 library, usable from C++, that parses and encodes the string
tables strtbl writes, with its header, a CMake package (strtbl::table,
strtbl::strtbl and strtbl_add_tables, which converts sources at build time)
and a pkg-config file.")
  # The CMake package names the converter, for strtbl_add_tables().
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "strtbl (= ${PROJECT_VERSION})")
  # The programs are linked statically unless STRTBL_STATIC is off.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A cross build's packages are for the machine it builds for, not for the one that runs
  # dpkg, whose architecture CPack would take: Debian's name of each machine we cross-build.
  if(CMAKE_CROSSCOMPILING)
    set(debian_architectures aarch64:arm64 i686:i386 s390x:s390x)
    list(FILTER debian_architectures INCLUDE REGEX "^${CMAKE_SYSTEM_PROCESSOR}:")
    if(NOT debian_architectures)
      message(FATAL_ERROR "no Debian architecture is known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    string(REGEX REPLACE "^.*:" "" CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${debian_architectures}")
  endif()
endif()
include(CPack)

# cmake --build <dir> --target release: the packages and SHA256SUMS in <dir>/release.
add_custom_target(release
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
          -DOUTPUT_DIR=${CMAKE_BINARY_DIR}/release -DVERSION=${PROJECT_VERSION}
          -DPYTHON=${STRTBL_RELEASE_PYTHON} -P ${CMAKE_SOURCE_DIR}/cmake/Release.cmake
  USES_TERMINAL
  COMMENT "Writing the release packages and SHA256SUMS")
