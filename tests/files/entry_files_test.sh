#!/usr/bin/env bash
# The menu fed a file of entries: the intro's key, the Twins (11), then 27. Lines ended by a
# line feed (a file written here), by CR LF (a DOS file) or by a carriage return alone (what
# always worked) give the same bytes: the Twins' season, exit 0.
# Usage: entry_files_test.sh BUILD_DIR WORK_DIR
set -uo pipefail
build=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Out of any terminal, so that the run sees only its pipe and its file.
setsid -w "$build/ALW-MIN" >twins.txt </dev/null || fail "ALW-MIN exits $?"
grep -q '^Minnesota Twins$' twins.txt || fail "ALW-MIN wrote no Twins season"

run() { # NAME INPUT (printf's format)
  # shellcheck disable=SC2059
  printf "$2" | setsid -w "$build/gamedays" >"$1.txt" 2>"$1.err"
  local status=$?
  [ "$status" = 0 ] || fail "$1: exit $status, $(head -c 300 "$1.err")"
}
run lf '\n11\n27\n'
run crlf '\r\n11\r\n27\r\n'
run cr '\r11\r27\r'
# The key wait takes any byte as the intro's key, a line feed too.
run lf_with_key 'x11\n27\n'

for name in lf crlf cr lf_with_key; do
  python3 - "$name.txt" twins.txt <<'PY' || fail "$name: the Twins' season is not in the output"
import sys
out, twins = (open(p, "rb").read() for p in sys.argv[1:])
sys.exit(0 if out.count(twins) == 1 and out.rstrip().endswith(b"press [ENTER]  27") else 1)
PY
done
cmp -s lf.txt cr.txt || fail "line feeds give other bytes than carriage returns"
cmp -s crlf.txt cr.txt || fail "CR LF gives other bytes than carriage returns"

[ "$failures" = 0 ] && echo "the three line ends give the Twins' season"
exit $((failures > 0))
