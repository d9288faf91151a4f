# strtbl_add_tables(<target> SOURCES <source>...): converts source texts into string tables at build time.
#
# Each source, a path relative to the calling directory, becomes a table at the
# same relative place in the calling directory's binary tree: text/title.txt
# gives ${CMAKE_CURRENT_BINARY_DIR}/text/title.DAT. The source is copied there
# first, because the converter writes beside its source and the source tree is
# never written. A changed source is converted again; a source the converter
# refuses fails the build with its message. <target> depends on the tables.
function(strtbl_add_tables target)
  cmake_parse_arguments(PARSE_ARGV 1 STRTBL "" "" "SOURCES")
  if(STRTBL_UNPARSED_ARGUMENTS OR NOT STRTBL_SOURCES)
    message(FATAL_ERROR "usage: strtbl_add_tables(<target> SOURCES <source>...)")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "strtbl_add_tables: no target named ${target}")
  endif()

  set(tables "")
  foreach(source IN LISTS STRTBL_SOURCES)
    if(IS_ABSOLUTE "${source}")
      message(FATAL_ERROR "strtbl_add_tables: ${source}: give a path relative to ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    cmake_path(GET source PARENT_PATH directory)
    cmake_path(GET source STEM LAST_ONLY stem)
    cmake_path(APPEND CMAKE_CURRENT_BINARY_DIR "${source}" OUTPUT_VARIABLE copy)
    cmake_path(APPEND CMAKE_CURRENT_BINARY_DIR "${directory}" "${stem}.DAT" OUTPUT_VARIABLE table)
    add_custom_command(
      OUTPUT "${table}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_SOURCE_DIR}/${source}" "${copy}"
      COMMAND strtbl::strtbl "${copy}"
      DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${source}" "$<TARGET_FILE:strtbl::strtbl>"
      COMMENT "Converting ${source} into its string table"
      VERBATIM)
    list(APPEND tables "${table}")
  endforeach()

  # One table target per call, so that a target may call this more than once.
  get_property(calls TARGET ${target} PROPERTY STRTBL_TABLE_CALLS)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_property(TARGET ${target} PROPERTY STRTBL_TABLE_CALLS ${calls})
  add_custom_target(${target}_strtbl_tables_${calls} DEPENDS ${tables})
  add_dependencies(${target} ${target}_strtbl_tables_${calls})
endfunction()
