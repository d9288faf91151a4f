# Running the cross-built Windows programs under wine, with a quiet prefix kept in the build tree.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

# A loader of each size: the helper starts each program with the one that
# matches it. The plain `wine` command would start a 64-bit program through
# start.exe, which stays attached to the console and changes what it sees.
find_program(STRTBL_WINE32 wine)
find_program(STRTBL_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(STRTBL_WINE64 wine64)
find_program(STRTBL_WINESERVER wineserver)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(STRTBL_WINE ${STRTBL_WINE64})
  set(STRTBL_WINEARCH win64)
else()
  set(STRTBL_WINE ${STRTBL_WINE32})
  set(STRTBL_WINEARCH win32)
endif()
if(NOT STRTBL_WINE OR NOT STRTBL_WINESERVER)
  math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
  message(STATUS "no ${bits}-bit wine: the Windows programs build, but their tests cannot run here")
  return()
endif()

# The helper tests a name for emptiness: a loader not found is none.
foreach(loader STRTBL_WINE32 STRTBL_WINE64)
  if(NOT ${loader})
    set(${loader} "")
  endif()
endforeach()
set(STRTBL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
endif()
set(STRTBL_WINE_SESSION ${CMAKE_BINARY_DIR}/wine-run.sh)
