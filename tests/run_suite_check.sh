#!/bin/bash
# Usage: run_suite_check.sh <run_suite.sh> <run_suite_fixture program>
#
# The suite runner's promises, against a real GoogleTest program: a test that
# ends the process is named and the tests after it still run and report; a
# failing test fails the entry, crash or not; a suite that passes gives status
# 0; a skip is listed with its reason, and fails the entry unless it names a
# facility the machine lacks; a test that hangs is stopped when the entry's
# time runs out and named; a single test passes only on its verdict, not on a
# process that ends with status 0 before it.
set -uo pipefail
runner=$1 program=$2
problems=0

expect() {
  local what=$1
  shift
  if ! "$@"; then
    echo "run_suite_check: $what"
    problems=$((problems + 1))
  fi
}

output=$(bash "$runner" "$program" Mixed 2>&1)
status=$?
echo "$output"
expect "a suite with a crash and a failure gave status $status, not 1" test "$status" -eq 1
expect "the crashed test is not named" grep -q "run_suite: Mixed.ThirdEndsTheProcess ended the process" <<<"$output"
expect "the crashed test is not in the closing list" grep -q "^  Mixed.ThirdEndsTheProcess$" <<<"$output"
expect "the test after the crash did not pass" grep -q "^\[       OK \] Mixed.FourthPasses" <<<"$output"
expect "the failing test does not name itself" grep -q "^\[  FAILED  \] Mixed.SecondFails" <<<"$output"
expect "a test ran twice" test "$(grep -c "^\[ RUN      \] Mixed.FirstPasses" <<<"$output")" -eq 1

output=$(bash "$runner" "$program" Failing 2>&1)
status=$?
expect "a suite with a failure gave status $status, not 1" test "$status" -eq 1

output=$(bash "$runner" "$program" Passing 2>&1)
status=$?
expect "a passing suite gave status $status: $output" test "$status" -eq 0

output=$(bash "$runner" "$program" Skipping 2>&1)
status=$?
expect "a suite with a skip for a missing facility gave status $status, not 77: $output" test "$status" -eq 77
expect "the skip and its reason are not listed" \
  grep -q "^  Skipping.ForAMissingFacility: no audio device on this machine" <<<"$output"
expect "the skipped count is not said" grep -q "^run_suite: 1 of 2 tests of Skipping skipped:" <<<"$output"

output=$(bash "$runner" "$program" BadSkip 2>&1)
status=$?
expect "a suite with skips for no missing facility gave status $status, not 1" test "$status" -eq 1
expect "a skip for a feature not built is not named as a failure" \
  grep -q "^  BadSkip.ForAFeatureNotBuiltYet: \"the feature is not built yet\": FAILS" <<<"$output"
expect "a skip without a reason is not named as a failure" grep -q "^  BadSkip.WithoutAReason: \"\": FAILS" <<<"$output"

output=$(bash "$runner" --timeout 2 "$program" Hanging 2>&1)
status=$?
expect "a hanging suite gave status $status, not 1: $output" test "$status" -eq 1
expect "the hanging test is not named" grep -q "^run_suite: hung: Hanging.NeverEnds$" <<<"$output"

for single in Exiting.BeforeItsVerdict Exiting; do
  output=$(bash "$runner" "$program" "$single" 2>&1)
  status=$?
  expect "$single, ending the process with status 0 before its verdict, gave status $status, not 1" \
    test "$status" -eq 1
  expect "$single's test is not named" \
    grep -q "^run_suite: Exiting.BeforeItsVerdict ended the process (status 0) before its verdict" <<<"$output"
done

output=$(bash "$runner" "$program" Passing.Only 2>&1)
status=$?
expect "a single passing test gave status $status: $output" test "$status" -eq 0

output=$(bash "$runner" "$program" NoSuchSuite 2>&1)
status=$?
expect "a selection of no test gave status $status, not 1" test "$status" -eq 1

# ---- The layer check, in a project of two library folders, low below high
# (the include added compiles: only the check can fail the build).
layers=$(mktemp -d)
trap 'rm -rf "$layers"' EXIT
cmake_folder=$(cd "$(dirname "$runner")/../cmake" && pwd)
mkdir -p "$layers/low" "$layers/high"
cat >"$layers/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(layers LANGUAGES CXX)
set(ORVANE_FOLDERS low high)
include($cmake_folder/orvane_library.cmake)
include_directories(\${CMAKE_SOURCE_DIR})
add_subdirectory(low)
add_subdirectory(high)
END
echo 'orvane_library(low)' >"$layers/low/CMakeLists.txt"
echo 'orvane_library(high DEPENDS low)' >"$layers/high/CMakeLists.txt"
printf 'int low();\n' >"$layers/low/low.h"
printf '#include "low/low.h"\nint low() { return 1; }\n' >"$layers/low/low.cpp"
printf 'int high();\n' >"$layers/high/high.h"
printf '#include "high/high.h"\n#include "low/low.h"\nint high() { return low(); }\n' >"$layers/high/high.cpp"
output=$(cmake -S "$layers" -B "$layers/build" -G Ninja 2>&1 && cmake --build "$layers/build" 2>&1)
expect "the two-layer project does not build: $output" test $? -eq 0
printf '#include "high/high.h"\n' >>"$layers/low/low.cpp"
output=$(cmake --build "$layers/build" 2>&1)
status=$?
grep -a "higher layer" <<<"$output"
expect "a build after an upward include was added to a file gave status $status" test "$status" -ne 0
expect "the upward include is not named" grep -q "low/ includes high/, a higher layer" <<<"$output"

exit $((problems > 0))
