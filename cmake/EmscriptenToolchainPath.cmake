# Where Debian's emscripten keeps its CMake toolchain file: named once, for the web build's own
# toolchain file (cmake/emscripten.cmake) and for the release, which makes the page when it is there.
set(STRTBL_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
