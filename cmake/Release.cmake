# The release: the .deb files of this machine, and arm64 ones where the aarch64 cross g++ is; the
# Windows ZIPs where the MinGW toolchains are present; the browser page where emscripten is; the
# source archive and SHA256SUMS, in one folder. Run by the `release` target: cmake -P with
# SOURCE_DIR, BINARY_DIR, OUTPUT_DIR, VERSION and PYTHON set.
foreach(variable SOURCE_DIR BINARY_DIR OUTPUT_DIR VERSION PYTHON)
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

# The source archive: the files git holds (every file, in an unpacked archive), in one folder
# strtbl-VERSION/, the same whoever builds it: names in byte order, owner and group 0, every time
# the commit's, modes without group or other write, and gzip with no name or time.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
strtbl_source_date_epoch(epoch ${SOURCE_DIR})
set(file_list ${staging}/source-files)
file(MAKE_DIRECTORY ${staging}/source)
if(EXISTS ${SOURCE_DIR}/.git)
  run(git -C ${SOURCE_DIR} ls-files -z OUTPUT_FILE ${file_list})
  set(separator --null)
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  list(FILTER files EXCLUDE REGEX "^build[^/]*/|(^|/)__pycache__/")
  list(SORT files)
  list(JOIN files "\n" files)
  file(WRITE ${file_list} "${files}\n")
  set(separator --no-null)
endif()
set(archive ${staging}/source/strtbl-${VERSION}.tar.gz)
run(tar --create --file=- --directory=${SOURCE_DIR} --no-recursion ${separator} --files-from=${file_list}
        --format=gnu --owner=0 --group=0 --numeric-owner --mtime=@${epoch} --mode=go-w,a+rX
        --transform=s,^,strtbl-${VERSION}/,
    COMMAND gzip -9n OUTPUT_FILE ${archive})
set(packages ${archive})
file(GLOB debs ${staging}/deb/*.deb)
list(APPEND packages ${debs})

# The arm64 packages, cross-built from the same sources in a tree of their own; their programs
# are static, as the amd64 ones are. GNUInstallDirs gives a cross build the plain lib/, so the
# library and its CMake and pkg-config files are put in Debian's multiarch folder by name.
find_program(cross_aarch64 aarch64-linux-gnu-g++)
if(cross_aarch64)
  set(arm64 ${BINARY_DIR}/release-aarch64)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${arm64} -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/linux-cross.cmake
      -DSTRTBL_CROSS_TRIPLE=aarch64-linux-gnu -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
      -DCMAKE_INSTALL_LIBDIR=lib/aarch64-linux-gnu -DSTRTBL_PACKAGES_REQUIRED=ON -DSTRTBL_TESTS=OFF)
  run(${CMAKE_COMMAND} --build ${arm64} --parallel 8)
  run(${CMAKE_CPACK_COMMAND} --config ${arm64}/CPackConfig.cmake -B ${staging}/deb-arm64)
  file(GLOB debs ${staging}/deb-arm64/*.deb)
  list(APPEND packages ${debs})
else()
  message(STATUS "no aarch64 cross g++ (Debian: g++-aarch64-linux-gnu): the release has no arm64 packages")
endif()

# The Windows programs of each size, cross-built from the same sources in trees of their own.
foreach(processor i686 x86_64)
  find_program(mingw_${processor} ${processor}-w64-mingw32-g++-posix)
  if(NOT mingw_${processor})
    message(STATUS "no ${processor} MinGW-w64 toolchain: the release has no ZIP of those programs")
    continue()
  endif()
  set(windows ${BINARY_DIR}/release-windows-${processor})
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${windows}
      -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64.cmake -DSTRTBL_WINDOWS_PROCESSOR=${processor}
      -DCMAKE_BUILD_TYPE=Release -DSTRTBL_TESTS=OFF)
  run(${CMAKE_COMMAND} --build ${windows} --parallel 8)
  run(${CMAKE_CPACK_COMMAND} --config ${windows}/CPackConfig.cmake -B ${staging}/zip-${processor})
  file(GLOB zips ${staging}/zip-${processor}/*.zip)
  foreach(zip IN LISTS zips)
    run(${PYTHON} -B ${SOURCE_DIR}/cmake/zip_without_owners.py --time ${epoch} ${zip})
  endforeach()
  list(APPEND packages ${zips})
endforeach()

# The browser page, built with emscripten from the same sources: one file beside the packages.
include(${SOURCE_DIR}/cmake/EmscriptenToolchainPath.cmake)
if(EXISTS ${STRTBL_EMSCRIPTEN_TOOLCHAIN})
  set(web ${BINARY_DIR}/release-web)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${web} -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/emscripten.cmake
      -DCMAKE_BUILD_TYPE=MinSizeRel -DSTRTBL_TESTS=OFF)
  run(${CMAKE_COMMAND} --build ${web} --parallel 8)
  list(APPEND packages ${web}/strtbl.html)
else()
  message(STATUS "no emscripten: the release has no strtbl.html")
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
