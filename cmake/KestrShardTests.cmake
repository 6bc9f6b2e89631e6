# Read by CTest: registers one program's cases as shards, each a process
# that runs its share of the cases by GoogleTest's sharding. Every case runs
# in exactly one shard; a failing case is named in its shard's summary. In
# the normal pass a case that takes seconds runs alone, as a test of its own
# name, and the shards leave it out. kestr_name, kestr_exe, kestr_dir,
# kestr_count_file, kestr_shards, kestr_timeout, kestr_alone (case=seconds
# pairs), kestr_rest_cost and kestr_shard_cost are set by the including
# file.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST), which CTest's own scripts lack
set(kestr_cases 0)
set(kestr_case_names "")
if(EXISTS "${kestr_count_file}")
  include("${kestr_count_file}")
endif()
# GoogleTest leaves the premature-exit file behind when the program ends
# before its last case (an exit() in a case), which would otherwise pass
# unseen. $1 holds the cases that run alone: a shard leaves them out of any
# filter it is given.
set(kestr_run [==[
  mark=$(mktemp) || exit 1
  filter=${GTEST_FILTER:-*}
  if [ -n "$1" ]; then
    case $filter in
      *-*) filter=$filter:$1 ;;
      *) filter=$filter-$1 ;;
    esac
  fi
  TEST_PREMATURE_EXIT_FILE=$mark GTEST_FILTER=$filter "$0"
  status=$?
  if [ -e "$mark" ]; then
    rm -f "$mark"
    echo "$0 ended before its last case"
    exit 1
  fi
  exit $status]==])
# GLib's small blocks from malloc: a helper forked from a Qt test process
# (another workstation holding a lock) must not meet a lock of GLib's own
# allocator that another thread held at the fork, which never comes free
# there; malloc's locks are made whole again at a fork. A program the test
# runs in full is a fresh run of the case (platform/testing/fresh_run.h).
set(kestr_env "QT_QPA_PLATFORM=offscreen;G_SLICE=always-malloc")

# The cases that run alone, of those the program has.
set(kestr_alone_names "")
foreach(kestr_pair IN LISTS kestr_alone)
  string(REGEX MATCH "^(.*)=([0-9.]+)$" kestr_match "${kestr_pair}")
  set(kestr_case "${CMAKE_MATCH_1}")
  set(kestr_cost "${CMAKE_MATCH_2}")
  if(NOT kestr_case IN_LIST kestr_case_names)
    continue()
  endif()
  list(APPEND kestr_alone_names "${kestr_case}")
  add_test("${kestr_case}" sh -c "${kestr_run}" "${kestr_exe}" "")
  set_tests_properties("${kestr_case}" PROPERTIES
    WORKING_DIRECTORY "${kestr_dir}" ENVIRONMENT "${kestr_env};GTEST_FILTER=${kestr_case}" COST ${kestr_cost}
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(kestr_timeout)
    set_tests_properties("${kestr_case}" PROPERTIES TIMEOUT ${kestr_timeout})
  endif()
endforeach()
list(LENGTH kestr_alone_names kestr_alone_count)
math(EXPR kestr_rest "${kestr_cases} - ${kestr_alone_count}")
list(JOIN kestr_alone_names ":" kestr_leave_out)

# Cases per shard when the program does not set its number of shards: few
# enough that the shards spread over the cores and none nears the time limit,
# many enough that the program starts are few.
set(kestr_per_shard 20)
if(NOT kestr_shards AND kestr_rest_cost)
  # Shards of about the cost that KestrTestCosts.cmake gives.
  math(EXPR kestr_shards "(${kestr_rest_cost} + ${kestr_shard_cost} - 1) / ${kestr_shard_cost}")
elseif(NOT kestr_shards)
  math(EXPR kestr_shards "(${kestr_rest} + ${kestr_per_shard} - 1) / ${kestr_per_shard}")
endif()
if(kestr_shards GREATER kestr_rest)
  set(kestr_shards ${kestr_rest})
endif()
if(kestr_cases EQUAL 0)
  # Not built, or no case listed: a failure, not a silent pass.
  add_test("${kestr_name}.NO_CASES" sh -c "echo '${kestr_exe}: not built, or no case listed'; exit 1")
elseif(kestr_shards GREATER 0)
  math(EXPR kestr_last "${kestr_shards} - 1")
  foreach(kestr_index RANGE ${kestr_last})
    math(EXPR kestr_number "${kestr_index} + 1")
    set(kestr_test "${kestr_name}.shard${kestr_number}of${kestr_shards}")
    add_test("${kestr_test}" sh -c "${kestr_run}" "${kestr_exe}" "${kestr_leave_out}")
    set_tests_properties("${kestr_test}" PROPERTIES
      WORKING_DIRECTORY "${kestr_dir}"
      ENVIRONMENT "${kestr_env};GTEST_TOTAL_SHARDS=${kestr_shards};GTEST_SHARD_INDEX=${kestr_index}")
    if(kestr_rest_cost)
      # Without the costs of an earlier run CTest starts the dearest tests
      # first, so that none is left running alone at the end.
      math(EXPR kestr_cost "(${kestr_rest_cost} + ${kestr_shards} - 1) / ${kestr_shards}")
      set_tests_properties("${kestr_test}" PROPERTIES COST ${kestr_cost})
    elseif(kestr_timeout)
      # The programs with a time limit of their own are the long ones.
      set_tests_properties("${kestr_test}" PROPERTIES COST ${kestr_timeout})
    endif()
    if(kestr_timeout)
      set_tests_properties("${kestr_test}" PROPERTIES TIMEOUT ${kestr_timeout})
    endif()
  endforeach()
endif()
cmake_policy(POP)
