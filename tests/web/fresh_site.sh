#!/usr/bin/env bash
# Runs a test of the page only on a site built from the sources as they stand: the web build
# touches SITE.built whenever it leaves the site up to date, and a source newer than that
# means the site may hold code that is no longer there. A missing or stale site skips the
# test (exit 77) and says why; with GAMEDAYS_WEB_REQUIRED=1 (scripts/test sets it once it has
# built the site) it fails instead.
# Usage: fresh_site.sh SITE_DIR SOURCE_DIR SOURCE... -- COMMAND [ARGUMENT...]
set -uo pipefail
site=$1
source_dir=$2
shift 2
sources=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  sources+=("$source_dir/$1")
  shift
done
shift

not_run() {
  if [ "${GAMEDAYS_WEB_REQUIRED:-0}" = 1 ]; then
    echo "FAIL: $*"
    exit 1
  fi
  echo "SKIPPED: $*"
  exit 77
}

stamp=$site.built
if [ ! -e "$site/index.html" ] || [ ! -e "$stamp" ]; then
  not_run "no site built at $site (run scripts/web)"
fi
newer=$(find "${sources[@]}" -type f -newer "$stamp" -print -quit)
[ -z "$newer" ] || not_run "the site at $site is older than ${newer#"$source_dir"/} (run scripts/web)"
exec "$@"
