# Chooses Wine's null graphics driver in the test prefix (EMULATOR is the build's Wine runner and
# its prefix), then waits until the prefix's Wine server has ended, so that the next program's
# desktop starts with that driver. A prefix that has it already is left as it is.
list(GET EMULATOR 0 runner)
list(GET EMULATOR 1 prefix)
set(key "HKCU\\Software\\Wine\\Drivers")
# The Wine server writes the registry to the prefix's files when it ends: a prefix that has the
# setting says so in user.reg, and no Wine needs to start to find out.
if(EXISTS "${prefix}/user.reg")
  file(STRINGS "${prefix}/user.reg" chosen REGEX "^\"Graphics\"=\"null\"$")
  if(chosen)
    return()
  endif()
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
