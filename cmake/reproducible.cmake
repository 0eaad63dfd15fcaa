# The same commit builds the same bytes in any folder at any time: file names in the binaries and
# their debug information name the source tree as LUMEO_SOURCE_PREFIX, wherever it was checked out,
# and every time stamp in what ships is the commit's (SOURCE_DATE_EPOCH, unless the caller sets it).
# The build folder comes last: it may lie inside the source tree, and the last matching map wins.
set(LUMEO_SOURCE_PREFIX /usr/src/orvex-lumeo)
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=${LUMEO_SOURCE_PREFIX}
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=${LUMEO_SOURCE_PREFIX}/build)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(LUMEO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE LUMEO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0)
    message(FATAL_ERROR "No git history to date the release files from: set SOURCE_DATE_EPOCH")
  endif()
endif()
if(NOT LUMEO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: '${LUMEO_SOURCE_DATE_EPOCH}'")
endif()
# Rewritten only when the value changes, so that the packages depending on it are made again then.
set(LUMEO_SOURCE_DATE_STAMP ${CMAKE_BINARY_DIR}/source-date-epoch)
file(CONFIGURE OUTPUT ${LUMEO_SOURCE_DATE_STAMP} CONTENT "${LUMEO_SOURCE_DATE_EPOCH}\n")
