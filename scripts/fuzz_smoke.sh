#!/usr/bin/env bash
# A bounded run of every libFuzzer target in a fuzz build, up to <jobs> targets
# at a time (each target runs on one thread, so a job is one core).
#
#   scripts/fuzz_smoke.sh <fuzz build> <jobs> <runs> <seconds>
#
# Each target starts from the seeds it writes itself plus what earlier runs
# kept, and runs until <runs> inputs or <seconds> have passed; any crash,
# leak, time-out or memory blow-up fails it. Every target runs even when one
# fails; the script then names the failures and exits non-zero.
#
# One input may take input_timeout seconds of the clock. Valid inputs of the
# wall-heavy readers (level files of tens of kilobytes) take up to about 2 s
# alone, and a busy machine (other targets and builds on every core)
# stretches that many times over; an input that hangs never ends, so a
# minute still catches it.
set -uo pipefail

if [[ $# -ne 4 ]]; then
  echo "usage: $0 <fuzz build> <jobs> <runs> <seconds>" >&2
  exit 2
fi
build=$1 jobs=$2 runs=$3 seconds=$4
input_timeout=60

smoke_one() {
  local target=$1 build=$2 runs=$3 seconds=$4 input_timeout=$5
  local name=${target##*/fuzz_}
  local seeds=$build/fuzz-seeds/$name corpus=$build/fuzz-corpus/$name log=$build/fuzz-$name.log
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus"
  if ! "$target" -write_seeds="$seeds" >"$log" 2>&1; then
    printf '%s\n== fuzz_%s FAILED writing its seeds (log %s)\n' "$(tail -60 "$log")" "$name" "$log"
    return 1
  fi
  if "$target" "$corpus" "$seeds" -runs="$runs" -max_total_time="$seconds" \
       -rss_limit_mb=2048 -timeout="$input_timeout" -artifact_prefix="$build/fuzz-$name-" >"$log" 2>&1; then
    echo "== fuzz_$name: $(grep -a 'DONE' "$log" | tail -1)"
  else
    printf '%s\n== fuzz_%s FAILED (log %s)\n' "$(tail -60 "$log")" "$name" "$log"
    return 1
  fi
}
export -f smoke_one

targets=()
for target in "$build"/tests/fuzz/fuzz_*; do
  [[ -f "$target" && -x "$target" ]] && targets+=("$target")
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "no fuzz targets in $build/tests/fuzz: the tree is not a clang sanitizer tree (one configured by an older checkout?); make clean rebuilds it" >&2
  exit 1
fi

failures=$build/fuzz-failures
rm -f "$failures"
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'smoke_one "$@" || echo "${1##*/}" >>"$0"' \
    "$failures" {} "$build" "$runs" "$seconds" "$input_timeout"

if [[ -s "$failures" ]]; then
  echo "fuzz smoke failed: $(sort "$failures" | tr '\n' ' ')"
  exit 1
fi
echo "fuzz smoke: ${#targets[@]} targets passed"
