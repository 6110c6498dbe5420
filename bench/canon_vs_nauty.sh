#!/bin/sh
# Time per canonical form of the engine (canon_bench) and of nauty in each of
# its modes (nauty_modes_bench: dense nauty, sparse nauty, Traces, called as
# a library on the same coloured bipartite graphs), both pinned to one core,
# both by Google Benchmark: many calls of the canonisation alone, no parsing
# and no graph building inside the timed loop.  Prints per structure the
# engine's time, each nauty mode's, the best of nauty's modes and the ratio
# engine / best nauty (below 1: the engine is faster).
#
#   canon_vs_nauty.sh <build dir> [core] [min time per benchmark, s]
set -e
build=${1:?usage: canon_vs_nauty.sh <build dir> [core] [min time]}
core=${2:-1}
min_time=${3:-0.5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {
  taskset -c "$core" "$build/bench/$1" --benchmark_min_time="$min_time" \
    --benchmark_format=csv 2>/dev/null | grep '^"' > "$work/$1.csv"
}
run canon_bench
run nauty_modes_bench
# csv: "name",iterations,real_time,cpu_time,time_unit,...
awk -F, '
  FNR == 1 { file++ }
  { gsub(/"/, "", $1) }
  file == 1 { engine[$1] = $4; order[++count] = $1; next }
  { split($1, part, "/"); t[part[1], part[2]] = $4 }
  END {
    printf "%-18s %10s %10s %10s %10s %10s %7s\n", "structure", "engine", "dense",
           "sparse", "traces", "best", "ratio"
    for (i = 1; i <= count; i++) {
      s = order[i]; best = ""
      for (m = 1; m <= 3; m++) {
        mode = m == 1 ? "dense" : m == 2 ? "sparse" : "traces"
        v[m] = ((mode, s) in t) ? t[mode, s] : ""
        if (v[m] != "" && (best == "" || v[m] + 0 < best + 0)) best = v[m]
      }
      printf "%-18s %10.1f %10s %10.1f %10.1f %10.1f %7.2f\n", s, engine[s],
             v[1] == "" ? "-" : sprintf("%.1f", v[1]), v[2], v[3], best,
             engine[s] / best
    }
    print "(microseconds per canonical form; dense nauty is skipped above 1000 words)"
  }' "$work/canon_bench.csv" "$work/nauty_modes_bench.csv"
