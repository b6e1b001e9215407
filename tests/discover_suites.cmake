# Run after a test program is linked (cmake -P): lists its GoogleTest suites
# and writes one ctest entry per suite to OUTPUT, for the folder's
# CTestTestfile to include. Each entry runs the whole suite in one process
# through run_suite.sh.
#
#   -D PROGRAM=<test program> -D RUNNER=<run_suite.sh> -D FOLDER=<label>
#   -D OUTPUT=<file> -D WORKING_DIRECTORY=<dir> -D TIMEOUT=<seconds>
#   -D ENVIRONMENT=<VAR=value;...>
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "listing the tests of ${PROGRAM} failed (${status}):\n${listing}")
endif()

# Suites are the unindented lines ("Suite." or "Prefix/Suite.  # TypeParam = ...");
# their tests follow indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    set(name "${FOLDER}:${suite}")
    string(APPEND script
           "add_test([=[${name}]=] bash [=[${RUNNER}]=] [=[${PROGRAM}]=] [=[${suite}]=])\n"
           "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=]"
           " TIMEOUT ${TIMEOUT} LABELS [=[${FOLDER}]=]")
    if(ENVIRONMENT)
      string(APPEND script " ENVIRONMENT [=[${ENVIRONMENT}]=]")
    endif()
    string(APPEND script ")\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
