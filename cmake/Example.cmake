# `example` target: converts the bundled example inside the build tree and shows the table.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(STRTBL_EXAMPLE_DIR ${CMAKE_BINARY_DIR}/example)
  add_custom_target(example
    COMMAND ${CMAKE_COMMAND} -E make_directory ${STRTBL_EXAMPLE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/examples/messages.txt ${STRTBL_EXAMPLE_DIR}/
    COMMAND $<TARGET_FILE:strtbl> ${STRTBL_EXAMPLE_DIR}/messages.txt
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/examples/show_table.py
            ${STRTBL_EXAMPLE_DIR}/messages.DAT
    DEPENDS strtbl
    COMMENT "Converting examples/messages.txt into ${STRTBL_EXAMPLE_DIR}/messages.DAT"
    VERBATIM)
endif()
