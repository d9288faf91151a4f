# Cross-building the Windows console programs with Debian's MinGW-w64: STRTBL_WINDOWS_PROCESSOR
# is i686 (the 32-bit programs, the default) or x86_64 (the 64-bit ones).
if(NOT STRTBL_WINDOWS_PROCESSOR)
  set(STRTBL_WINDOWS_PROCESSOR i686)
endif()
if(NOT STRTBL_WINDOWS_PROCESSOR MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "STRTBL_WINDOWS_PROCESSOR is i686 or x86_64, not ${STRTBL_WINDOWS_PROCESSOR}")
endif()
# The checks CMake compiles while configuring read this file again: hand them the same machine.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STRTBL_WINDOWS_PROCESSOR)
set(triple ${STRTBL_WINDOWS_PROCESSOR}-w64-mingw32)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${STRTBL_WINDOWS_PROCESSOR})

# The "posix" thread model: GoogleTest needs std::mutex, which the "win32"
# model of this g++ lacks. Linked statically, it adds no DLL.
find_program(STRTBL_MINGW_CXX ${triple}-g++-posix)
if(NOT STRTBL_MINGW_CXX)
  if(STRTBL_WINDOWS_PROCESSOR STREQUAL "x86_64")
    set(package g++-mingw-w64-x86-64)
  else()
    set(package g++-mingw-w64-i686)
  endif()
  include(${CMAKE_CURRENT_LIST_DIR}/Prerequisites.cmake)
  strtbl_check_prerequisites(KIND windows COMPILER_MISSING "${triple}-g++-posix (Debian: ${package})")
endif()
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static run-time libraries: the .exe needs no MinGW DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
