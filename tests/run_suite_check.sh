#!/bin/bash
# Usage: run_suite_check.sh <run_suite.sh> <run_suite_fixture program>
#
# The suite runner's promises, against a real GoogleTest program: a test that
# ends the process is named and the tests after it still run and report; a
# failing test fails the entry, crash or not; a suite that passes gives status 0.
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

exit $((problems > 0))
