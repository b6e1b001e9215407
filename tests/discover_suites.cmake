# Run after a test program is linked (cmake -P): lists its GoogleTest tests
# and writes their ctest entries to OUTPUT, for the folder's CTestTestfile to
# include. Each runs through run_suite.sh, so it passes only on GoogleTest's
# verdicts, lists its skips and fails on a skip for no missing facility, and
# has a time budget (run_suite.sh's --timeout) after which it stops the
# program and names the test that hung:
#   - `<folder>:<Suite>`, labelled with the folder: the whole suite in one
#     process;
#   - `Suite.Name`, labelled `single`: that test alone, in a process of its
#     own, with its suite's budget.
# A suite's budget is DEFAULT_TIMEOUT seconds unless TIMEOUTS names it
# ("<folder>:<Suite>=<seconds>"); ctest's own TIMEOUT leaves the runner 30 s
# more, to stop the program and report.
#
#   -D PROGRAM=<test program> -D RUNNER=<run_suite.sh> -D FOLDER=<label>
#   -D OUTPUT=<file> -D WORKING_DIRECTORY=<dir> -D ENVIRONMENT=<VAR=value;...>
#   -D DEFAULT_TIMEOUT=<seconds> -D TIMEOUTS=<folder>:<Suite>=<seconds>;...
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/time_budget.cmake)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "listing the tests of ${PROGRAM} failed (${status}):\n${listing}")
endif()

set(common "WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=] SKIP_RETURN_CODE 77")
if(ENVIRONMENT)
  string(APPEND common " ENVIRONMENT [=[${ENVIRONMENT}]=]")
endif()

# Suites are the unindented lines ("Suite." or "Prefix/Suite.  # TypeParam =
# ..."), their tests the indented ones that follow ("  Name  # GetParam() = ...").
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    set(suite_listed FALSE)
    if(suite MATCHES "^DISABLED_")
      set(suite "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    set(test "${CMAKE_MATCH_1}")
    if(test MATCHES "^DISABLED_")
      continue()
    endif()
    # A suite's entry comes with its first test that runs.
    if(NOT suite_listed)
      set(suite_listed TRUE)
      set(name "${FOLDER}:${suite}")
      orvane_time_budget(budget "${name}" ${DEFAULT_TIMEOUT} "${TIMEOUTS}")
      math(EXPR ctest_timeout "${budget} + 30")
      string(APPEND script
             "add_test([=[${name}]=] bash [=[${RUNNER}]=] --timeout ${budget} [=[${PROGRAM}]=] [=[${suite}]=])\n"
             "set_tests_properties([=[${name}]=] PROPERTIES ${common} TIMEOUT ${ctest_timeout}"
             " LABELS [=[${FOLDER}]=])\n")
    endif()
    set(name "${suite}.${test}")
    string(APPEND script
           "add_test([=[${name}]=] bash [=[${RUNNER}]=] --timeout ${budget} [=[${PROGRAM}]=] [=[${name}]=])\n"
           "set_tests_properties([=[${name}]=] PROPERTIES ${common} TIMEOUT ${ctest_timeout} LABELS single)\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
