#!/bin/sh
# Checks that two builds of the DXF reader and writer give the same bytes:
# every DXF the project's fixture scripts write, the fuzz seeds, corpus
# and findings, and the benchmark's drawings (ASCII and binary) are read and
# written by each build's dxfroundtrip, and the copies are compared byte
# for byte. A file neither build reads is fine; one only one reads is not.
#
# usage: bench/dxf/same_output.sh BEFORE_DXFROUNDTRIP AFTER_DXFROUNDTRIP [DRAWING...]
# (run from the source folder; DRAWINGs are more files to compare, such as
# the ones dxf_bench leaves in its folder)
set -u
before=$1
after=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for script in platform/dxf/tests/make_fixtures.py editor/tests/make_fixtures.py \
  plugin/core/module/make_fixtures.py samples/make_samples.py; do
  dir="$work/fixtures/$(echo "$script" | tr / _)"
  mkdir -p "$dir"
  /usr/bin/python3 "$script" "$dir" >/dev/null || { echo "cannot run $script"; exit 2; }
done
count=0
differ=0
check() {
  count=$((count + 1))
  "$before" "$1" "$work/before.dxf" >/dev/null 2>&1
  b=$?
  "$after" "$1" "$work/after.dxf" >/dev/null 2>&1
  a=$?
  if [ $a -ne $b ]; then
    echo "DIFFERENT: $1 (exit $b before, $a after)"
    differ=$((differ + 1))
  elif [ $a -eq 0 ] && ! cmp -s "$work/before.dxf" "$work/after.dxf"; then
    echo "DIFFERENT: $1 ($(cmp "$work/before.dxf" "$work/after.dxf" | head -1))"
    differ=$((differ + 1))
  fi
  rm -f "$work/before.dxf" "$work/after.dxf"
}
for f in "$work"/fixtures/*/*.dxf platform/dxf/fuzz/seeds/*.dxf platform/dxf/fuzz/corpus/* platform/dxf/fuzz/regressions/*.dxf "$@"; do
  [ -f "$f" ] && check "$f"
done
echo "$count drawings, $differ with different output"
[ $differ -eq 0 ]
