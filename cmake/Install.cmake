# Install layout and packages: the programs, and for programs that read tables the library, its
# header, a CMake package and a pkg-config file; a .deb and a -dev .deb on Linux, a ZIP on Windows.
include(CMakePackageConfigHelpers)

set(STRTBL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/strtbl)
if(WIN32)
  set(STRTBL_BIN_DIR .)
  set(STRTBL_DOC_DIR .)
else()
  set(STRTBL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(STRTBL_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
  foreach(page strtbl strtbl-dump)
    configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT runtime)
  endforeach()
endif()
install(TARGETS strtbl strtbl-dump EXPORT strtblTargets RUNTIME DESTINATION ${STRTBL_BIN_DIR}
        COMPONENT runtime)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${STRTBL_DOC_DIR} COMPONENT runtime)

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
              ${CMAKE_SOURCE_DIR}/cmake/strtblTables.cmake
        DESTINATION ${STRTBL_CMAKE_DIR} COMPONENT dev)

# pkg-config finds the prefix from where the .pc file stands.
file(RELATIVE_PATH STRTBL_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" STRTBL_PC_TO_PREFIX "${STRTBL_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/strtbl.pc.in ${CMAKE_BINARY_DIR}/strtbl.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/strtbl.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

set(CPACK_PACKAGE_NAME strtbl)
set(CPACK_PACKAGE_VENDOR "strtbl developers")
set(CPACK_PACKAGE_CONTACT "strtbl developers <strtbl@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts a source text of eight quoted entries into a binary string table")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  # One ZIP: the programs, the README, and include/ and lib/ for MinGW users.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  # strtbl with the programs; strtbl-dev with the library, the header and the packages.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime dev)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME strtbl)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME strtbl-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  # The CMake package names the converter, for strtbl_add_tables().
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "strtbl (= ${PROJECT_VERSION})")
  # The programs are linked statically unless STRTBL_STATIC is off.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
