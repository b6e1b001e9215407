#!/usr/bin/env bash
# Soaks a hosted game on a starved machine: the window program hosts a level
# with bots and plays in it, a second window program joins it, and for the
# whole run both (and the X server under them) are stopped and continued at
# random, on cores that stress-ng keeps busy, while random keys and clicks
# fly both ships. Each program records a journal (-jsave), so whatever kills
# one can be replayed (-jplay). Not a test of the suite: a tool run by hand,
# for as long as it is given.
#
#   tools/soak_starved_host.sh PROGRAM SECONDS OUTDIR [SEED]
#
#   PROGRAM   build/orvane, or the sanitizer tree's build-asan/orvane; it is
#             copied into OUTDIR first (beside links to the data it reads from
#             its own folder), so that a rebuild during the soak changes
#             neither the runs started again nor the replays
#   SECONDS   how long the game is played (the pauses included)
#   OUTDIR    made if missing; each program's folder (log, output, journal)
#             and summary.txt go there
#   SEED      for the pauses and the input (default: the time)
#
# Environment:
#   SOAK_CORES     cores the programs, the X server and the load share
#                  (taskset list, default 6,7)
#   SOAK_LOAD      stress-ng CPU workers on those cores (default 4)
#   SOAK_LEVELS    the host's level list (default "ctf3.txt")
#   SOAK_BOTS      bots per team (default 4)
#   SOAK_PAUSE_MS  shortest and longest pause (default "300 12000")
#
# Everything runs in a network namespace of the script's own (unshare -rn,
# loopback up): the host binds port 28000 there and nothing leaves it.
#
# A program that ends before the run does is a finding: its exit status, the
# tail of its output and of its log go to summary.txt, its journal is
# replayed under the same X server (the replay's status and output kept
# beside it), and it is started again under a new journal so the soak goes
# on. Exit status 0 when nothing ended early and no sanitizer spoke, 1
# otherwise, 2 for bad arguments.
set -uo pipefail

if [[ $# -lt 3 ]]; then
  sed -n '/^#   tools/,/^#   SEED/p' "$0" >&2
  exit 2
fi
program=$(realpath "$1")
seconds=$2
out=$(realpath -m "$3")
seed=${4:-$(date +%s)}
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ -z ${SOAK_IN_OWN_NETWORK:-} ]]; then
  export SOAK_IN_OWN_NETWORK=1
  exec unshare -rn /bin/bash -c 'PATH=$PATH:/usr/sbin:/sbin; ip link set lo up && exec "$0" "$@"' \
    "$0" "$program" "$seconds" "$out" "$seed"
fi

# The program's own copy, beside its data as in its build tree.
mkdir -p "$out/program"
cp "$program" "$out/program/orvane"
for data in images levels models sfx; do
  ln -sfn "$(realpath "$(dirname "$program")/$data")" "$out/program/$data"
done
program=$out/program/orvane

cores=${SOAK_CORES:-6,7}
load=${SOAK_LOAD:-4}
levels=${SOAK_LEVELS:-ctf3.txt}
bots=${SOAK_BOTS:-4}
read -r pause_min pause_max <<<"${SOAK_PAUSE_MS:-300 12000}"
RANDOM=$seed
mkdir -p "$out"
summary=$out/summary.txt
: >"$summary"

say() { echo "$(date +%T) $*" | tee -a "$summary"; }

# ------------------------------------------------------------ the X server

# Xvfb writes its display number to the pipe once it takes clients.
rm -f "$out/display.fifo"
mkfifo "$out/display.fifo"
taskset -c "$cores" Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$out/display.fifo" \
  >"$out/xvfb.out" 2>&1 &
xvfb_pid=$!
read -r -t 30 display_number <"$out/display.fifo" || { say "Xvfb did not start"; exit 1; }
rm -f "$out/display.fifo"
export DISPLAY=:$display_number
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null SDL_MOUSE_FOCUS_CLICKTHROUGH=1
# Sanitizer reports go to the program's output; the process stops at the
# first one. Mesa's software driver stays loaded until the leak check (see
# tests/harness/program_run.cpp).
export ASAN_OPTIONS=halt_on_error=1:verify_asan_link_order=0
export LSAN_OPTIONS=suppressions=$root/tests/lumarc/gl_leak_suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
swrast=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
# (grep reads all of nm's output: under pipefail, an nm cut short by grep -q
# would fail the test.)
if nm -D "$program" 2>/dev/null | grep __asan_init >/dev/null && [[ -e $swrast ]]; then
  preload=$swrast
else
  preload=
fi

# ------------------------------------------------------------ the players

declare -A pid_of journal_of runs_of
runs_of[host]=0
runs_of[guest]=0

arguments_of() {
  case $1 in
    host) echo "-name Host -bots $bots -levels \"$levels\" -server IP:any:28000" ;;
    guest) echo "-name Guest -connect IP:127.0.0.1:28000" ;;
  esac
}

start_player() {
  local who=$1 run=$((runs_of[$1] + 1))
  runs_of[$who]=$run
  local folder=$out/$who.$run
  mkdir -p "$folder"
  journal_of[$who]=$folder/$who.jnl
  local -a words
  eval "words=($(arguments_of "$who"))"
  (cd "$folder" && LD_PRELOAD=$preload exec taskset -c "$cores" "$program" -jsave "${journal_of[$who]}" \
    "${words[@]}" >"$folder/output.txt" 2>&1) &
  pid_of[$who]=$!
  say "started $who run $run (pid ${pid_of[$who]})"
}

