# The time stamp that makes two builds of one commit identical: an explicit SOURCE_DATE_EPOCH
# wins; otherwise the time of the last commit, or, in an unpacked source archive, the time of its
# files, which the archive already fixed.
function(strtbl_source_date_epoch out source_dir)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND git -C "${source_dir}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR epoch STREQUAL "")
    file(TIMESTAMP "${source_dir}/CHANGELOG.md" epoch "%s" UTC)
  endif()
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()
