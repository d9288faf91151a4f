# One conversion for strtbl_add_tables, run as cmake -P: copies SOURCE to COPY and converts the copy with
# STRTBL, so that the table is written beside the copy, and a refusal names the user's SOURCE, not the copy.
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
# The copy's folder exists only where the generator happened to make it (Ninja does, make does not).
cmake_path(GET COPY PARENT_PATH copy_directory)
file(MAKE_DIRECTORY "${copy_directory}")
# In a build inside the source tree the copy is the source itself.
if(NOT COPY STREQUAL SOURCE)
  file(COPY_FILE "${SOURCE}" "${COPY}")
endif()
# The converter's message in the locale's character set: a build log in a pipe can be read.
set(ENV{STRTBL_MESSAGE_CHARSET} locale)
execute_process(COMMAND "${STRTBL}" "${COPY}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  # The leading blank keeps CMake from wrapping the line inside the path.
  message(FATAL_ERROR " ${SOURCE}: not converted")
endif()
