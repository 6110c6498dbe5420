#!/usr/bin/env bash
# Runs the shell blocks of README.md that are marked runnable (a line
# "<!-- runnable -->" right before the block) as a reader would on a fresh
# clone: from the top of a tree that holds the shipped data/ and examples/
# and the build as build/, one block after the other in one shell (a block
# may use the files of the blocks before it), each starting at the top.  A
# block that ends with a non-zero status fails the test.
#
#   readme_commands_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE="$1"
BUILD="$2"
fail() { echo "readme_commands: $*" >&2; exit 1; }

TREE="$(mktemp -d /tmp/sdcodes-readme-XXXXXX)"
trap 'rm -rf "$TREE"' EXIT
cp -r "$SOURCE/data" "$SOURCE/examples" "$TREE/"
ln -s "$BUILD" "$TREE/build"

# The blocks, one file each.
awk -v dir="$TREE" '
  /^<!-- runnable -->$/ { marked = 1; next }
  marked && /^```sh$/ { n++; file = sprintf("%s/.block%02d.sh", dir, n); inside = 1; marked = 0; next }
  marked { marked = 0 }
  inside && /^```$/ { inside = 0; close(file); next }
  inside { print > file }
  END { if (inside) exit 1 }
' "$SOURCE/README.md" || fail "a runnable block is not closed"
blocks=("$TREE"/.block*.sh)
[[ -e "${blocks[0]}" ]] || fail "README.md has no runnable block"

{
  echo 'set -eo pipefail'
  for b in "${blocks[@]}"; do
    echo "cd \"$TREE\""
    echo "echo \"--- $(basename "$b")\""
    cat "$b"
  done
} > "$TREE/.all.sh"
cd "$TREE"
if ! env -u SDCODES_PROGRESS bash "$TREE/.all.sh" > "$TREE/.transcript" 2>&1; then
  cat "$TREE/.transcript" >&2
  fail "a runnable block failed (the transcript is above; the last '---' line names it)"
fi
# What the README says the blocks show.
grep -q '^verdict: complete' "$TREE/.transcript" || fail "no complete verdict in the transcript"
echo "readme_commands: ${#blocks[@]} blocks ran"
