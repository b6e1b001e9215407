#!/usr/bin/env bash
# Makes every sound file the game loads, with sox and espeak-ng, and writes
# MANIFEST.sha256 beside them:
#   37 game-sound rows from 34 effect files  sfx/*.wav
#   5 voice packs of 55 clips                sfx/voice/01/01.wav .. sfx/voice/05/55.wav
#   34 announcer clips                       sfx/voice/announce/01.wav .. 34.wav
# File numbers are clip numbers + 1.
#
# Formats: effects mono 16-bit at 11025 Hz (the game mixes at that rate),
# the menu blips mono 8-bit; voice clips mono 16-bit at 8000 Hz through a
# radio band, like voice chat; the announcer at 11025 Hz. The module loops
# are exactly one period of a periodic signal, cut after the filters have
# settled, so they loop without a click and without fades. Rumbles made from
# brown or pink noise pass a 20 Hz high-pass before their fades: the noise
# drifts far below hearing, which would leave the sound off centre.
#
# Runs are repeatable: sox runs with -R (fixed noise and dither seeds) and
# espeak-ng is deterministic, so the same packages give the same bytes.
#
#   tools/make_sounds.sh            write into sfx/ of this repository
#   tools/make_sounds.sh DIR        write into DIR
#   tools/make_sounds.sh --check    make them in a temporary folder and
#                                   compare with the committed manifest
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)

for tool in sox espeak-ng sha256sum; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- Effects ----

effect_rate=11025
# One effect from sox's synthesiser: effect NAME [-8] EFFECTS...; -8 writes
# unsigned 8-bit samples instead of 16-bit.
effect() {
  local name=$1; shift
  local format=(-b 16 -e signed-integer)
  if [[ $1 == -8 ]]; then format=(-b 8 -e unsigned-integer); shift; fi
  sox -R -r $effect_rate -n -r $effect_rate -c 1 "${format[@]}" "$out/$name" "$@"
}

# A short note for the jingles: note FILE FREQUENCY SECONDS; frequency 0 is
# a rest.
note() {
  if [[ $2 == 0 ]]; then
    sox -R -r $effect_rate -n -r $effect_rate -c 1 -b 16 -e signed-integer "$1" trim 0 "$3"
    return
  fi
  sox -R -r $effect_rate -n -r $effect_rate -c 1 -b 16 -e signed-integer "$1" \
    synth "$3" triangle "$2" synth "$3" sine mix "$(( $2 * 2 ))" fade q 0.005 "$3" 0.04
}

# Notes played one after the other: jingle NAME [-8] FREQUENCY/SECONDS...
jingle() {
  local name=$1; shift
  local format=(-b 16 -e signed-integer)
  if [[ $1 == -8 ]]; then format=(-b 8 -e unsigned-integer); shift; fi
  local parts=() i=0
  for spec in "$@"; do
    note "$work/note_$i.wav" "${spec%/*}" "${spec#*/}"
    parts+=("$work/note_$i.wav"); i=$((i + 1))
  done
  sox -R "${parts[@]}" -c 1 "${format[@]}" "$out/$name" gain -n -3
  rm -f "${parts[@]}"
}

# A seamless loop of one second: two seconds of a signal whose period
# divides one second (noise repeated every 2205 samples, tones at whole
# hertz, tremolo at whole hertz), of which the second is kept.
loop() {
  local name=$1; shift
  sox -R -r $effect_rate -n -r $effect_rate -c 1 -b 16 -e signed-integer "$out/$name" \
    "$@" trim 11025s 11025s gain -n -3
}

