# Read by CTest: registers one sanitizer-pass program as shards, each a
# process that runs its share of the cases by GoogleTest's sharding. Every
# case runs in exactly one shard; a failing case is named in its shard's
# summary. kestr_name, kestr_exe, kestr_dir, kestr_count_file, kestr_shards
# and kestr_timeout are set by the including file.
set(kestr_cases 0)
if(EXISTS "${kestr_count_file}")
  include("${kestr_count_file}")
endif()
# Cases per shard when the program does not set its number of shards: few
# enough that the shards spread over the cores and none nears the time limit,
# many enough that the program starts are few.
set(kestr_per_shard 20)
if(NOT kestr_shards)
  math(EXPR kestr_shards "(${kestr_cases} + ${kestr_per_shard} - 1) / ${kestr_per_shard}")
endif()
if(kestr_shards GREATER kestr_cases)
  set(kestr_shards ${kestr_cases})
endif()
if(kestr_cases EQUAL 0)
  # Not built, or no case listed: a failure, not a silent pass.
  add_test("${kestr_name}.NO_CASES" sh -c "echo '${kestr_exe}: not built, or no case listed'; exit 1")
else()
  math(EXPR kestr_last "${kestr_shards} - 1")
  foreach(kestr_index RANGE ${kestr_last})
    math(EXPR kestr_number "${kestr_index} + 1")
    set(kestr_test "${kestr_name}.shard${kestr_number}of${kestr_shards}")
    # GoogleTest leaves this file behind when the program ends before its
    # last case (an exit() in a case), which would otherwise pass unseen.
    add_test("${kestr_test}" sh -c [==[
      mark=$(mktemp) || exit 1
      TEST_PREMATURE_EXIT_FILE=$mark "$0"
      status=$?
      if [ -e "$mark" ]; then
        rm -f "$mark"
        echo "$0 ended before its last case"
        exit 1
      fi
      exit $status]==] "${kestr_exe}")
    set_tests_properties("${kestr_test}" PROPERTIES
      WORKING_DIRECTORY "${kestr_dir}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${kestr_shards};GTEST_SHARD_INDEX=${kestr_index}")
    # The programs with a time limit of their own are the long ones: without
    # the costs of an earlier run CTest starts them first, so that none is
    # left running alone at the end.
    if(kestr_timeout)
      set_tests_properties("${kestr_test}" PROPERTIES TIMEOUT ${kestr_timeout} COST ${kestr_timeout})
    endif()
  endforeach()
endif()
