# The page's tests: Debian's chromium driven through Selenium by Debian's own python3, which has
# python3-selenium (another python3 may come first on the PATH).
find_program(STRTBL_WEB_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(STRTBL_CHROMIUM chromium NO_CMAKE_FIND_ROOT_PATH)
find_program(STRTBL_CHROMEDRIVER chromedriver NO_CMAKE_FIND_ROOT_PATH)
set(missing "")
if(STRTBL_WEB_TEST_PYTHON)
  execute_process(COMMAND ${STRTBL_WEB_TEST_PYTHON} -c "import selenium" RESULT_VARIABLE no_selenium
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT STRTBL_WEB_TEST_PYTHON OR no_selenium)
  list(APPEND missing python3-selenium)
endif()
if(NOT STRTBL_CHROMIUM)
  list(APPEND missing chromium)
endif()
if(NOT STRTBL_CHROMEDRIVER)
  list(APPEND missing chromium-driver)
endif()
if(missing)
  list(JOIN missing ", " missing)
  if(STRTBL_TESTS_REQUIRED)
    message(FATAL_ERROR "the page's tests need ${missing} (Debian packages)")
  endif()
  message(NOTICE "the page's tests are off: they need ${missing} (Debian packages)")
  return()
endif()

enable_testing()
# Every conversion case of the end-to-end table, the round trips, the offline load and a
# 64 MiB source, in one browser session.
add_test(NAME page
  COMMAND ${STRTBL_WEB_TEST_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/run_page.py
          --page ${STRTBL_WEB_PAGE} --chromium ${STRTBL_CHROMIUM} --chromedriver ${STRTBL_CHROMEDRIVER}
          --work-dir ${CMAKE_BINARY_DIR}/page-work)
