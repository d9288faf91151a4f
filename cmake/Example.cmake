# `example` target: converts the bundled example inside the build tree and shows the table.
# It builds every program, so that an install after it finds everything it installs.
set(STRTBL_EXAMPLE_DIR ${CMAKE_BINARY_DIR}/example)
find_package(Python3 QUIET COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  # Each record with its length, its first bytes and its text decoded.
  set(STRTBL_SHOW_TABLE ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/examples/show_table.py
                        ${STRTBL_EXAMPLE_DIR}/messages.DAT)
else()
  # The source form of the table, as strtbl-dump gives it back, for a person to read: the build
  # tool's pipe would otherwise get its exact Shift_JIS bytes.
  set(STRTBL_SHOW_TABLE $<TARGET_FILE:strtbl-dump> --view ${STRTBL_EXAMPLE_DIR}/messages.DAT)
endif()
add_custom_target(example
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STRTBL_EXAMPLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/examples/messages.txt ${STRTBL_EXAMPLE_DIR}/
  COMMAND $<TARGET_FILE:strtbl> ${STRTBL_EXAMPLE_DIR}/messages.txt
  COMMAND ${STRTBL_SHOW_TABLE}
  COMMENT "Converting examples/messages.txt into ${STRTBL_EXAMPLE_DIR}/messages.DAT"
  VERBATIM)
add_dependencies(example strtbl strtbl-dump strtbl-check)
