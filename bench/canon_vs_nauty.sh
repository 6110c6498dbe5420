#!/bin/sh
# Time per canonical form of nauty (dreadnaut) on the structures of
# canon_bench, as coloured bipartite graphs (coordinates | words), next to
# CanonicalSearch.  Usage: canon_vs_nauty.sh <build dir> [repeat] [max rows]
# dreadnaut canonises each graph `repeat` times in one process; the time per
# form is (t(repeat) - t(1)) / (repeat - 1), so start-up and parsing cancel.
# Graphs that take nauty over 0.2 s are timed once, less the time of the
# same file without the canonisation.  nauty (default options, no vertex
# invariant) needs minutes for the largest structure; structures with more
# words than [max rows] (default 5000) are skipped for nauty.
set -e
build=${1:?usage: canon_vs_nauty.sh <build dir> [repeat]}
repeat=${2:-200}
max_rows=${3:-5000}
bench="$build/bench/canon_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/zero" "$work/one" "$work/many"
"$bench" --dreadnaut "$work/zero" 0
"$bench" --dreadnaut "$work/one" 1
"$bench" --dreadnaut "$work/many" "$repeat"
now() { date +%s.%N; }
printf '%-18s %6s %14s\n' structure rows "nauty us/form"
while read -r name n m; do
  if [ "$m" -gt "$max_rows" ]; then
    printf '%-18s %6d %14s\n' "$name" "$m" skipped
    continue
  fi
  t0=$(now); dreadnaut < "$work/zero/$name.dre" > /dev/null; t1=$(now)
  dreadnaut < "$work/one/$name.dre" > /dev/null; t2=$(now)
  single=$(echo "$t0 $t1 $t2" | awk '{ print ($3 - $2) - ($2 - $1) }')
  if awk "BEGIN { exit !($single > 0.2) }"; then
    echo "$name $m $single" | awk '{ printf "%-18s %6d %14.1f (1 run)\n", $1, $2, $3 * 1e6 }'
    continue
  fi
  t3=$(now); dreadnaut < "$work/many/$name.dre" > /dev/null; t4=$(now)
  echo "$name $m $t1 $t2 $t3 $t4 $repeat" |
    awk '{ one = $4 - $3; many = $6 - $5; per = (many - one) / ($7 - 1);
           if (per < 0) per = 0; printf "%-18s %6d %14.1f\n", $1, $2, per * 1e6 }'
done < "$work/one/list.txt"
echo
"$bench" --benchmark_min_time=0.2 2>/dev/null | grep -v '^\*\*\*'
