# Lists the cases of a GoogleTest program for its shards.
#   cmake -D EXE=program -D OUT=file -P KestrCountCases.cmake
execute_process(COMMAND ${EXE} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${EXE} could not list its cases (${result}):\n${listing}${errors}")
endif()
# A suite is a line of its own ending in a dot, its cases the indented lines
# below it; a parameterised one's value follows a "#".
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line MATCHES "^  ([^ ]+)$")
    list(APPEND names "${suite}${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([^ ]+\\.)$")
    set(suite "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH names count)
list(JOIN names "\n  " joined)
set(text "set(kestr_cases ${count})\nset(kestr_case_names\n  ${joined})\n")
# Written only when it changes, so CTest's view stays put across relinks.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
