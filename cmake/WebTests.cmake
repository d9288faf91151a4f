# The page's tests: Debian's chromium driven through Selenium by Debian's own python3
# (cmake/Prerequisites.cmake has found all three).
enable_testing()
# Every conversion case of the end-to-end table, the round trips, the offline load and a
# 64 MiB source, in one browser session.
add_test(NAME page
  COMMAND ${STRTBL_WEB_TEST_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/run_page.py
          --page ${STRTBL_WEB_PAGE} --chromium ${STRTBL_CHROMIUM} --chromedriver ${STRTBL_CHROMEDRIVER}
          --work-dir ${CMAKE_BINARY_DIR}/page-work)
# The README's size of the page, against the page this build made.
add_test(NAME readme_page_size
  COMMAND ${STRTBL_WEB_TEST_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/readme_page_size.py
          --page ${STRTBL_WEB_PAGE} --readme ${CMAKE_SOURCE_DIR}/README.md)
