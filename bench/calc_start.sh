#!/bin/sh
# Cold start of ordline-calc against /bin/true in the same run: rounds of 50
# calls of each, interleaved so that both see the same machine load; each
# batch is timed as a whole, so only the two programs' own start-up differs.
# Usage: bench/calc_start.sh [BUILD_DIR] [ROUNDS]
build=${1:-build}
rounds=${2:-10}
calc="$build/ordline-calc"
t_true=0
t_calc=0
r=0
while [ $r -lt "$rounds" ]; do
  a=$(date +%s%N)
  i=0; while [ $i -lt 50 ]; do /bin/true show omega >/dev/null; i=$((i + 1)); done
  b=$(date +%s%N)
  i=0; while [ $i -lt 50 ]; do "$calc" show omega >/dev/null; i=$((i + 1)); done
  c=$(date +%s%N)
  t_true=$((t_true + b - a))
  t_calc=$((t_calc + c - b))
  r=$((r + 1))
done
n=$((rounds * 50))
echo "/bin/true: $((t_true / n / 1000)) us per call; ordline-calc show omega: $((t_calc / n / 1000)) us per call"
awk -v c="$t_calc" -v t="$t_true" 'BEGIN { printf "ratio: %.2f (goal: at most 3)\n", c / t }'
echo "shared libraries of ordline-calc: $(ldd "$calc" | grep -c '=>')"
