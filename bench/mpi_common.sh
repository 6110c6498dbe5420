# Shell helpers of the MPI benchmark scripts (sourced, not run).

MPIRUN=${MPIRUN:-mpirun}
# Open MPI needs these to start as root and with more ranks than cores; the
# ranks sleep while they wait, so none is bound to a core of its own.  CPUS
# (a taskset list) pins the whole run to those cores.
MPI_OPTIONS=""
if "$MPIRUN" --version 2>&1 | grep -q "Open MPI"; then
  MPI_OPTIONS="--oversubscribe --bind-to none"
  [ "$(id -u)" = 0 ] && MPI_OPTIONS="$MPI_OPTIONS --allow-run-as-root"
fi

# write_config DIR INPUT TARGET INTERVAL_SIZE INTERVAL PRINT
write_config() {
  printf '%s/\n%s\n%d\n%d\n%d\n%d\n' "$1" "$2" "$3" "$4" "$5" "$6" > "$1/menuMPI6"
}

# run_mpi DIR RANKS PROGRAM: one run with the configuration in DIR.
run_mpi() {
  if [ -n "${CPUS:-}" ]; then
    (cd "$1" && taskset -c "$CPUS" "$MPIRUN" $MPI_OPTIONS -np "$2" "$3" < /dev/null > mpirun.out 2>&1)
  else
    (cd "$1" && "$MPIRUN" $MPI_OPTIONS -np "$2" "$3" < /dev/null > mpirun.out 2>&1)
  fi || { echo "mpirun failed in $1:" >&2; tail -20 "$1/mpirun.out" >&2; exit 1; }
}

# mass_closes MAS_FILE: the five sums at the head of a Mas file equal the
# five right-hand sides after them.
mass_closes() {
  awk '{ for (i = 1; i <= NF; ++i) t[++n] = $i }
       END {
         for (i = 6; i < n; ++i) if (t[i] == "=" || t[i] == "binom:" || t[i] == "binomial:") r[++m] = t[i + 1]
         if (n < 5 || m != 5) exit 1
         for (i = 1; i <= 5; ++i) if (t[i] != r[i]) exit 1
       }' "$1"
}

# check_run DIR EXPECTED_CODES: the master's total and the mass formula.
check_run() {
  CODES=$(sed -n 4p "$1/cpu0_i1R.txt" | tr -d ' ')
  [ "$CODES" = "$2" ] || { echo "found $CODES codes, not $2" >&2; exit 1; }
  mass_closes "$1/cpu0_i1Mas.txt" || { echo "the mass formula does not close ($1/cpu0_i1Mas.txt)" >&2; exit 1; }
}

now() { date +%s.%N; }
