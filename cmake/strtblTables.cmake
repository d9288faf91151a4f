# strtbl_add_tables(<target> SOURCES <source>... [OUTPUTS <variable>] [INSTALL_DESTINATION <dir>]
#                   [CHECK [WERROR]]):
# converts source texts into string tables at build time.
#
# Each source, a path relative to the calling directory, becomes a table at the
# same relative place in the calling directory's binary tree: text/title.txt
# gives ${CMAKE_CURRENT_BINARY_DIR}/text/title.DAT. A source generated in the
# binary tree keeps its place there. A source outside the calling
# directory (a path through .., or an absolute one) goes below
# ${CMAKE_CURRENT_BINARY_DIR}/strtbl-outside/, at its path relative to the
# calling directory with each .. written as __: ../assets/title.txt gives
# strtbl-outside/__/assets/title.DAT, the same wherever the checkout lives. Only
# a source on another drive than the calling directory (Windows) keeps its
# absolute path there, with the drive as a folder (strtbl-outside/D/assets/...).
# The converter writes beside its source, so the source is copied below
# ${CMAKE_CURRENT_BINARY_DIR}/strtbl-sources/ first, where no file of the build
# stands, and the table made there moved to its place: nothing outside the binary
# tree is ever written, and no file of the build (a source named Makefile) is.
#
# These stop the configure with a message that names the source and says why:
# two sources whose tables would be one file, also when the two names differ
# only in case (one file on Windows and macOS); a source that does not exist and
# is not generated (file(GLOB) splits a name at ';' and gives a '\' in it as '/'); and a
# a folder; a name holding ';', '$<' (which CMake would read as a generator
# expression), '$(' or '|' (which make or Ninja would read), a control character
# (a tab, a line end) or, outside Windows, '\' (which CMake reads as a
# separator); and a table whose name would hold '#', '<' or '>', which CMake
# allows in no build rule's output.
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

# Every control character but NUL, which no CMake string holds: the class a name may not match.
set(_STRTBL_CONTROL_CHARACTERS "")
foreach(code RANGE 1 31)
  string(ASCII ${code} character)
  string(APPEND _STRTBL_CONTROL_CHARACTERS "${character}")
endforeach()
string(ASCII 127 character)
string(APPEND _STRTBL_CONTROL_CHARACTERS "${character}")

