#!/bin/sh
# A few seconds of every libFuzzer target over its committed seed corpus.
# Usage: tools/fuzz-smoke.sh BUILD_DIR [SECONDS]
dir=$1
secs=${2:-5}
status=0
for f in "$dir"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  case "$name" in fuzz_all) continue ;; esac
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  if "$f" -max_total_time="$secs" -print_final_stats=1 "$work" >"$work.log" 2>&1; then
    echo "fuzz $name: ok ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$work.log" | awk '{print $2}') runs)"
  else
    echo "fuzz $name: FAILED"; tail -40 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