window_of() {
  timeout 5 xdotool search --pid "${pid_of[$1]}" --name "Orvane Core" 2>/dev/null | head -1
}

# ------------------------------------------------------------ findings

findings=0

record_early_end() {
  local who=$1 status=$2 folder=$out/$who.${runs_of[$1]}
  findings=$((findings + 1))
  say "FINDING: $who run ${runs_of[$who]} ended early with status $status"
  {
    echo "--- output tail"; tail -40 "$folder/output.txt"
    echo "--- log tail"; tail -40 "$folder/orvane.log" 2>/dev/null
  } >>"$summary"
  say "replaying ${journal_of[$who]}"
  (cd "$folder" && LD_PRELOAD=$preload timeout 1800 "$program" -jplay "${journal_of[$who]}" \
    >"$folder/replay.txt" 2>&1)
  say "replay of $who run ${runs_of[$who]} ended with status $? (output in $folder/replay.txt)"
}

# A player that is gone is recorded and started again.
check_players() {
  local who status
  for who in host guest; do
    if ! kill -0 "${pid_of[$who]}" 2>/dev/null; then
      wait "${pid_of[$who]}"
      status=$?
      record_early_end "$who" "$status"
      start_player "$who"
    fi
  done
}

# ------------------------------------------------------------ starvation

taskset -c "$cores" stress-ng --cpu "$load" --timeout "$((seconds + 120))s" >"$out/stress.out" 2>&1 &
load_pid=$!

pauses=0
paused_ms=0
# Stops one of the players, the X server, or all three for a random while.
pause_someone() {
  local -a targets
  case $((RANDOM % 4)) in
    0) targets=("${pid_of[host]}") ;;
    1) targets=("${pid_of[guest]}") ;;
    2) targets=("$xvfb_pid") ;;
    3) targets=("${pid_of[host]}" "${pid_of[guest]}" "$xvfb_pid") ;;
  esac
  local ms=$((pause_min + (RANDOM * 32768 + RANDOM) % (pause_max - pause_min + 1)))
  kill -STOP "${targets[@]}" 2>/dev/null
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  kill -CONT "${targets[@]}" 2>/dev/null
  pauses=$((pauses + 1))
  paused_ms=$((paused_ms + ms))
}

# A burst of play in one window: it takes the focus, flies, turns and fires.
keys=(w a s d)
play_a_little() {
  local who=$1 window
  window=$(window_of "$who")
  [[ -n $window ]] || return
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || return
  local key=${keys[RANDOM % 4]}
  timeout 5 xdotool keydown "$key" mousemove_relative -- $((RANDOM % 200 - 100)) $((RANDOM % 200 - 100)) \
    mousedown 1 sleep "0.$((RANDOM % 9 + 1))" mouseup 1 keyup "$key" 2>/dev/null
  case $((RANDOM % 6)) in
    0) timeout 5 xdotool key e 2>/dev/null ;;
    1) timeout 5 xdotool key space 2>/dev/null ;;
  esac
}

cleanup() {
  kill -CONT "$xvfb_pid" "${pid_of[host]:-}" "${pid_of[guest]:-}" 2>/dev/null
  kill "$load_pid" 2>/dev/null
  for who in host guest; do
    [[ -n ${pid_of[$who]:-} ]] && kill -TERM "${pid_of[$who]}" 2>/dev/null
  done
}
trap cleanup EXIT
trap 'exit 1' TERM INT

# ------------------------------------------------------------ the run

say "soak of $program for $seconds s, seed $seed, cores $cores with $load load workers, levels $levels, $bots bots a team"
start_player host
sleep 5
start_player guest
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
  check_players
  if ((RANDOM % 3 == 0)); then
    pause_someone
  else
    for ((i = 0; i < 1 + RANDOM % 6; i++)); do
      if ((RANDOM % 2)); then play_a_little host; else play_a_little guest; fi
    done
  fi
  check_players
done

# ------------------------------------------------------------ the end

kill "$load_pid" 2>/dev/null
for who in host guest; do
  kill -CONT "${pid_of[$who]}" 2>/dev/null
  kill -TERM "${pid_of[$who]}" 2>/dev/null
done
for who in host guest; do
  for ((i = 0; i < 120 && $(kill -0 "${pid_of[$who]}" 2>/dev/null && echo 1 || echo 0); i++)); do sleep 1; done
  if kill -0 "${pid_of[$who]}" 2>/dev/null; then
    findings=$((findings + 1))
    say "FINDING: $who did not stop within 120 s of SIGTERM"
    kill -KILL "${pid_of[$who]}" 2>/dev/null
  fi
  wait "${pid_of[$who]}"
  status=$?
  [[ $status -eq 0 ]] || { findings=$((findings + 1)); say "FINDING: $who ended with status $status at the stop"; }
done
kill "$xvfb_pid" 2>/dev/null
trap - EXIT

if grep -l "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:" "$out"/*/output.txt >/dev/null 2>&1; then
  findings=$((findings + 1))
  say "FINDING: a sanitizer spoke in $(grep -l "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:" "$out"/*/output.txt | tr '\n' ' ')"
fi
say "done: $pauses pauses, $((paused_ms / 1000)) s paused in all, host runs ${runs_of[host]}, guest runs ${runs_of[guest]}, findings $findings"
[[ $findings -eq 0 ]]
