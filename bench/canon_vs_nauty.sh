#!/bin/sh
# Time per canonical form of the engine and of nauty in each of its modes
# (dense nauty, sparse nauty, Traces, called as a library on the same
# coloured bipartite graphs), all in one program (nauty_modes_bench) pinned
# to one core, all by Google Benchmark: many calls of the canonisation
# alone, no parsing and no graph building inside the timed loop.  Every
# benchmark is repeated REPS times (default 9) and the repetitions of all
# of them run in random interleaved order, so that a change of the
# machine's speed during the run falls on the engine and on nauty alike;
# the figures are the medians of the repetitions.  Prints per structure the
# engine's time, each nauty mode's, the best of nauty's modes and the ratio
# engine / best nauty (below 1: the engine is faster).
#
#   canon_vs_nauty.sh <build dir> [core] [min time per repetition, s]
#
# LIST=M-file adds the row "list": the incidences that the programs'
# canonical search receives for the codes of a list they wrote (every
# EVERY-th code, default 1), as time per code, e.g. the length-32 list of
# KEEP=/tmp/l sh bench/d6_classify.sh build 16 with LIST=/tmp/l/d6_32/1M.txt
# EVERY=33 (100 codes).
set -e
build=${1:?usage: canon_vs_nauty.sh <build dir> [core] [min time]}
core=${2:-1}
min_time=${3:-0.1}
reps=${REPS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
set --
[ -n "$LIST" ] && set -- --list "$LIST" --every "${EVERY:-1}"
# The structures in the order of the program's list.
"$build/bench/nauty_modes_bench" "$@" --benchmark_list_tests=true | grep '^engine/' |
  sed 's|^engine/||' > "$work/order.txt"
# One repetition has no aggregates: its own rows are the figures.
rows='_median"'
[ "$reps" -gt 1 ] || rows='^"'
taskset -c "$core" "$build/bench/nauty_modes_bench" "$@" --benchmark_min_time="$min_time" \
  --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  grep "$rows" > "$work/medians.csv"
# csv: "mode/structure_median",iterations,real_time,cpu_time,time_unit,...
awk -F, '
  # A list is timed as a whole; its label says "N structures, ...".
  function per_form(line, time) {
    match(line, /[0-9]+ structures/)
    return time / substr(line, RSTART, RLENGTH - 11)
  }
  FNR == 1 { file++ }
  file == 1 { order[++count] = $0; next }
  {
    gsub(/"/, "", $1); sub(/_median$/, "", $1); split($1, part, "/")
    t[part[1], part[2]] = part[2] == "list" ? per_form($0, $4) : $4
  }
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
      printf "%-18s %10.1f %10s %10.1f %10.1f %10.1f %7.2f\n", s, t["engine", s],
             v[1] == "" ? "-" : sprintf("%.1f", v[1]), v[2], v[3], best,
             t["engine", s] / best
    }
    print "(microseconds per canonical form, medians; dense nauty is skipped above 1000 words)"
    if (t["engine", "list"] != "") print "(list: the codes of the list file, time per code)"
  }' "$work/order.txt" "$work/medians.csv"
