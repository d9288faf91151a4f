# The browser page: the binding (src/web) and the floors below it compiled to WebAssembly, and
# inlined with the page's markup, style and script (web/) into one file, strtbl.html.
add_executable(strtbl_web src/web/strtbl_web.cpp)
target_link_libraries(strtbl_web PRIVATE strtbl_texts strtbl_check strtbl_outcome strtbl_warnings)
set_target_properties(strtbl_web PROPERTIES SUFFIX .js)
# Debian's emscripten runs its optimiser with the Node.js first on the PATH, which needs to be
# told where Debian's own modules (acorn) are: the link runs with NODE_PATH set.
find_path(STRTBL_NODE_MODULES acorn PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(STRTBL_NODE_MODULES)
  set_target_properties(strtbl_web PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${STRTBL_NODE_MODULES}")
endif()
# Every function the binding keeps alive is exported: the list is read from its source.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/web/strtbl_web.cpp strtbl_web_exports
     REGEX "^EMSCRIPTEN_KEEPALIVE .*[ *](strtbl_web_[a-z_]+)\\(")
list(TRANSFORM strtbl_web_exports REPLACE "^.*[ *](strtbl_web_[a-z_]+)\\(.*$" "\\1")
list(TRANSFORM strtbl_web_exports PREPEND _)
list(JOIN strtbl_web_exports "," strtbl_web_exports)
target_link_options(strtbl_web PRIVATE
  # Running out of memory is std::bad_alloc, caught by the binding, as in the programs: built
  # without exceptions, the module would abort instead and take the page with it.
  -fwasm-exceptions
  # One script that holds the module: the page must work from file:// with no request.
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createStrtblModule -sENVIRONMENT=web
  # No eval: the page's content security policy allows none.
  -sDYNAMIC_EXECUTION=0
  # Values as large as the programs take: memory grows up to the 4 GiB of wasm32.
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
  -sEXPORTED_FUNCTIONS=${strtbl_web_exports} -sEXPORTED_RUNTIME_METHODS=HEAPU8
  -sINCOMING_MODULE_JS_API=[] -sFILESYSTEM=0
  # Compiled from the bytes in the script itself: a fetch, even of a data: URL, would break the
  # policy that the page fetches nothing.
  -sWASM_ASYNC_COMPILATION=0)

find_program(STRTBL_WEB_ASSEMBLER_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(STRTBL_WEB_PAGE ${CMAKE_BINARY_DIR}/strtbl.html)
set(web_sources ${CMAKE_SOURCE_DIR}/web/strtbl.html.in ${CMAKE_SOURCE_DIR}/web/page.css
                ${CMAKE_SOURCE_DIR}/web/page.js)
add_custom_command(OUTPUT ${STRTBL_WEB_PAGE}
  COMMAND ${STRTBL_WEB_ASSEMBLER_PYTHON} ${CMAKE_SOURCE_DIR}/web/assemble.py
          --version ${PROJECT_VERSION} --module $<TARGET_FILE:strtbl_web> --output ${STRTBL_WEB_PAGE}
          ${web_sources}
  DEPENDS strtbl_web ${CMAKE_SOURCE_DIR}/web/assemble.py ${web_sources}
  COMMENT "Assembling strtbl.html"
  VERBATIM)
add_custom_target(strtbl_page ALL DEPENDS ${STRTBL_WEB_PAGE})

strtbl_check_prerequisites(KIND web)
if(STRTBL_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/WebTests.cmake)
endif()
