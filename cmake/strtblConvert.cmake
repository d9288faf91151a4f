# One conversion for strtbl_add_tables, run as cmake -P: copies SOURCE to COPY, in a folder of the
# helper's own, converts the copy with STRTBL, which writes its table beside it, and moves that table
# to TABLE. A refusal names the user's SOURCE, not the copy. The copy never stands where the build
# keeps files of its own (a source named Makefile or build.ninja would replace the build's).
# With STRTBL_CHECK, strtbl-check first looks at the user's SOURCE itself, so that its findings name
# the file the user edits; WERROR makes its warnings fail as its errors do.
if(STRTBL_CHECK)
  set(werror "")
  if(WERROR)
    set(werror --werror)
  endif()
  execute_process(COMMAND "${STRTBL_CHECK}" ${werror} "${SOURCE}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR " ${SOURCE}: not converted")
  endif()
endif()
# Neither folder exists before the first conversion, whatever the generator (Ninja makes the table's).
cmake_path(GET COPY PARENT_PATH copy_directory)
cmake_path(GET COPY STEM LAST_ONLY copy_stem)
cmake_path(GET TABLE PARENT_PATH table_directory)
file(MAKE_DIRECTORY "${copy_directory}" "${table_directory}")
file(COPY_FILE "${SOURCE}" "${COPY}")
# The converter's message in the locale's character set: a build log in a pipe can be read.
set(ENV{STRTBL_MESSAGE_CHARSET} locale)
execute_process(COMMAND "${STRTBL}" "${COPY}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  # The leading blank keeps CMake from wrapping the line inside the path.
  message(FATAL_ERROR " ${SOURCE}: not converted")
endif()
# On one file system: the complete table takes its place at once.
file(RENAME "${copy_directory}/${copy_stem}.DAT" "${TABLE}" RESULT moved)
if(NOT moved EQUAL 0)
  message(FATAL_ERROR " ${SOURCE}: not converted: ${moved}")
endif()
