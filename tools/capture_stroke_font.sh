#!/usr/bin/env bash
# Captures GLUT's Roman stroke font from Debian's freeglut into
# lumarc/stroke_font_roman.cpp, under an Xvfb of its own (xvfb-run), with
# Mesa's software renderer. With --check it writes nothing and fails when a
# fresh capture differs from the committed file (a test runs it so).
#
#   tools/capture_stroke_font.sh build/tools/stroke_font_capture
#   tools/capture_stroke_font.sh --check build/tools/stroke_font_capture
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
capture=${1:?usage: capture_stroke_font.sh [--check] CAPTURE_PROGRAM}
root=$(cd "$(dirname "$0")/.." && pwd)
committed=$root/lumarc/stroke_font_roman.cpp

fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" "$capture" >"$fresh"

if [[ $check -eq 1 ]]; then
  if ! cmp -s "$fresh" "$committed"; then
    echo "a fresh capture differs from $committed:" >&2
    diff -u "$committed" "$fresh" | head -40 >&2
    exit 1
  fi
  echo "stroke font capture matches $committed"
else
  cp "$fresh" "$committed"
  echo "wrote $committed"
fi
