#!/bin/sh
# 'sdcodes check' on the 3,295 self-dual codes of length 32 and on three
# damaged copies of the list.
#
#   bench/check_length32.sh [BUILD_DIR]
#
# Classifies length 32 with the distance-6 console program (seconds), then
# checks: the list itself (verdict complete, exit 0); the list with record
# 1000 deleted (partial, 20); with record 2000 appended again under a random
# coordinate permutation (invalid, 21, the pair named); with one entry of a
# row of record 3000 flipped (invalid, 21, the record named).  Prints the
# wall time of each check and the lines that matter; exits non-zero when a
# verdict is not the expected one.
set -eu

BUILD_DIR=$(cd "${1:-build}" && pwd)
SDCODES=$BUILD_DIR/sdcodes
D6=$BUILD_DIR/sdcodes-interactive-d6
for p in "$SDCODES" "$D6"; do
  [ -x "$p" ] || { echo "no $p (build the project first)" >&2; exit 1; }
done
WORK=$(mktemp -d /tmp/sdcodes-check32-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
printf '? 2 4\n1010\n0101\n' > 4_2
printf '3\n16\n1\n\n\n' | "$D6" > /dev/null

# Record r of the list spans lines 18(r-1)+1 .. 18r (header, 16 rows, weights).
awk 'NR <= 17982 || NR > 18000' 1M.txt > deleted.txt
{
  grep -v '^END' 1M.txt
  awk -v seed=36 'NR > 35982 && NR <= 36000 {
      if (NR == 35983) { $5 = 3296; print; srand(seed);
        for (i = 1; i <= 32; i++) p[i] = i;
        for (i = 32; i > 1; i--) { j = int(rand() * i) + 1; t = p[i]; p[i] = p[j]; p[j] = t } ; next }
      if (NR == 36000) { print; next }
      out = ""; for (i = 1; i <= 32; i++) q[p[i]] = substr($0, i, 1)
      for (i = 1; i <= 32; i++) out = out q[i]; print out }' 1M.txt
  echo "END "
} > duplicated.txt
awk 'NR == 53990 { $0 = (substr($0, 1, 1) == "1" ? "0" : "1") substr($0, 2) } { print }' 1M.txt \
  > flipped.txt

FAILED=0
# check FILE EXPECTED_STATUS PATTERN
check() {
  START=$(date +%s.%N)
  STATUS=0
  "$SDCODES" check "$1" > "$1.out" || STATUS=$?
  END=$(date +%s.%N)
  awk -v f="$1" -v s="$START" -v e="$END" -v st="$STATUS" \
    'BEGIN { printf "%s: exit %d, wall %.1f s\n", f, st, e - s }'
  grep -E "$3" "$1.out" | sed 's/^/  /'
  [ "$STATUS" = "$2" ] || { echo "  expected exit $2"; FAILED=1; }
}
check 1M.txt 0 '^(sdcodes check|N\(|mass:|equivalent pairs|differing|verdict)'
check deleted.txt 20 '^(mass:|verdict)'
check duplicated.txt 21 '^(equivalent|verdict)'
check flipped.txt 21 '^(invalid|differs|verdict)'
exit $FAILED
