#!/usr/bin/env bash
# Times whole analyser runs at the default settings on a 10- and a 60-minute
# recording: the real-time factor (target 500x or more on one core) and the
# peak memory of each (equal within 5 %, since a recording is streamed).
# usage: bench/run-quarn.sh [QUARN_BINARY [WORK_DIR]]
#   QUARN_BINARY defaults to build/bin/quarn, WORK_DIR to build/bench-run;
#   the recordings are made once with sox and kept in WORK_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin/quarn}")
work=${2:-build/bench-run}

if [ ! -x /usr/bin/time ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq time
fi

mkdir -p "$work"
cd "$work"
ln -sf "$bin" quarn
for mins in 10 60; do
  [ -s "rec$mins.wav" ] ||
    sox -n -r 44100 -b 16 -c 2 "rec$mins.wav" synth $((mins * 60)) sine 200 sine 210
done

# The first run plans by measurement and leaves the wisdom file for the timed runs.
./quarn none.wav </dev/null >/dev/null 2>&1 || true
test -s quarn.wis

declare -A rss
for mins in 10 60; do
  rm -f "rec$mins.qrn"
  /usr/bin/time -v -o "time$mins.txt" ./quarn "rec$mins.wav" </dev/null >"out$mins.txt" 2>/dev/null
  # The summary line is the last carriage-return-separated piece of the output.
  summary=$(tr '\r' '\n' <"out$mins.txt" | grep '^Processed ' | tail -n 1)
  factor=$(sed -E 's/.*\((>?[0-9.]+)x\)$/\1/' <<<"$summary")
  wall=$(sed -nE 's/.*Elapsed \(wall clock\) time.*: (.*)$/\1/p' "time$mins.txt")
  secs=$(awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }' <<<"$wall")
  rss[$mins]=$(sed -nE 's/.*Maximum resident set size \(kbytes\): ([0-9]+)/\1/p' "time$mins.txt")
  echo "$mins-minute recording: $summary"
  printf '  real-time factor %sx (summary line), %.1fx over the whole run of %.2f s\n' \
    "$factor" "$(awk -v c=$((mins * 60)) -v s="$secs" 'BEGIN { print c / s }')" "$secs"
  echo "  peak RSS ${rss[$mins]} kB"
done
awk -v a="${rss[10]}" -v b="${rss[60]}" 'BEGIN {
  d = (b - a) / a * 100
  printf "peak RSS 60 vs 10 minutes: %+.1f %% (%s)\n", d,
    (d < 5 && d > -5) ? "within 5 %" : "NOT within 5 %"
}'
