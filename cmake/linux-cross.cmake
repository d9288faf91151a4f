# Cross-building for another Linux machine with Debian's cross g++: STRTBL_CROSS_TRIPLE names it
# (i686-linux-gnu, s390x-linux-gnu, aarch64-linux-gnu), and STRTBL_CROSS_EMULATOR, when set, is the
# program that runs its programs here (qemu-s390x-static, qemu-aarch64-static); without it they
# run directly.
if(NOT STRTBL_CROSS_TRIPLE)
  message(FATAL_ERROR "linux-cross.cmake needs -DSTRTBL_CROSS_TRIPLE=<triple>, e.g. i686-linux-gnu")
endif()
# The checks CMake compiles while configuring read this file again: hand them the same machine.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STRTBL_CROSS_TRIPLE STRTBL_CROSS_EMULATOR)
string(REGEX REPLACE "-.*$" "" STRTBL_CROSS_PROCESSOR "${STRTBL_CROSS_TRIPLE}")
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${STRTBL_CROSS_PROCESSOR})

find_program(STRTBL_CROSS_CXX ${STRTBL_CROSS_TRIPLE}-g++)
if(NOT STRTBL_CROSS_CXX)
  include(${CMAKE_CURRENT_LIST_DIR}/Prerequisites.cmake)
  strtbl_check_prerequisites(KIND linux-cross
                             COMPILER_MISSING "${STRTBL_CROSS_TRIPLE}-g++ (Debian: g++-${STRTBL_CROSS_TRIPLE})")
endif()
set(CMAKE_C_COMPILER ${STRTBL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${STRTBL_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${STRTBL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program static, the tests too: the host has no C++ run-time of that
# machine to load, and qemu runs a static program without a tree of its libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(STRTBL_CROSS_EMULATOR)
  # CTest starts each test program through the emulator; cmake/Prerequisites.cmake names its
  # package when it is missing.
  find_program(STRTBL_CROSS_EMULATOR_PATH ${STRTBL_CROSS_EMULATOR})
  if(STRTBL_CROSS_EMULATOR_PATH)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${STRTBL_CROSS_EMULATOR_PATH})
  endif()
endif()
