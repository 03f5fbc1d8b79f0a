#!/usr/bin/env bash
# scripts/package end to end: one .deb with the programs, the 26 links, the compressed manual
# pages and the documents; Depends computed, ALSA's library only recommended; and the programs, taken out
# of the package, run. Skipped (exit 77) where there is no dpkg-deb to build a package with.
# Usage: package_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$2
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed, so no Debian package can be built here"
  exit 77
fi
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

teams="ALE-BAL ALE-BOS ALE-CLE ALE-DET ALE-MIL ALE-NY ALE-TOR
       ALW-CAL ALW-CHI ALW-KC ALW-MIN ALW-OAK ALW-SEA ALW-TEX
       NLE-CHI NLE-MON NLE-NY NLE-PHI NLE-PIT NLE-STL
       NLW-ATL NLW-CIN NLW-HOU NLW-LA NLW-SD NLW-SF"

rm -rf "$work"
mkdir -p "$work"
if ! "$source_dir/scripts/package" "$work/build" >"$work/package.out" 2>&1; then
  cat "$work/package.out"
  echo "FAIL: scripts/package ended with an error"
  exit 1
fi
debs=("$work"/build/gamedays_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
  echo "FAIL: not one package: ${debs[*]}"
  exit 1
}
deb=${debs[0]}
grep -q "^package: $deb$" "$work/package.out" || fail "scripts/package did not name $deb"

# The file list: each entry as type, path and link target, as dpkg-deb lists it.
dpkg-deb -c "$deb" | awk '{ type = substr($1, 1, 1); path = $6; sub(/^\.\//, "", path)
                           print type, path, ($7 == "->" ? $8 : "") }' >"$work/contents"
expected=("- usr/bin/gamedays" "- usr/bin/gamedays-team"
          "- usr/share/man/man1/gamedays.1.gz" "- usr/share/man/man1/gamedays-team.1.gz"
          "- usr/share/doc/gamedays/copyright" "- usr/share/doc/gamedays/NOTICE"
          "- usr/share/doc/gamedays/README.md.gz" "- usr/share/doc/gamedays/changelog.gz"
          "- usr/share/bash-completion/completions/gamedays-team")
for team in $teams; do
  expected+=("l usr/bin/$team gamedays-team" "l usr/share/man/man1/$team.1.gz gamedays-team.1.gz")
done
for entry in "${expected[@]}"; do
  grep -qxF -e "$entry" <(sed 's/ $//' "$work/contents") || fail "the package lacks: $entry"
done
files=$(grep -c -v '^d' "$work/contents")
[ "$files" -eq ${#expected[@]} ] || fail "the package holds $files files and links, not ${#expected[@]}"
grep -q '^d.*usr/local' "$work/contents" && fail "the package installs into /usr/local"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' ||
  fail "files not owned by root"

# The fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Depends)" =~ (^|, )libc6( |,|$) ]] || fail "Depends lacks libc6: $(field Depends)"
[[ "$(field Depends)" =~ libstdc\+\+6 ]] || fail "Depends lacks libstdc++6: $(field Depends)"
[[ "$(field Depends)" == *asound* ]] && fail "ALSA's library is a Depends: $(field Depends)"
[[ "$(field Recommends)" == libasound2 ]] || fail "ALSA's library is not recommended: $(field Recommends)"
[ "$(field Package)" = gamedays ] || fail "Package: $(field Package)"
version=$(sed -n 's/^project(gamedays VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
size=$(field Installed-Size)
[ "$size" -gt 100 ] && [ "$size" -lt 2000 ] || fail "Installed-Size: $size KiB"

# The pages are the source's, compressed without a time stamp.
dpkg-deb -x "$deb" "$work/root"
for page in gamedays.1 gamedays-team.1; do
  cmp -s <(gzip -dc "$work/root/usr/share/man/man1/$page.gz") "$source_dir/man/$page" ||
    fail "$page.gz is not man/$page"
  # Bytes 4 to 7 of a gzip header are its time stamp.
  [ "$(od -An -tx1 -j4 -N4 "$work/root/usr/share/man/man1/$page.gz" | tr -d ' ')" = 00000000 ] ||
    fail "$page.gz carries a time stamp"
done
cmp -s <(gzip -dc "$work/root/usr/share/doc/gamedays/README.md.gz") "$source_dir/README.md" ||
  fail "README.md.gz is not the README"
grep -q 'copyrighted by Retrosheet' "$work/root/usr/share/doc/gamedays/NOTICE" ||
  fail "the NOTICE lacks Retrosheet's notice"

# The programs, run from where the package put them.
bin=$work/root/usr/bin
run_case() {  # NAME EXPECTED_STATUS EXPECTED_FIRST_LINE COMMAND...
  local name=$1 status=$2 first=$3
  shift 3
  local out actual
  out=$("$@" </dev/null 2>&1)
  actual=$?
  [ "$actual" -eq "$status" ] || fail "$name: exit status $actual, not $status"
  [ "$(head -n 1 <<<"$out" | tr -d '\r')" = "$first" ] ||
    fail "$name: first line \"$(head -n 1 <<<"$out")\", not \"$first\""
}
run_case "gamedays --version" 0 "gamedays (GAMEDAYS) $version" "$bin/gamedays" --version
run_case "gamedays-team --version" 0 "gamedays-team (GAMEDAYS) $version" "$bin/gamedays-team" --version
run_case "gamedays --bogus" 2 'gamedays: unknown option "--bogus"' "$bin/gamedays" --bogus
run_case "ALE-BAL" 0 "Baltimore Orioles" "$bin/ALE-BAL"
run_case "NLW-SF" 0 "San Francisco Giants" "$bin/NLW-SF"
run_case "gamedays-team nle-ny" 0 "New York Mets" "$bin/gamedays-team" nle-ny
run_case "the menu, input at its end" 0 \
  "         The following Major League Baseball Schedule is brought to you" "$bin/gamedays"

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed; scripts/package said:"
  cat "$work/package.out"
  exit 1
fi
echo "the package $deb holds what it should, and its programs run"
