# strtbl_add_tables(<target> SOURCES <source>... [OUTPUTS <variable>] [INSTALL_DESTINATION <dir>]
#                   [CHECK [WERROR]]):
# converts source texts into string tables at build time.
#
# Each source, a path relative to the calling directory, becomes a table at the
# same relative place in the calling directory's binary tree: text/title.txt
# gives ${CMAKE_CURRENT_BINARY_DIR}/text/title.DAT. A source outside the calling
# directory (a path through .., or an absolute one) goes below
# ${CMAKE_CURRENT_BINARY_DIR}/strtbl-outside/, at its absolute path without the
# root: /home/me/assets/title.txt gives strtbl-outside/home/me/assets/title.DAT.
# The source is copied there first, because the converter writes beside its
# source: nothing outside the binary tree is ever written. Two sources whose
# tables would be one file stop the configure, naming both.
#
# A changed source is converted again; a source the converter refuses fails the
# build with its message, in the locale's character set
# (STRTBL_MESSAGE_CHARSET=locale), so that a build log in a pipe can be read,
# followed by "<source>: not converted", naming the source as the caller gave it
# in absolute form.
# CHECK runs strtbl-check on each source before it is converted: its findings
# show in the build log as SOURCE:LINE:COLUMN: warning: ..., which editors and
# IDEs link to the place; an error fails the build before the converter runs.
# WERROR makes every warning fail the build too.
#
# <target> depends on the tables. OUTPUTS sets <variable> to the tables' paths,
# in the order of SOURCES, for install() or for copying beside a program.
# INSTALL_DESTINATION installs each table below <dir> at the place it has below
# the binary directory, so that a program finds it at the same relative path in
# the build tree and after cmake --install.
#
# A source named by several calls, for one target or for several, is
# converted once, where the first call put it; later calls get the same path.

# The script that copies and converts one source, installed beside this file.
set(_STRTBL_CONVERT_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/strtblConvert.cmake")

function(strtbl_add_tables target)
  cmake_parse_arguments(PARSE_ARGV 1 STRTBL "CHECK;WERROR" "OUTPUTS;INSTALL_DESTINATION" "SOURCES")
  if(STRTBL_UNPARSED_ARGUMENTS OR NOT STRTBL_SOURCES OR (STRTBL_WERROR AND NOT STRTBL_CHECK))
    message(FATAL_ERROR "usage: strtbl_add_tables(<target> SOURCES <source>... [OUTPUTS <variable>] "
                        "[INSTALL_DESTINATION <dir>] [CHECK [WERROR]])")
  endif()
  set(check_arguments "")
  set(check_depends "")
  if(STRTBL_CHECK)
    set(check_arguments "-DSTRTBL_CHECK=$<TARGET_FILE:strtbl::strtbl-check>" "-DWERROR=${STRTBL_WERROR}")
    set(check_depends "$<TARGET_FILE:strtbl::strtbl-check>")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "strtbl_add_tables: no target named ${target}")
  endif()

  set(tables "")
  foreach(source IN LISTS STRTBL_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
               OUTPUT_VARIABLE original)
    string(MD5 key "${original}")
    get_property(converter GLOBAL PROPERTY STRTBL_CONVERTER_${key})
    if(converter)
      # Converted once for the whole build: targets in any directory may depend on it.
      get_property(table TARGET ${converter} PROPERTY STRTBL_TABLE)
      get_property(place TARGET ${converter} PROPERTY STRTBL_PLACE)
    else()
      # Where the copy goes, relative to the binary directory.
      cmake_path(RELATIVE_PATH original BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE place)
      if(place MATCHES "^\\.\\.(/|$)" OR IS_ABSOLUTE "${place}")
        cmake_path(GET original ROOT_NAME root_name)
        cmake_path(GET original RELATIVE_PART below_root)
        string(REPLACE ":" "" root_name "${root_name}")
        cmake_path(APPEND place_outside "strtbl-outside" ${root_name} "${below_root}")
        set(place "${place_outside}")
      endif()
      cmake_path(GET place PARENT_PATH directory)
      cmake_path(GET place STEM LAST_ONLY stem)
      cmake_path(APPEND CMAKE_CURRENT_BINARY_DIR "${place}" OUTPUT_VARIABLE copy)
      cmake_path(APPEND CMAKE_CURRENT_BINARY_DIR "${directory}" "${stem}.DAT" OUTPUT_VARIABLE table)
      cmake_path(NORMAL_PATH table)

      string(MD5 table_key "${table}")
      get_property(other GLOBAL PROPERTY STRTBL_TABLE_SOURCE_${table_key})
      if(other)
        message(FATAL_ERROR "strtbl_add_tables: ${other} and ${original} would both become ${table}")
      endif()
      set_property(GLOBAL PROPERTY STRTBL_TABLE_SOURCE_${table_key} "${original}")

      # A readable name from the place, made unique when another source took it.
      string(MAKE_C_IDENTIFIER "strtbl_table_${place}" converter)
      if(TARGET ${converter})
        string(SUBSTRING "${key}" 0 8 short_key)
        string(APPEND converter "_${short_key}")
      endif()
      add_custom_command(
        OUTPUT "${table}"
        COMMAND "${CMAKE_COMMAND}" "-DSTRTBL=$<TARGET_FILE:strtbl::strtbl>" "-DSOURCE=${original}"
                "-DCOPY=${copy}" ${check_arguments} -P "${_STRTBL_CONVERT_SCRIPT}"
        DEPENDS "${original}" "$<TARGET_FILE:strtbl::strtbl>" ${check_depends} "${_STRTBL_CONVERT_SCRIPT}"
        COMMENT "Converting ${source} into its string table"
        VERBATIM)
      add_custom_target(${converter} DEPENDS "${table}")
      set_property(TARGET ${converter} PROPERTY STRTBL_TABLE "${table}")
      set_property(TARGET ${converter} PROPERTY STRTBL_PLACE "${place}")
      set_property(GLOBAL PROPERTY STRTBL_CONVERTER_${key} ${converter})
    endif()
    add_dependencies(${target} ${converter})
    list(APPEND tables "${table}")
    if(DEFINED STRTBL_INSTALL_DESTINATION)
      cmake_path(GET place PARENT_PATH directory)
      cmake_path(APPEND STRTBL_INSTALL_DESTINATION "${directory}" OUTPUT_VARIABLE destination)
      install(FILES "${table}" DESTINATION "${destination}")
    endif()
  endforeach()
  if(STRTBL_OUTPUTS)
    set(${STRTBL_OUTPUTS} "${tables}" PARENT_SCOPE)
  endif()
endfunction()
