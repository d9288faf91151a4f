# The browser build's toolchain: Debian's emscripten, or, where it is missing, one message that
# names it with everything else the page's workflow needs.
include(${CMAKE_CURRENT_LIST_DIR}/EmscriptenToolchainPath.cmake)
if(NOT EXISTS ${STRTBL_EMSCRIPTEN_TOOLCHAIN})
  include(${CMAKE_CURRENT_LIST_DIR}/Prerequisites.cmake)
  strtbl_check_prerequisites(KIND web COMPILER_MISSING "emscripten (Debian: emscripten)")
endif()
include(${STRTBL_EMSCRIPTEN_TOOLCHAIN})
