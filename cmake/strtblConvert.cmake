# One conversion for strtbl_add_tables, run as cmake -P: copies SOURCE to COPY and converts the copy with
# STRTBL, so that the table is written beside the copy, and a refusal names the user's SOURCE, not the copy.
file(COPY_FILE "${SOURCE}" "${COPY}")
# The converter's message in the locale's character set: a build log in a pipe can be read.
set(ENV{STRTBL_MESSAGE_CHARSET} locale)
execute_process(COMMAND "${STRTBL}" "${COPY}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  # The leading blank keeps CMake from wrapping the line inside the path.
  message(FATAL_ERROR " ${SOURCE}: not converted")
endif()
