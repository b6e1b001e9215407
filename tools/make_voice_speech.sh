#!/usr/bin/env bash
# Makes the speech that the voice-chat end-to-end check plays into the
# recorder in place of a microphone: one English sentence spoken by
# espeak-ng, resampled by sox to 8000 Hz mono 16-bit (the voice path's
# format) and peak-normalised to -12 dBFS, quieter than the gain control
# holds speech, so the check sees it work. The output is committed;
# espeak-ng and sox are deterministic, so the same packages give the same
# bytes.
#
#   tools/make_voice_speech.sh          write tests/e2e/fixtures/voice_speech.wav
#   tools/make_voice_speech.sh FILE     write FILE
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$repo/tests/e2e/fixtures/voice_speech.wav}

for tool in sox espeak-ng; do
  command -v "$tool" >/dev/null || { echo "make_voice_speech: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

espeak-ng -v en-us -p 40 -s 150 -w "$work/speech.wav" -- \
  "Incoming from the left. Defend the flag, I am going in."
sox -R "$work/speech.wav" -r 8000 -c 1 -b 16 -e signed-integer "$out" norm -12
