#!/bin/bash
# Usage: one_definition_check.sh <object files of one test program>
#
# The test files of a folder are linked into one program. A class or inline
# function that two of them define at namespace scope (outside an anonymous
# namespace) under one name is one definition to the linker, which keeps
# either file's copy for both without a word. This lists every such name:
# a global symbol that two objects define, each from its own .cpp file (a
# definition from a shared header is the same in every object and fine).
# Best run on objects built without optimisation, where every inline
# function and member is emitted; in an optimised program it still sees every
# copy the linker could fold.
set -o pipefail
# ctest hands the objects over as one ;-separated list.
objects=()
for argument in "$@"; do
  IFS=';' read -ra listed <<< "$argument"
  for object in "${listed[@]}"; do
    # A precompiled header is listed with the objects but holds no code.
    [[ $object == *.o ]] && objects+=("$object")
  done
done
for object in "${objects[@]}"; do
  source=$(basename "$object" .o)
  # nm -l: "<address> <type> <mangled name>\t<file>:<line>"
  nm -g -l --defined-only "$object" | awk -F'\t' -v object="$object" -v source="$source" '
    {
      split($1, field, " ")
      if (field[2] !~ /^[BDGRSTVWu]$/ || field[3] ~ /_GLOBAL__N_/) next
      n = split($2, path, "/")
      sub(/:.*/, "", path[n])
      if (path[n] == source) print field[3] "\t" object
    }' | sort -u || exit 2
done | sort | awk -F'\t' '
  $1 == last { clashes++; print "defined in two test files: " $1 "\n  " last_object "\n  " $2 }
  { last = $1; last_object = $2 }
  END { exit clashes > 0 }' | c++filt
