#!/bin/bash
# The focus-drive emulator of scripts/run's folder (scripts/demo-folder.sh), with starts made as
# scripts/run makes them up to its program, for whose end the start then waits (a sleep in its
# place): a second start in a folder leaves the first one's stage where it stood and serving; two starts at once share one emulator, which serves until both have ended; a folder
# whose link is left from a killed start, or points at the terminal of another emulator, is served
# anew, and that other emulator's end takes nothing from it; an emulator left serving by a start
# killed as a whole ends with the start that found it so, also one through a link to the folder.
#   $1: scripts/demo-folder.sh  $2: vt-emu-mmc2
set -u
. "$1"
. "$(dirname "$0")/RunScriptChecks.sh"
emulator=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-demo-emulator-XXXXXX")
programs=()
finish() {
  kill "${programs[@]}" 2>/dev/null
  wait
  # The keepers end their emulators once the starts have gone.
  for f in "$work"/*/; do
    exec {lock}>>"$f/emulator.lock"
    flock -w 10 "$lock"
    exec {lock}>&-
  done
  # None is left running where one failed to end.
  pkill -f -- "--link $work/"
  rm -rf "$work"
}
trap finish EXIT
# Within the seconds, until the condition holds.
within() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.02
  done
}

# A start whose program runs until it is ended: the folder prepared, the emulator held, then the
# program (its process id in $program); launch does not wait for it to be ready, start does.
launch() { # folder
  ready=$work/ready.$RANDOM$RANDOM
  (
    demo_folder_lock "$1" && demo_emulator "$1" "$emulator" && demo_folder_unlock && : >"$ready" &&
      exec sleep 300
  ) &
  program=$!
  programs+=("$program")
}
start() { # folder
  launch "$1"
  within 20 test -e "$ready"
}
# A start whose program hands over to the running one and ends.
start_and_end() { # folder
  (demo_folder_lock "$1" && demo_emulator "$1" "$emulator" && demo_folder_unlock)
}
# A step of the focus axis by the pulses, as the program makes it: the port opened, the move
# sent, the port closed.
step() { # folder pulses
  local port
  exec {port}<>"$1/COM1" || return 1
  printf 'M:YP%s\r\nG:\r\n' "$2" >&"$port"
  exec {port}>&-
}
position_is() { # folder micrometres
  [ "$(cat "$1/stage-position.txt" 2>/dev/null)" = "$2" ]
}
emulators_of() { # folder: how many emulators serve its link
  pgrep -cf -- "--link $1/COM1"
}
unheld() { # folder: no emulator holds it
  local lock free
  exec {lock}>>"$1/emulator.lock"
  flock -n "$lock"
  free=$?
  exec {lock}>&-
  [ "$free" = 0 ]
}
served_by_none() { # folder: no emulator holds it, and its link has gone
  unheld "$1" && [ ! -e "$1/COM1" ]
}
# Nothing is to happen: the emulator is given two seconds to end wrongly.
stays_served() { # folder
  ! within 2 served_by_none "$1"
}
parent_of() {
  ps -o ppid= -p "$1" | tr -d ' '
}
ended() { # process: gone, or ended and not yet reaped
  local state
  state=$(ps -o stat= -p "$1")
  [ -z "$state" ] || [ "${state:0:1}" = Z ]
}

# A second start in the folder of a running one.
one=$work/one
mkdir "$one"
start "$one"
first=$program
check "the first start serves the folder" within 10 position_is "$one" 0.000
step "$one" 25
check "a step in the first moves its stage" within 10 position_is "$one" 25.000
start_and_end "$one"
check "the second start leaves the position file alone" position_is "$one" 25.000
step "$one" 25
check "the first program's stage still answers, where it stood" within 10 position_is "$one" 50.000
check "one emulator serves the folder" test "$(emulators_of "$one")" = 1
kill "$first"
check "the emulator ends with the last start" within 10 served_by_none "$one"

# Two starts at once: one emulator, kept until both have ended, whichever made it.
two=$work/two
mkdir "$two"
launch "$two"
ready_one=$ready
start "$two"
within 20 test -e "$ready_one"
check "one emulator serves the folder for both" test "$(emulators_of "$two")" = 1
served=$(pgrep -f -- "--link $two/COM1")
maker=$(parent_of "$(parent_of "$served")")
check "the emulator was made by one of the starts" test -n "$maker"
kill "$maker" 2>/dev/null
wait "$maker" 2>/dev/null
check "the emulator outlives the start that made it" stays_served "$two"
step "$two" 10
check "the other start's stage answers after the maker ended" within 10 position_is "$two" 10.000
kill "${programs[@]}" 2>/dev/null
check "the emulator ends with the last start" within 10 served_by_none "$two"

# A start killed with its emulator (and the keeper of it) while another start in the folder runs
# on leaves its link; the next start serves the folder anew.
three=$work/three
mkdir "$three"
start "$three"
killed=$program
start "$three"
served=$(pgrep -f -- "--link $three/COM1")
{
  kill -9 "$killed" "$(parent_of "$served")" "$served"
  wait "$killed"
} 2>/dev/null
check "the killed start left its link" within 10 test -L "$three/COM1"
# A process killed is gone a moment later (the lock it held is let go at its end).
check "the killed emulator lets the folder go" within 10 unheld "$three"
start "$three"
step "$three" 5
check "after a killed start the folder is served anew" within 10 position_is "$three" 5.000
kill "${programs[@]}" 2>/dev/null
check "the emulator ends with the last start" within 10 served_by_none "$three"

# A link at the live terminal of another emulator (one started by hand for the folder's link):
# the start serves the folder itself, and that emulator's end takes nothing from it.
"$emulator" --link "$three/COM1" --position-file "$work/other-position.txt" >"$work/other.out" 2>&1 &
other=$!
programs+=("$other")
check "the other emulator has the link" within 10 test -e "$three/COM1"
start "$three"
check "the folder has a link of its own" test "$(readlink "$three/COM1")" != "$(head -n 1 "$work/other.out")"
step "$three" 7
check "its own emulator answers" within 10 position_is "$three" 7.000
check "the other emulator stays where it was" test "$(cat "$work/other-position.txt")" = 0.000
kill "$other"
wait "$other"
step "$three" 7
check "the other emulator's end left the folder's link" within 10 position_is "$three" 14.000

# A start killed with SIGKILL as a whole (its process group, with its keeper and its ender, as a
# shell kills a job) leaves its emulator serving; the next start, through a symbolic link to the
# folder, takes it on, and its end ends it.
four=$work/four
mkdir "$four"
ln -s "$four" "$work/four-link"
set -m
launch "$four"
set +m
within 20 test -e "$ready"
served=$(pgrep -f -- "--link $four/COM1")
{
  kill -9 -- -"$program"
  wait "$program"
} 2>/dev/null
start "$work/four-link"
check "the next start finds the killed start's emulator serving" test -n "$served" -a \
  "$(pgrep -f -- "--link $four/COM1")" = "$served"
kill "$program"
check "the emulator ends with the start that found it serving" within 10 ended "$served"
check "and lets the folder go" within 10 served_by_none "$four"

checks_done
