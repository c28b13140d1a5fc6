#!/bin/sh
# Makes the FFTW wisdom for the default analysis lengths once, for the tests to copy.
# usage: make-wisdom.sh QUARN_BINARY OUTPUT_DIR
set -e
mkdir -p "$2"
rm -f "$2/quarn" "$2/quarn.wis"
ln -s "$1" "$2/quarn"
for opts in "" "-f 0-1500/1"; do
  "$2/quarn" $opts "$2/none.wav" </dev/null >/dev/null 2>&1 || true
done
test -s "$2/quarn.wis"
