# Run after a test program is linked (cmake -P): lists its GoogleTest tests
# and writes their ctest entries to OUTPUT, for the folder's CTestTestfile to
# include:
#   - `<folder>:<Suite>`, labelled with the folder: the whole suite in one
#     process, through run_suite.sh;
#   - `Suite.Name`, labelled `single`: that test alone, in a process of its own.
#
#   -D PROGRAM=<test program> -D RUNNER=<run_suite.sh> -D FOLDER=<label>
#   -D OUTPUT=<file> -D WORKING_DIRECTORY=<dir> -D ENVIRONMENT=<VAR=value;...>
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "listing the tests of ${PROGRAM} failed (${status}):\n${listing}")
endif()

set(common "WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=]")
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
    if(suite MATCHES "^DISABLED_")
      set(suite "")
      continue()
    endif()
    set(name "${FOLDER}:${suite}")
    string(APPEND script
           "add_test([=[${name}]=] bash [=[${RUNNER}]=] [=[${PROGRAM}]=] [=[${suite}]=])\n"
           "set_tests_properties([=[${name}]=] PROPERTIES ${common} TIMEOUT 1200 LABELS [=[${FOLDER}]=])\n")
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    set(test "${CMAKE_MATCH_1}")
    if(test MATCHES "^DISABLED_")
      continue()
    endif()
    set(name "${suite}.${test}")
    string(APPEND script
           "add_test([=[${name}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${name}]=])\n"
           "set_tests_properties([=[${name}]=] PROPERTIES ${common} TIMEOUT 300 LABELS single"
           " SKIP_REGULAR_EXPRESSION [=[\\[  SKIPPED \\]]=])\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