# Stops the configure when a source's name cannot pass through a build rule unchanged. `source`
# is the name as the caller gave it, `original` its absolute form.
function(_strtbl_refuse_hostile_name source original)
  set(why "")
  if(source MATCHES ";")
    set(why "its name holds ';', which CMake reads as a list separator")
  elseif(source MATCHES [[\$<]])
    set(why "its name holds '$<', which CMake would read as a generator expression")
  elseif(source MATCHES [[\$\(]])
    set(why "its name holds '$(', which make would read as a variable")
  elseif(source MATCHES [[\|]])
    set(why "its name holds '|', which Ninja would read as a separator of dependencies")
  elseif(source MATCHES "[${_STRTBL_CONTROL_CHARACTERS}]")
    set(why "its name holds a control character (a tab, a line end), which no build file can carry")
  elseif(IS_DIRECTORY "${original}")
    set(why "it is a folder, not a source text")
  elseif(NOT CMAKE_HOST_WIN32 AND source MATCHES [[\\]])
    set(why "its name holds '\\', which CMake reads as a folder separator; write '/' between folders")
  elseif(NOT EXISTS "${original}")
    get_source_file_property(generated "${original}" GENERATED)
    if(NOT generated)
      set(why "it does not exist (file(GLOB) splits a name at ';' and gives a '\\' in it as '/')")
    endif()
  endif()
  if(why)
    message(FATAL_ERROR "strtbl_add_tables: ${source}: not converted: ${why}")
  endif()
endfunction()

# Sets `out` to the table's place, with the source's name, relative to the calling binary
# directory: the source's own relative path in the binary directory (a generated source) or in the
# calling directory, and below strtbl-outside/ with each leading .. written as __ outside them, so
# that the place follows from the path and not from where the checkout or the build lives.
function(_strtbl_place original out)
  cmake_path(IS_PREFIX CMAKE_CURRENT_BINARY_DIR "${original}" NORMALIZE generated_here)
  set(base "${CMAKE_CURRENT_SOURCE_DIR}")
  if(generated_here)
    set(base "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  cmake_path(RELATIVE_PATH original BASE_DIRECTORY "${base}" OUTPUT_VARIABLE place)
  if(IS_ABSOLUTE "${place}" OR place STREQUAL "")
    # Another drive: no relative path exists, the drive becomes a folder.
    cmake_path(GET original ROOT_NAME root_name)
    cmake_path(GET original RELATIVE_PART below_root)
    string(REPLACE ":" "" root_name "${root_name}")
    set(place "")
    cmake_path(APPEND place "strtbl-outside" ${root_name} "${below_root}")
  elseif(place MATCHES "^\\.\\.(/|$)")
    set(ups "")
    while(place MATCHES "^\\.\\./(.*)$")
      set(place "${CMAKE_MATCH_1}")
      string(APPEND ups "__/")
    endwhile()
    set(place "strtbl-outside/${ups}${place}")
  endif()
  set(${out} "${place}" PARENT_SCOPE)
endfunction()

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
    _strtbl_refuse_hostile_name("${source}" "${original}")
    string(MD5 key "${original}")
    get_property(converter GLOBAL PROPERTY STRTBL_CONVERTER_${key})
    if(converter)
      # Converted once for the whole build: targets in any directory may depend on it.
      get_property(table TARGET ${converter} PROPERTY STRTBL_TABLE)
      get_property(place TARGET ${converter} PROPERTY STRTBL_PLACE)
    else()
      _strtbl_place("${original}" place)
      cmake_path(GET place PARENT_PATH directory)
      cmake_path(GET place STEM LAST_ONLY stem)
      cmake_path(APPEND CMAKE_CURRENT_BINARY_DIR "strtbl-sources" "${place}" OUTPUT_VARIABLE copy)
      cmake_path(APPEND CMAKE_CURRENT_BINARY_DIR "${directory}" "${stem}.DAT" OUTPUT_VARIABLE table)
      cmake_path(NORMAL_PATH table)

      # CMake allows none of these in a build rule's output, and the table's name holds the stem.
      if("${directory}/${stem}" MATCHES "([#<>])")
        message(FATAL_ERROR "strtbl_add_tables: ${source}: not converted: its table's name would hold "
                            "'${CMAKE_MATCH_1}', which CMake does not allow in a build rule's output")
      endif()

      # Tables are told apart as a file system that ignores case tells them apart.
      string(TOLOWER "${table}" folded_table)
      string(MD5 table_key "${folded_table}")
      get_property(other GLOBAL PROPERTY STRTBL_TABLE_SOURCE_${table_key})
      if(other)
        get_property(other_table GLOBAL PROPERTY STRTBL_TABLE_${table_key})
        if(other_table STREQUAL table)
          message(FATAL_ERROR "strtbl_add_tables: ${other} and ${original} would both become ${table}")
        endif()
        message(FATAL_ERROR "strtbl_add_tables: ${other} and ${original} would both become ${table} "
                            "on a file system that ignores case, where ${other_table} is the same file")
      endif()
      set_property(GLOBAL PROPERTY STRTBL_TABLE_SOURCE_${table_key} "${original}")
      set_property(GLOBAL PROPERTY STRTBL_TABLE_${table_key} "${table}")

      # A readable name from the place, made unique when another source took it.
      string(MAKE_C_IDENTIFIER "strtbl_table_${place}" converter)
      if(TARGET ${converter})
        string(SUBSTRING "${key}" 0 8 short_key)
        string(APPEND converter "_${short_key}")
      endif()
      add_custom_command(
        OUTPUT "${table}"
        COMMAND "${CMAKE_COMMAND}" "-DSTRTBL=$<TARGET_FILE:strtbl::strtbl>" "-DSOURCE=${original}"
                "-DCOPY=${copy}" "-DTABLE=${table}" ${check_arguments} -P "${_STRTBL_CONVERT_SCRIPT}"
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
