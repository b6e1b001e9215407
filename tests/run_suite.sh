#!/bin/bash
# Usage: run_suite.sh <test program> <suite>
#
# Runs one GoogleTest suite of a test program in one process. The suite shares the process, so its start-up (and,
# under the sanitizers, their set-up) is paid once rather than once per test.
#
# A test that kills the process (a crash, an abort, an exit) must not hide
# the tests after it: when the process ends before GoogleTest's summary, the
# test that was running is reported as crashed and the suite runs again in a
# new process without the tests that already have a verdict. The entry fails
# when any test failed or crashed, or when the process reported an error of
# its own after the tests (a leak report at exit, say).
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 <test program> <suite>" >&2
  exit 2
fi
program=$1 suite=$2

output=$(mktemp)
trap 'rm -f "$output"' EXIT

done_tests=()     # tests with a verdict, left out of a re-run
crashed=()
failed_exit=0
round=0
while :; do
  round=$((round + 1))
  exclude=""
  if [[ ${#done_tests[@]} -gt 0 ]]; then
    exclude="-$(IFS=:; echo "${done_tests[*]}")"
  fi
  "$program" --gtest_filter="$suite.*$exclude" --gtest_color=no >"$output" 2>&1
  status=$?
  cat "$output"

  # Verdicts of this round, and the test left running when the process ended.
  running=""
  while IFS= read -r line; do
    case "$line" in
      "[ RUN      ] "*) running=${line#\[ RUN      \] } ;;
      "[       OK ] "* | "[  FAILED  ] "* | "[  SKIPPED ] "*)
        name=${line#\[*\] }
        name=${name%% (*}
        name=${name%%, where *}
        if [[ "$name" == "$running" ]]; then
          done_tests+=("$running")
          running=""
        fi
        ;;
    esac
  done < <(grep -a -E '^\[ (RUN|      OK|  FAILED|  SKIPPED) +\] ' "$output")

  if grep -a -q -E '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\.' "$output"; then
    # GoogleTest finished; a non-zero status is its verdict, or an error the
    # process reported after the tests (a leak at exit).
    [[ $status -ne 0 ]] && failed_exit=1
    break
  fi
  if [[ -z "$running" ]]; then
    # Ended before any test started, or between two: nothing to leave out,
    # so running again would end the same way.
    echo "run_suite: $program ended with status $status outside any test of $suite"
    failed_exit=1
    break
  fi
  echo "run_suite: $running ended the process (status $status); the rest of $suite runs again"
  crashed+=("$running")
  done_tests+=("$running")
  if [[ $round -ge 1000 ]]; then
    failed_exit=1
    break
  fi
done

if [[ ${#crashed[@]} -gt 0 ]]; then
  echo "run_suite: crashed tests of $suite:"
  printf '  %s\n' "${crashed[@]}"
  exit 1
fi
exit $failed_exit
