# Finds what the tests need. Without it the tests are off (STRTBL_TESTS is set OFF for this
# configure) with one message naming the packages, or, under STRTBL_TESTS_REQUIRED, configuring stops.
set(STRTBL_TESTS_MISSING "")
if(CMAKE_CROSSCOMPILING)
  # Cross builds compile GoogleTest from its sources for the target.
  set(STRTBL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  if(NOT EXISTS ${STRTBL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    list(APPEND STRTBL_TESTS_MISSING "GoogleTest sources in ${STRTBL_GOOGLETEST_SOURCE} (Debian: googletest)")
  endif()
else()
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND STRTBL_TESTS_MISSING "GoogleTest (Debian: libgtest-dev)")
  endif()
endif()
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  list(APPEND STRTBL_TESTS_MISSING "Python 3 (Debian: python3)")
endif()

if(STRTBL_TESTS_MISSING)
  list(JOIN STRTBL_TESTS_MISSING ", " missing)
  if(STRTBL_TESTS_REQUIRED)
    message(FATAL_ERROR "The tests need ${missing}. Install them, or configure with -DSTRTBL_TESTS=OFF.")
  endif()
  message(NOTICE "strtbl: the tests are off: they need ${missing}. "
                 "The programs build as usual; -DSTRTBL_TESTS=OFF leaves this message out.")
  set(STRTBL_TESTS OFF)
endif()
