# strtbl_add_tables(<target> SOURCES <source>... [OUTPUTS <variable>]): converts source texts into
# string tables at build time.
#
# Each source, a path relative to the calling directory, becomes a table at the
# same relative place in the calling directory's binary tree: text/title.txt
# gives ${CMAKE_CURRENT_BINARY_DIR}/text/title.DAT. The source is copied there
# first, because the converter writes beside its source and the source tree is
# never written. A changed source is converted again; a source the converter
# refuses fails the build with its message, in the locale's character set
# (STRTBL_MESSAGE_CHARSET=locale), so that a build log in a pipe can be read.
# <target> depends on the tables. OUTPUTS sets <variable> to the tables' paths,
# in the order of SOURCES, for install() or for copying beside a program.
#
# A source named by several calls, for one target or for several, is
# converted once, where the first call put it; later calls get the same path.
function(strtbl_add_tables target)
  cmake_parse_arguments(PARSE_ARGV 1 STRTBL "" "OUTPUTS" "SOURCES")
  if(STRTBL_UNPARSED_ARGUMENTS OR NOT STRTBL_SOURCES)
    message(FATAL_ERROR "usage: strtbl_add_tables(<target> SOURCES <source>... [OUTPUTS <variable>])")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "strtbl_add_tables: no target named ${target}")
  endif()

  set(tables "")
  foreach(source IN LISTS STRTBL_SOURCES)
    if(IS_ABSOLUTE "${source}")
      message(FATAL_ERROR "strtbl_add_tables: ${source}: give a path relative to ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    cmake_path(APPEND CMAKE_CURRENT_SOURCE_DIR "${source}" OUTPUT_VARIABLE original)
    cmake_path(NORMAL_PATH original)
    # One target per source for the whole build: targets in any directory may depend on it.
    string(MD5 key "${original}")
    set(converter strtbl_table_${key})
    if(TARGET ${converter})
      get_property(table TARGET ${converter} PROPERTY STRTBL_TABLE)
    else()
      cmake_path(GET source PARENT_PATH directory)
      cmake_path(GET source STEM LAST_ONLY stem)
      cmake_path(APPEND CMAKE_CURRENT_BINARY_DIR "${source}" OUTPUT_VARIABLE copy)
      cmake_path(APPEND CMAKE_CURRENT_BINARY_DIR "${directory}" "${stem}.DAT" OUTPUT_VARIABLE table)
      cmake_path(NORMAL_PATH copy)
      cmake_path(NORMAL_PATH table)
      add_custom_command(
        OUTPUT "${table}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${original}" "${copy}"
        COMMAND "${CMAKE_COMMAND}" -E env STRTBL_MESSAGE_CHARSET=locale
                "$<TARGET_FILE:strtbl::strtbl>" "${copy}"
        DEPENDS "${original}" "$<TARGET_FILE:strtbl::strtbl>"
        COMMENT "Converting ${source} into its string table"
        VERBATIM)
      add_custom_target(${converter} DEPENDS "${table}")
      set_property(TARGET ${converter} PROPERTY STRTBL_TABLE "${table}")
    endif()
    add_dependencies(${target} ${converter})
    list(APPEND tables "${table}")
  endforeach()
  if(STRTBL_OUTPUTS)
    set(${STRTBL_OUTPUTS} "${tables}" PARENT_SCOPE)
  endif()
endfunction()
