#!/bin/bash
# The demonstration series of scripts/run (scripts/demo-folder.sh) under a file-size limit smaller
# than one frame: the start says that the limit cut it short and goes on, leaving neither a
# series nor its partial folder (nor the leftovers of an earlier start cut short); a later start
# without the limit makes the series whole, its ground truth beside it.
#   $1: scripts/demo-folder.sh  $2: seriesmaker
set -u
. "$1"
. "$(dirname "$0")/RunScriptChecks.sh"
maker=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-demo-series-XXXXXX")
trap 'rm -rf "$work"' EXIT
no_partial() {
  ! compgen -G "$work/run/series.partial.*" >/dev/null
}

mkdir -p "$work/run/series.partial.1/truth"
(
  set -e
  ulimit -f 64 # KiB; a frame of 640x480 takes some 900
  demo_series "$work/run" "$maker"
  echo "went on after the series"
) >"$work/out" 2>"$work/err"
check "the start goes on without the series: $(cat "$work/err")" grep -q "went on" "$work/out"
check "the message names the limit: $(cat "$work/err")" \
  grep -q "could not be made in $work/run/series (.*(ulimit -f 64))" "$work/err"
check "no partial series is left: $(ls "$work/run")" no_partial
check "no series is left" test ! -e "$work/run/series"

demo_series "$work/run" "$maker" 2>"$work/err"
check "without the limit the series is made: $(cat "$work/err")" \
  test "$(ls "$work/run/series"/frame_*.bmp | wc -l)" -eq 7 -a -d "$work/run/truth" -a ! -e "$work/run/series/truth"
check "and no partial series is left" no_partial

checks_done
