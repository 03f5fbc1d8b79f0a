#!/usr/bin/env bash
# cmake --install and the uninstall target: the manifest names every file and link the install
# wrote, and uninstall removes exactly those, naming the ones already gone and going on.
# Usage: install_test.sh BUILD_DIR WORK_DIR
set -uo pipefail
build=$1
work=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
# A file of someone else's in a directory the install writes to: uninstall must leave it.
mkdir -p "$prefix/bin"
echo mine >"$prefix/bin/not-ours"

cmake --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 || {
  cat "$work/install.out"
  echo "FAIL: cmake --install"
  exit 1
}
manifest=$build/install_manifest.txt
written=$(cd "$prefix" && find . ! -type d ! -name not-ours | sed "s|^\.|$prefix|" | sort)
[ "$(sort "$manifest")" = "$written" ] ||
  fail "the manifest and the installed files differ:
$(diff <(sort "$manifest") <(echo "$written"))"
for team in ALE-BAL ALE-NY ALW-KC NLE-STL NLW-SF; do
  for path in "$prefix/bin/$team" "$prefix/share/man/man1/$team.1.gz"; do
    grep -qxF -e "$path" "$manifest" || fail "the manifest does not name $path"
    [ -L "$path" ] || fail "$path is not a link"
  done
done
links=$(grep -c "^$prefix/bin/[AN]L[EW]-" "$manifest")
[ "$links" -eq 26 ] || fail "the manifest names $links team links, not 26"
"$prefix/bin/NLW-SF" | head -n 1 | grep -qx "San Francisco Giants" ||
  fail "the installed NLW-SF does not show the Giants"

# Two already gone, one of them a link, the other a program.
rm "$prefix/bin/ALE-TOR" "$prefix/bin/gamedays"
cmake --build "$build" --target uninstall >"$work/uninstall.out" 2>&1 ||
  fail "uninstall failed with files already removed: $(cat "$work/uninstall.out")"
for path in "$prefix/bin/ALE-TOR" "$prefix/bin/gamedays"; do
  grep -qF -e "Already removed: $path" "$work/uninstall.out" || fail "uninstall did not name $path"
done
grep -qF "2 of the $(grep -c . "$manifest") installed files were removed already" \
  "$work/uninstall.out" || fail "uninstall did not count what was gone: $(tail -n 3 "$work/uninstall.out")"
left=$(cd "$prefix" && find . ! -type d)
[ "$left" = "./bin/not-ours" ] || fail "uninstall left or took the wrong files: $left"

# Once more: nothing is left to remove, which is no failure.
cmake --build "$build" --target uninstall >"$work/again.out" 2>&1 || fail "a second uninstall failed"
[ "$failures" -eq 0 ] || exit 1
echo "the manifest names what was installed, and uninstall removes exactly that"
