# Chooses Wine's null graphics driver in the test prefix (EMULATOR is the build's Wine runner and
# its prefix), then waits until the prefix's Wine server has ended, so that the next program's
# desktop starts with that driver. A prefix that has it already is left as it is.
list(GET EMULATOR 0 runner)
list(GET EMULATOR 1 prefix)
set(key "HKCU\\Software\\Wine\\Drivers")
execute_process(COMMAND "${runner}" "${prefix}" reg query "${key}" /v Graphics
                OUTPUT_VARIABLE current ERROR_QUIET RESULT_VARIABLE query_status)
if(query_status EQUAL 0 AND current MATCHES "REG_SZ[ \t]+null")
  return()
endif()
execute_process(COMMAND "${runner}" "${prefix}" reg add "${key}" /v Graphics /d null /f
                OUTPUT_QUIET RESULT_VARIABLE add_status)
if(NOT add_status EQUAL 0)
  message(FATAL_ERROR "cannot choose Wine's null graphics driver in ${prefix}")
endif()
find_program(WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(WINESERVER NAMES wineserver)
if(NOT WINESERVER)
  message(FATAL_ERROR "no wineserver to wait for")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${prefix}" "${WINESERVER}" -w)
