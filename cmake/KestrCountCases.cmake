# Counts the cases of a GoogleTest program for the sanitizer pass's shards.
#   cmake -D EXE=program -D OUT=file -P KestrCountCases.cmake
execute_process(COMMAND ${EXE} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${EXE} could not list its cases (${result}):\n${listing}${errors}")
endif()
# A case is an indented line of the listing; a suite is a line of its own.
string(REGEX MATCHALL "(^|\n)  [^ \n]" cases "${listing}")
list(LENGTH cases count)
set(text "set(kestr_cases ${count})\n")
# Written only when it changes, so CTest's view stays put across relinks.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