make_effects() {
  effect phaser.wav synth 0.16 square 1900-350 gain -8 lowpass 4000 fade q 0.003 0.16 0.06 gain -n -3
  effect phaser_impact.wav synth 0.22 brownnoise synth 0.22 sine mix 420-90 gain -8 lowpass 2200 highpass 20 fade q 0.002 0.22 0.2 gain -n -3
  effect bounce.wav synth 0.3 sine 250-700 tremolo 25 60 fade q 0.005 0.3 0.1 gain -n -3
  effect bounce_impact.wav synth 0.15 sine 900-200 fade q 0.001 0.15 0.12 gain -n -3
  effect triple.wav synth 0.05 square 2200-900 fade q 0.002 0.05 0.02 pad 0 0.025 repeat 2 gain -n -3
  effect triple_impact.wav synth 0.12 pinknoise gain -8 highpass 1500 fade q 0.001 0.12 0.1 gain -n -3
  effect turret.wav synth 0.25 sawtooth 600-120 gain -8 lowpass 2500 fade q 0.002 0.25 0.15 gain -n -3
  effect turret_impact.wav synth 0.25 brownnoise gain -8 lowpass 1200 highpass 20 fade q 0.001 0.25 0.22 gain -n -3
  effect grenade.wav synth 0.4 sine 160-80 synth 0.4 pinknoise mix gain -8 lowpass 1800 highpass 20 fade q 0.01 0.4 0.25 gain -n -3
  jingle mine_deploy.wav 220/0.06 330/0.06
  jingle mine_arm.wav 1200/0.07 0/0.05 1200/0.07
  effect mine_explode.wav synth 1.0 brownnoise synth 1.0 sine mix 90-30 gain -8 lowpass 900 highpass 20 fade q 0.005 1.0 0.85 gain -n -3
  effect ship_explode.wav synth 1.4 brownnoise synth 1.4 sine mix 70-25 gain -8 lowpass 700 reverb 30 highpass 20 fade q 0.005 1.4 1.2 gain -n -3
  jingle ship_heal.wav 523/0.07 659/0.07 784/0.07 1047/0.2
  loop ship_turbo.wav synth 2205s brownnoise repeat 9 gain -8 lowpass 500 tremolo 5 40 highpass 20
  loop ship_shield.wav synth 2 sine 105 synth 2 sine mix 210 synth 2 sine mix 315 tremolo 3 50
  loop ship_sensor.wav synth 0.12 sine 1400 fade q 0 0.12 0.11 pad 0 0.88 repeat 1
  loop ship_repair.wav synth 2 sine 660 synth 2 sine mix 990 tremolo 6 80
  loop ship_cloak.wav synth 2205s pinknoise repeat 9 gain -8 highpass 2000 tremolo 2 60
  effect bounce_wall.wav synth 0.12 sine 180-60 fade q 0.001 0.12 0.1 gain -n -3
  effect bounce_obj.wav synth 0.1 triangle 400-150 fade q 0.001 0.1 0.08 gain -n -3
  effect bounce_shield.wav synth 0.2 sine 1200-2400 tremolo 40 70 fade q 0.002 0.2 0.12 gain -n -3
  jingle flag_capture.wav 523/0.1 659/0.1 784/0.1 1047/0.3
  jingle flag_drop.wav 784/0.12 659/0.12 523/0.25
  jingle flag_return.wav 523/0.12 784/0.25
  jingle flag_snatch.wav 880/0.08 698/0.08 880/0.08 698/0.08
  jingle flag_grab.wav 659/0.1 880/0.2
  effect teleport_in.wav synth 0.5 sine 200-2000 phaser 0.8 0.74 3 0.4 0.5 -t fade q 0.01 0.5 0.15 gain -n -3
  effect teleport_out.wav synth 0.5 sine 2000-200 phaser 0.8 0.74 3 0.4 0.5 -t fade q 0.01 0.5 0.15 gain -n -3
  effect forcefield_up.wav synth 0.5 sawtooth 60-240 gain -8 lowpass 1500 tremolo 30 50 fade q 0.02 0.5 0.1 gain -n -3
  effect forcefield_down.wav synth 0.5 sawtooth 240-60 gain -8 lowpass 1500 tremolo 30 50 fade q 0.02 0.5 0.2 gain -n -3
  effect boop.wav -8 synth 0.07 sine 880 fade q 0.005 0.07 0.03 gain -n -3
  jingle comm_up.wav -8 660/0.06 990/0.08
  jingle comm_down.wav -8 990/0.06 660/0.08
}

# ---- Speech ----

