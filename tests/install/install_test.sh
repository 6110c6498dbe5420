#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, checks the installed tree,
# runs a short classification with the installed program, and checks that
# the Debian package holds the same tree under /usr (and unpacks into a
# working program).  Installing the package for real (dpkg -i) would touch
# the machine; its contents and control data are checked instead.
#
#   install_test.sh BUILD_DIR CMAKE [CPACK] [DPKG_DEB]
set -euo pipefail
BUILD="$1"
CMAKE="$2"
CPACK="${3:-}"
DPKG_DEB="${4:-}"

WORK="$(mktemp -d /tmp/sdcodes-install-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PROGRAMS=(sdcodes-interactive-d4 sdcodes-interactive-d6)
for p in sdcodes sdcodes-mpi-d4 sdcodes-mpi-d6; do
  if [[ -n "$(find "$BUILD" -maxdepth 2 -type f -name "$p" -perm -u+x)" ]]; then
    PROGRAMS+=("$p")
  fi
done

# The installed tree under PREFIX (usr-relative paths).
check_tree() {
  local root="$1"
  for p in "${PROGRAMS[@]}"; do
    [[ -x "$root/bin/$p" ]] || fail "$root/bin/$p not installed"
    [[ -f "$root/share/man/man1/$p.1.gz" ]] || fail "man page of $p not installed"
    gzip -dc "$root/share/man/man1/$p.1.gz" | grep -q '^\.SH SYNOPSIS' ||
      fail "man page of $p has no synopsis"
    gzip -dc "$root/share/man/man1/$p.1.gz" | grep -q '^\.SH EXIT STATUS' ||
      fail "man page of $p has no exit status"
  done
  [[ -f "$root/share/doc/sdcodes/README.md" ]] || fail "README not installed"
  cmp -s "$root/share/doc/sdcodes/README.md" "$SOURCE/README.md" || fail "README differs"
  for f in menuMPI4 menuMPI6; do
    cmp -s "$root/share/sdcodes/$f" "$SOURCE/examples/$f" || fail "$f not installed"
    [[ -f "$root/share/doc/sdcodes/examples/$f" ]] || fail "examples/$f not in the doc folder"
  done
  cmp -s "$root/share/sdcodes/4_2" "$SOURCE/data/4_2" || fail "sample input not installed"
}

# A classification with the installed console program, started from outside
# the build tree: the [4,2] code up to length 16 gives the 7 self-dual codes
# of length 16, and the mass formula closes.
check_run() {
  local bin="$1" data="$2" dir
  dir="$(mktemp -d "$WORK/run-XXXXXX")"
  cp "$data/4_2" "$dir/"
  (cd "$dir" && printf '3\n8\n1\n\n\n' | "$bin/sdcodes-interactive-d6" >console.txt) ||
    fail "the installed program failed"
  [[ "$(grep -c '^?' "$dir/1M.txt")" == 7 ]] || fail "not 7 codes of length 16"
  local sum mass
  sum="$(sed -n 's/^aut sum://p' "$dir/console.txt")"
  mass="$(sed -n 's/^mass without binomial://p' "$dir/console.txt")"
  [[ -n "$sum" && "$sum" == "$mass" ]] || fail "aut sum '$sum' != mass '$mass'"
}

SOURCE="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$BUILD/CMakeCache.txt")"
[[ -d "$SOURCE" ]] || fail "no source directory in $BUILD/CMakeCache.txt"

PREFIX="$WORK/prefix"
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" ||
  { cat "$WORK/install.log"; fail "cmake --install failed"; }
check_tree "$PREFIX"
check_run "$PREFIX/bin" "$PREFIX/share/sdcodes"
# sdcodes run from the installed tree starts the installed console program.
if [[ -x "$PREFIX/bin/sdcodes" ]]; then
  (cd "$WORK" && "$PREFIX/bin/sdcodes" run --distance 6 --input "$PREFIX/share/sdcodes/4_2" \
    --target 8 installed-run >run.out 2>run.err) || { cat "$WORK/run.err"; fail "sdcodes run failed"; }
  grep -q '^verdict: complete$' "$WORK/run.out" || fail "sdcodes run: no complete verdict"
  grep -q "^$PREFIX/bin/sdcodes-interactive-d6 " "$WORK/installed-run/intervals/1/command.txt" ||
    fail "sdcodes run did not start the installed program"
fi
if command -v man >/dev/null 2>&1; then
  for p in "${PROGRAMS[@]}"; do
    MANWIDTH=80 man -l "$PREFIX/share/man/man1/$p.1.gz" 2>"$WORK/man.err" | grep -q "^NAME" ||
      fail "man cannot show the page of $p"
    [[ ! -s "$WORK/man.err" ]] || { cat "$WORK/man.err"; fail "man warns on the page of $p"; }
  done
fi

if [[ -z "$CPACK" || -z "$DPKG_DEB" ]]; then
  echo "cpack or dpkg-deb not found: the Debian package is not checked"
  exit 0
fi
(cd "$WORK" && "$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/deb" \
  >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; fail "cpack failed"; }
DEB="$(find "$WORK/deb" -maxdepth 1 -name 'sdcodes_*.deb')"
[[ -f "$DEB" ]] || fail "no package built"
"$DPKG_DEB" -I "$DEB" >"$WORK/control.txt"
grep -q '^ Package: sdcodes$' "$WORK/control.txt" || fail "package name"
grep -q '^ Depends: .*libc6' "$WORK/control.txt" || fail "package dependencies"
"$DPKG_DEB" -c "$DEB" >"$WORK/contents.txt"
# Nothing outside /usr: removing the package leaves no file behind.
if awk '{print $6}' "$WORK/contents.txt" | grep -v '^\./usr/' | grep -v '^\./$'; then
  fail "the package installs outside /usr"
fi
"$DPKG_DEB" -x "$DEB" "$WORK/unpacked"
check_tree "$WORK/unpacked/usr"
check_run "$WORK/unpacked/usr/bin" "$WORK/unpacked/usr/share/sdcodes"
echo "install tree and package checked"
