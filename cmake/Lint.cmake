# The tools the tree is held to, each a test of the lint workflow (label `lint`): its layout
# (.clang-format), a small set of clang-tidy checks (.clang-tidy) over what this build compiles,
# and shellcheck on every shell script. Nothing is built: the checks read the sources and the
# compile commands of the configure step.
find_program(STRTBL_CLANG_FORMAT clang-format)
find_program(STRTBL_CLANG_TIDY clang-tidy)
find_program(STRTBL_RUN_CLANG_TIDY run-clang-tidy)
find_program(STRTBL_SHELLCHECK shellcheck)
foreach(tool STRTBL_CLANG_FORMAT STRTBL_CLANG_TIDY STRTBL_RUN_CLANG_TIDY STRTBL_SHELLCHECK)
  if(NOT ${tool})
    message(FATAL_ERROR "The lint workflow needs clang-format, clang-tidy (with run-clang-tidy) and "
                        "shellcheck.\nOn Debian: apt-get install clang-format clang-tidy shellcheck")
  endif()
endforeach()

file(GLOB_RECURSE strtbl_lint_sources LIST_DIRECTORIES false RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/src/*.c ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
     ${CMAKE_SOURCE_DIR}/tests/*.c ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h
     ${CMAKE_SOURCE_DIR}/bench/*.c ${CMAKE_SOURCE_DIR}/bench/*.cpp
     ${CMAKE_SOURCE_DIR}/reference/*.h ${CMAKE_SOURCE_DIR}/examples/*.c)
list(SORT strtbl_lint_sources)
add_test(NAME format
  COMMAND ${STRTBL_CLANG_FORMAT} --dry-run --Werror ${strtbl_lint_sources}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# Every file of the tree that this build compiles, tests included; warnings are errors
# (.clang-tidy), so that any finding fails.
add_test(NAME tidy
  COMMAND ${STRTBL_RUN_CLANG_TIDY} -quiet -p ${CMAKE_BINARY_DIR} -clang-tidy-binary ${STRTBL_CLANG_TIDY}
          "^${CMAKE_SOURCE_DIR}/(src|tests|bench|reference)/")

set(strtbl_shell_scripts .ci/run .ci/fresh-debian cmake/wine-run.sh.in)
add_test(NAME shellcheck
  COMMAND ${STRTBL_SHELLCHECK} ${strtbl_shell_scripts}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(format tidy shellcheck PROPERTIES LABELS lint)
