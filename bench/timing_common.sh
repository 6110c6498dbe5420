# Shell helpers of the timing scripts (sourced, not run).

# median_spread: reads wall times (one or more per line, blank-separated)
# from standard input and prints "median min max".  With an even count the
# median is the mean of the two middle times.
median_spread() {
  tr ' ' '\n' | grep . | sort -g | awk '{ w[NR] = $1 }
    END {
      m = (NR % 2) ? w[(NR + 1) / 2] : (w[NR / 2] + w[NR / 2 + 1]) / 2
      print m, w[1], w[NR]
    }'
}

# median: the first number of median_spread.
median() {
  median_spread | cut -d' ' -f1
}
