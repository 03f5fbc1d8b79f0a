# Sourced by the scripts: each stage says in one line what it does, and its own output (apt's,
# the compiler's) goes to a log, whose path and last lines are shown when the stage fails.
# The caller sets stage_name (the script's name) and stage_log (or inherits GAMEDAYS_LOG).

stage_log=${GAMEDAYS_LOG:-${stage_log:?}}
export GAMEDAYS_LOG=$stage_log

stage() {
  local what=$1
  shift
  echo "$stage_name: $what"
  if ! "$@" >>"$stage_log" 2>&1; then
    {
      echo "$stage_name: $what failed; the last lines of its log, $stage_log:"
      tail -n 15 "$stage_log" | sed 's/^/  /'
    } >&2
    exit 1
  fi
}
