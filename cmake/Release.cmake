# The release: the .deb files, the Windows ZIP where the MinGW toolchain is present, the source
# archive and SHA256SUMS, in one folder. Run by the `release` target: cmake -P with SOURCE_DIR,
# BINARY_DIR and OUTPUT_DIR set.
foreach(variable SOURCE_DIR BINARY_DIR OUTPUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "Release.cmake needs -D${variable}=...")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(staging ${BINARY_DIR}/release-staging)
file(REMOVE_RECURSE ${staging})

run(${CMAKE_CPACK_COMMAND} --config ${BINARY_DIR}/CPackConfig.cmake -B ${staging}/deb)
run(${CMAKE_CPACK_COMMAND} --config ${BINARY_DIR}/CPackSourceConfig.cmake -B ${staging}/source)
file(GLOB packages ${staging}/deb/*.deb ${staging}/source/*.tar.gz)

# The Windows programs, cross-built from the same sources in a tree of their own.
find_program(mingw i686-w64-mingw32-g++-posix)
if(mingw)
  set(windows ${BINARY_DIR}/release-windows)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${windows}
      -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/i686-w64-mingw32.cmake
      -DCMAKE_BUILD_TYPE=Release -DSTRTBL_TESTS=OFF)
  run(${CMAKE_COMMAND} --build ${windows})
  run(${CMAKE_CPACK_COMMAND} --config ${windows}/CPackConfig.cmake -B ${staging}/zip)
  file(GLOB zips ${staging}/zip/*.zip)
  list(APPEND packages ${zips})
else()
  message(STATUS "no MinGW-w64 toolchain: the release has no Windows ZIP")
endif()

set(sums "")
list(SORT packages)
foreach(package IN LISTS packages)
  get_filename_component(name ${package} NAME)
  file(COPY ${package} DESTINATION ${OUTPUT_DIR})
  file(SHA256 ${package} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${OUTPUT_DIR}/SHA256SUMS "${sums}")
message(STATUS "release in ${OUTPUT_DIR}:\n${sums}")
