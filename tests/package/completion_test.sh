#!/usr/bin/env bash
# The bash completion of gamedays-team, as the shell calls it: the words so far in, the
# offered words out.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail
source "$1"
failures=0
all="ALE-BAL ALE-BOS ALE-CLE ALE-DET ALE-MIL ALE-NY ALE-TOR ALW-CAL ALW-CHI ALW-KC ALW-MIN \
ALW-OAK ALW-SEA ALW-TEX NLE-CHI NLE-MON NLE-NY NLE-PHI NLE-PIT NLE-STL NLW-ATL NLW-CIN \
NLW-HOU NLW-LA NLW-SD NLW-SF"

# Each case: the words typed so far, the last the one being completed ('' for a word not
# begun), then "|", then the words offered, in order.
while IFS='|' read -r typed expected; do
  read -r -a COMP_WORDS <<<"$typed"
  [ "${COMP_WORDS[-1]}" = "''" ] && COMP_WORDS[-1]=""
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  expected=$(echo ${expected/@all@/$all})
  COMPREPLY=()
  _gamedays_team
  if [ "${COMPREPLY[*]}" != "$expected" ]; then
    echo "FAIL: '$typed' offers '${COMPREPLY[*]}', not '$expected'"
    failures=$((failures + 1))
  fi
done <<'CASES'
gamedays-team ''      | @all@
gamedays-team ALE-B   | ALE-BAL ALE-BOS
gamedays-team ale-b   | ALE-BAL ALE-BOS
gamedays-team nlw-s   | NLW-SD NLW-SF
gamedays-team NLE-NY  | NLE-NY
gamedays-team alw-k   | ALW-KC
gamedays-team XYZ     |
gamedays-team -       | --help --version
gamedays-team --v     | --version
gamedays-team --bogus |
gamedays-team ALE-BAL '' |
gamedays-team ALE-BAL NL |
CASES
[ "$(complete -p gamedays-team)" = "complete -F _gamedays_team gamedays-team" ] || {
  echo "FAIL: not bound to gamedays-team: $(complete -p gamedays-team 2>&1)"
  failures=$((failures + 1))
}
[ "$failures" -eq 0 ] || exit 1
echo "every case offers what it should"
