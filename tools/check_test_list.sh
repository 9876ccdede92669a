#!/usr/bin/env bash
# Compares two test listings by test name and prints the tests that disappeared from the first to the second.
#   tools/check_test_list.sh BEFORE AFTER
# Each of BEFORE and AFTER is a file holding the output of `ctest -N`, or a build folder (its `ctest -N` is
# taken). Exits 1 when a test disappeared, 0 otherwise; new tests are counted, not listed.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BEFORE AFTER  (ctest -N output files or build folders)" >&2
  exit 2
fi

# The test names of one listing, sorted and unique.
names() {
  if [ -d "$1" ]; then
    (cd "$1" && ctest -N)
  elif [ -f "$1" ]; then
    cat "$1"
  else
    echo "$0: $1 is neither a file nor a folder" >&2
    return 1
  fi | sed -n 's/^ *Test *#[0-9]*: \(.*[^ ]\) *$/\1/p' | LC_ALL=C sort -u
}

before="$(mktemp)"
after="$(mktemp)"
trap 'rm -f "$before" "$after"' EXIT
names "$1" > "$before"
names "$2" > "$after"

gone="$(LC_ALL=C comm -23 "$before" "$after")"
added="$(LC_ALL=C comm -13 "$before" "$after" | grep -c . || true)"
count() { grep -c . "$1" || true; }
if [ -n "$gone" ]; then
  echo "$gone"
  echo "$(echo "$gone" | grep -c .) of $(count "$before") tests disappeared ($(count "$after") now, $added new)" >&2
  exit 1
fi
echo "no test disappeared ($(count "$before") before, $(count "$after") now, $added new)" >&2
