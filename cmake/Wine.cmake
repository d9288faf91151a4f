# Running the cross-built Windows programs under wine, with a quiet prefix kept in the build tree.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

find_program(STRTBL_WINE wine)
find_program(STRTBL_WINESERVER wineserver)
if(NOT STRTBL_WINE OR NOT STRTBL_WINESERVER)
  message(STATUS "wine not found: the Windows programs build, but their tests cannot run here")
  return()
endif()

set(STRTBL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
endif()
set(STRTBL_WINE_SESSION ${CMAKE_BINARY_DIR}/wine-run.sh)
