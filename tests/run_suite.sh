#!/bin/bash
# Usage: run_suite.sh [--timeout <seconds>] <test program> <selection>
#
# Runs GoogleTest tests of a test program in one process, so their start-up
# (and, under the sanitizers, the sanitizers' set-up) is paid once. The
# selection is a suite ("Suite": its every test), one test ("Suite.Name") or
# "*" (every test of the program).
#
# The entry passes only on GoogleTest's own verdicts:
#   - A test that kills the process (a crash, an abort, an exit, even with
#     status 0) has no verdict: it is reported as crashed, and the selection
#     runs again in a new process without the tests that already have one.
#   - With --timeout, the whole entry (every round) has that many seconds; a
#     program still running then is stopped, and the test it was running is
#     reported as hung.
#   - A selection of which no test ran fails (a stale listing).
#   - A skipped test is listed with its reason. A test may skip only for a
#     facility the machine lacks, and its reason then begins with one of
#     skip_reasons below; any other reason fails the entry. When tests were
#     skipped and nothing failed, the status is 77, which the entries declare
#     as ctest's SKIP_RETURN_CODE, so the run lists the entry as skipped.
#   - The entry fails when any test failed, crashed or hung, or when the
#     process reported an error of its own after the tests (a leak report at
#     exit, say).
set -uo pipefail

# The facilities a test may miss; a skip reason begins with one of them.
skip_reasons=("no network namespace" "no audio device" "no display")
skipped_status=77

usage() {
  echo "usage: $0 [--timeout <seconds>] <test program> <Suite | Suite.Name | *>" >&2
  exit 2
}

budget=0
if [[ ${1:-} == --timeout ]]; then
  [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || usage
  budget=$2
  shift 2
fi
[[ $# -eq 2 ]] || usage
program=$1 selection=$2

case "$selection" in
  "*" | *.*) filter=$selection ;;
  *) filter="$selection.*" ;;
esac

output=$(mktemp)
trap 'rm -f "$output"' EXIT

done_tests=()     # tests with a verdict (or that ended the process), left out of a re-run
crashed=()
skipped=()        # "Suite.Name<TAB>reason"
verdicts=0
failed_exit=0
hung=""
deadline=$((SECONDS + budget))

# Runs the program once on the filter, leaving out the tests in done_tests;
# its output in $output, its status in $status. Sets timed_out when the
# entry's time ran out before the program ended.
run_round() {
  local exclude=""
  if [[ ${#done_tests[@]} -gt 0 ]]; then
    exclude="-$(IFS=:; echo "${done_tests[*]}")"
  fi
  local command=("$program" --gtest_filter="$filter$exclude" --gtest_color=no)
  timed_out=0
  if [[ $budget -gt 0 ]]; then
    local remaining=$((deadline - SECONDS))
    if [[ $remaining -le 0 ]]; then
      timed_out=1
      : >"$output"
      status=124
      return
    fi
    # In the foreground, so an interrupt reaches the program; what its tests
    # start dies with it (they ask the kernel for that).
    timeout --foreground --kill-after=10 "$remaining" "${command[@]}" >"$output" 2>&1
    status=$?
    if [[ $status -eq 124 || $status -eq 137 ]] && [[ $SECONDS -ge $deadline ]]; then
      timed_out=1
    fi
  else
    "${command[@]}" >"$output" 2>&1
    status=$?
  fi
}

# Reads the round's output: a line per verdict ("DONE <test>"), per skip
# ("SKIP <test><TAB><reason>": the first line of the message GoogleTest
# prints under "...: Skipped"), and the test left running when the process
# ended ("RUNNING <test>").
read_round() {
  awk '
    /^\[ RUN      \] / { running = substr($0, 14); reason = ""; want_reason = 0; next }
    want_reason { reason = $0; want_reason = 0 }
    running != "" && /: Skipped$/ { want_reason = 1; next }
    /^\[ +(OK|FAILED|SKIPPED) +\] / {
      name = $0
      sub(/^\[[^]]*\] /, "", name)
      sub(/ \(.*$/, "", name)
      sub(/, where .*$/, "", name)
      if (name != running) next
      print "DONE " name
      if ($0 ~ /^\[  SKIPPED \] /) print "SKIP " name "\t" reason
      running = ""
    }
    END { if (running != "") print "RUNNING " running }
  ' "$output"
}

round=0
while :; do
  round=$((round + 1))
  run_round
  cat "$output"

  running=""
  while IFS= read -r line; do
    case "$line" in
      "DONE "*) done_tests+=("${line#DONE }"); verdicts=$((verdicts + 1)) ;;
      "SKIP "*) skipped+=("${line#SKIP }") ;;
      "RUNNING "*) running=${line#RUNNING } ;;
    esac
  done < <(read_round)

  if [[ $timed_out -eq 1 ]]; then
    hung=${running:-"(none: the program was starting or ending)"}
    echo "run_suite: the entry's $budget s ran out; test running: $hung"
    failed_exit=1
    break
  fi
  if grep -a -q -E '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\.' "$output"; then
    # GoogleTest finished; a non-zero status is its verdict, or an error the
    # process reported after the tests (a leak at exit).
    [[ $status -ne 0 ]] && failed_exit=1
    break
  fi
  if [[ -z "$running" ]]; then
    # Ended before any test started, or between two: nothing to leave out,
    # so running again would end the same way.
    echo "run_suite: $program ended with status $status outside any test of $selection"
    failed_exit=1
    break
  fi
  echo "run_suite: $running ended the process (status $status) before its verdict; the tests of $selection after it run again"
  crashed+=("$running")
  done_tests+=("$running")
  if [[ $round -ge 1000 ]]; then
    failed_exit=1
    break
  fi
done

if [[ $verdicts -eq 0 && ${#crashed[@]} -eq 0 && -z "$hung" && $failed_exit -eq 0 ]]; then
  echo "run_suite: no test of $selection ran (the program's tests have changed since they were listed?)"
  failed_exit=1
fi

named_facility() {
  local reason=$1 prefix
  for prefix in "${skip_reasons[@]}"; do
    [[ $reason == "$prefix"* ]] && return 0
  done
  return 1
}

if [[ ${#skipped[@]} -gt 0 ]]; then
  echo "run_suite: ${#skipped[@]} of $((verdicts + ${#crashed[@]})) tests of $selection skipped:"
  for entry in "${skipped[@]}"; do
    test_name=${entry%%$'\t'*} reason=${entry#*$'\t'}
    if named_facility "$reason"; then
      echo "  $test_name: $reason"
    else
      echo "  $test_name: \"$reason\": FAILS the entry, as it names no facility the machine lacks" \
           "(a skip's reason begins with $(printf '"%s", ' "${skip_reasons[@]}" | sed 's/, $//'))"
      failed_exit=1
    fi
  done
fi

if [[ ${#crashed[@]} -gt 0 ]]; then
  echo "run_suite: tests of $selection that ended the process before their verdict:"
  printf '  %s\n' "${crashed[@]}"
  exit 1
fi
if [[ -n "$hung" ]]; then
  echo "run_suite: hung: $hung"
  exit 1
fi
if [[ $failed_exit -ne 0 ]]; then
  exit 1
fi
if [[ ${#skipped[@]} -gt 0 ]]; then
  exit $skipped_status
fi
exit 0
