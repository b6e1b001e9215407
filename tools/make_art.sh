#!/usr/bin/env bash
# Makes the game's vector models (models/*.kvm) and images (images/*) with
# artgen, and writes MANIFEST.sha256 beside each set. artgen draws
# everything with its own code, so the same program gives the same bytes.
#
#   tools/make_art.sh build/tools/artgen           write into models/ and images/
#   tools/make_art.sh --check build/tools/artgen   make them in a temporary folder
#       and fail when they differ from the committed manifests, or when the
#       committed files differ from their manifests
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
artgen=${1:?usage: make_art.sh [--check] ARTGEN_PROGRAM}
repo=$(cd "$(dirname "$0")/.." && pwd)
command -v sha256sum >/dev/null || { echo "make_art: sha256sum is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

write_manifest() {
  (cd "$1" && find . -type f ! -name MANIFEST.sha256 | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum) \
    >"$1/MANIFEST.sha256"
}

out=$work
if [[ $check -eq 0 ]]; then
  out=$repo
fi
"$artgen" "$out"
write_manifest "$out/models"
write_manifest "$out/images"

if [[ $check -eq 0 ]]; then
  echo "make_art: $(grep -c . "$out/models/MANIFEST.sha256") models, $(grep -c . "$out/images/MANIFEST.sha256") images"
  exit 0
fi
status=0
for set in models images; do
  if ! diff -u "$repo/$set/MANIFEST.sha256" "$out/$set/MANIFEST.sha256"; then
    echo "make_art: artgen no longer makes the committed $set" >&2
    status=1
  fi
  if ! (cd "$repo/$set" && sha256sum --check --quiet --strict MANIFEST.sha256); then
    echo "make_art: the committed $set differ from their manifest" >&2
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "make_art: the committed models and images are what artgen makes"
exit $status
