#!/usr/bin/env bash
# scripts/package where Debian's dpkg is missing: it names what is missing, installs nothing
# and fails.
# Usage: no_dpkg_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
# A PATH with the shell's basic tools and no dpkg of any kind, nor apt-get or cmake.
for tool in env bash dirname realpath; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
PATH=$work/bin "$source_dir/scripts/package" "$work/build" >"$work/out" 2>"$work/err"
status=$?
failures=0
[ "$status" -ne 0 ] || { echo "FAIL: it succeeded"; failures=1; }
grep -q 'dpkg-deb is missing' "$work/err" || { echo "FAIL: no word of dpkg-deb: $(cat "$work/err")"; failures=1; }
[ ! -s "$work/out" ] || { echo "FAIL: it went on: $(cat "$work/out")"; failures=1; }
[ ! -e "$work/build" ] || { echo "FAIL: it began a build"; failures=1; }
[ "$failures" -eq 0 ] || exit 1
echo "without dpkg-deb: \"$(head -n 1 "$work/err")\", exit status $status"