# Quick-chat clips 0..54; clip 36 is sent by nothing but loaded all the same.
clip_texts=(
  "Doh!" "Shazbot!" "Dammit!" "Ah crap!" "Duh." "You idiot!" "Thanks." "No problemo."
  "We are being attacked." "The enemy is attacking our base."
  "We need more defense." "Base is taken." "Base is secured." "Is our base clear?"
  "Defending our base." "Defend our base." "Our flag is not in the base!"
  "The enemy has our flag!" "I have the enemy flag." "Our flag is secure."
  "Return our flag to base." "Get the enemy flag." "Incoming enemies!"
  "Incoming from the left." "Incoming from the right." "Incoming from above."
  "Incoming from below." "Move out." "Going offense." "Regroup."
  "Help!" "Wait for my signal to attack." "Attack!" "Go on the offensive."
  "Capture the objective." "I don't know." "Standing by." "Sorry." "Yes." "No."
  "Acknowledged." "Yoohoo!" "How'd THAT feel?" "I've had worse..." "Missed me!"
  "Dance!" "Come get some!" "RAWR!" "You got served!" "Repair this."
  "Repair me." "It's on!" "It's not on!" "Good game!" "Yeet Me!"
)

# The five packs: espeak-ng voice, words a minute, pitch (0-99).
pack_voices=("en-us+m3 160 38" "en-gb+f2 170 62" "en-gb-scotland+m5 165 45" "en-us+f4 175 55" "en+klatt3 150 30")

# Announcer clips 0..33; the hunters game announces 25 (places changed),
# 32 (the lead taken) and 33 (the lead lost).
announcer_texts=(
  "Game on." "Game over." "One minute remaining." "Thirty seconds remaining."
  "Ten seconds remaining." "Five." "Four." "Three." "Two." "One."
  "Red team wins." "Blue team wins." "The game is a tie." "Red team scores."
  "Blue team scores." "Red flag taken." "Blue flag taken." "Red flag returned."
  "Blue flag returned." "Overtime." "Double kill." "Triple kill."
  "Killing spree." "First blood." "Sudden death." "The standings have changed."
  "Flags delivered." "Zone captured." "Zone lost." "Prepare to fight."
  "New challenger." "Welcome to the arena." "You have taken the lead."
  "You have lost the lead."
)

# speak OUTPUT VOICE SPEED PITCH RATE TEXT [EFFECTS...]: the text spoken,
# silence trimmed from both ends, levelled to -1 dB.
speak() {
  local output=$1 voice=$2 speed=$3 pitch=$4 rate=$5 text=$6; shift 6
  espeak-ng -v "$voice" -s "$speed" -p "$pitch" -w "$work/speech.wav" -- "$text"
  sox -R "$work/speech.wav" -r "$rate" -c 1 -b 16 -e signed-integer "$output" "$@" \
    silence 1 0.02 0.3% reverse silence 1 0.02 0.3% reverse gain -n -1
}

make_voice_packs() {
  for pack in 0 1 2 3 4; do
    local dir; dir=$(printf '%s/voice/%02d' "$out" $((pack + 1)))
    mkdir -p "$dir"
    read -r voice speed pitch <<<"${pack_voices[$pack]}"
    for clip in "${!clip_texts[@]}"; do
      speak "$(printf '%s/%02d.wav' "$dir" $((clip + 1)))" "$voice" "$speed" "$pitch" 8000 \
        "${clip_texts[$clip]}" gain -8 highpass 300 lowpass 3400
    done
  done
}

make_announcer() {
  mkdir -p "$out/voice/announce"
  for clip in "${!announcer_texts[@]}"; do
    speak "$(printf '%s/voice/announce/%02d.wav' "$out" $((clip + 1)))" en-us+announcer 140 35 11025 \
      "${announcer_texts[$clip]}" reverb 15
  done
}

write_manifest() {
  (cd "$out" && find . -name '*.wav' | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum) >"$out/MANIFEST.sha256"
}

make_all() {
  mkdir -p "$out"
  make_effects
  make_voice_packs
  make_announcer
  write_manifest
}

if [[ ${1:-} == --check ]]; then
  out="$work/sfx"
  make_all
  if diff -u "$repo/sfx/MANIFEST.sha256" "$out/MANIFEST.sha256"; then
    echo "make_sounds: the committed sounds are what this script makes"
  else
    echo "make_sounds: the committed sounds differ from what this script makes" >&2
    exit 1
  fi
else
  out=${1:-$repo/sfx}
  make_all
  echo "make_sounds: $(grep -c . "$out/MANIFEST.sha256") files in $out"
fi
