# Sourced by scripts/run (and its tests): the demonstration's working folder, shared by every
# start in it.
#
#   demo_folder_lock FOLDER      waits until no other start prepares FOLDER, then holds it
#   demo_folder_unlock           lets the next start prepare it
#   demo_series FOLDER MAKER     makes the synthetic focus series in FOLDER/series where missing
#   demo_emulator FOLDER EMULATOR   makes sure that EMULATOR serves FOLDER/COM1 while this start runs
#
# The folder is prepared by one start at a time (FOLDER/run.lock), so that two starts at once
# neither make two series nor start two emulators. A start holds the folder's emulator as long as
# it runs (a shared lock on FOLDER/emulator-starts.lock, on the descriptor $demo_starts_fd); the
# emulator is served once a folder and ends when the last start holding it ends.

demo_folder_lock() {
  exec {demo_folder_fd}>>"$1/run.lock"
  if ! flock -w 120 "$demo_folder_fd"; then
    echo "run: another start has been preparing $1 for two minutes (it holds $1/run.lock); this one gives up" >&2
    return 1
  fi
}

demo_folder_unlock() {
  exec {demo_folder_fd}>&-
}

# The series is made in a folder beside series/ and renamed whole once it is complete, so that a
# series cut short (a full disk, a file size limit) leaves no half series that later starts would
# take for the demonstration's. Leftovers of a start that was itself cut short are cleared first.
# Where it cannot be made, the start says why and goes on without it; the next start tries again.
demo_series() {
  local folder=$1 maker=$2 partial status why limit
  rm -rf "$folder"/series.partial.*
  [ -d "$folder/series" ] && return 0
  partial="$folder/series.partial.$$"
  mkdir "$partial"
  status=0
  "$maker" --out "$partial" --frames 7 --size 640x480 >/dev/null || status=$?
  # The ground truth stays beside the series, so that the image folder shows only the frames.
  if [ "$status" -eq 0 ] && mkdir -p "$folder/truth" && mv "$partial"/truth* "$folder/truth/" &&
    mv -T "$partial" "$folder/series"; then
    return 0
  fi
  rm -rf "$partial"
  # A write past the file size limit fails (the maker says so) or, where it is not first cut
  # short, ends the maker with SIGXFSZ.
  limit=$(ulimit -f)
  why="see the series maker's message above"
  if [ "$status" -eq $((128 + $(kill -l XFSZ))) ]; then
    why="the series maker was ended by SIGXFSZ: a frame is larger than the file size limit (ulimit -f $limit)"
  elif [ "$status" -gt 128 ]; then
    why="the series maker was ended by SIG$(kill -l $((status - 128)))"
  elif [ "$limit" != unlimited ]; then
    why="$why; the file size is limited here (ulimit -f $limit)"
  fi
  echo "run: the demonstration series could not be made in $folder/series ($why); Vantorel starts without it, and the next start tries again" >&2
}

# Called while the folder is held (demo_folder_lock). Where no emulator serves the folder, one is
# started in a keeper of its own, which holds FOLDER/emulator.lock while the emulator runs and
# names its process in FOLDER/emulator.pid; the link FOLDER/COM1 is then made anew, whatever it
# pointed at before (a terminal gone with a killed start, or one that another emulator has since
# been given), and waited for. Where the folder's emulator serves already, its link and its
# position file FOLDER/stage-position.txt are left alone. Either way the start takes on ending
# the emulator (demo_emulator_ender), so that an emulator whose start was killed with its keeper
# still ends with the last start that found it serving.
demo_emulator() {
  local folder emulator=$2 serving keeper tries=0
  # The folder by its resolved path, whatever spelling (a symbolic link) the start came by: the
  # emulator is named by the path of its link, and every start's ender looks for it by that path.
  folder=$(cd "$1" && pwd -P) || return 1
  local link=$folder/COM1 named=$folder/emulator.pid
  exec {demo_starts_fd}>>"$folder/emulator-starts.lock"
  # Held shared until this start ends; a start's ender ending the emulator holds it alone for a
  # moment.
  if ! flock -w 30 -s "$demo_starts_fd"; then
    echo "run: the focus-drive emulator of $folder does not end; Vantorel starts without it" >&2
    return 0
  fi
  demo_emulator_ender "$folder" </dev/null >/dev/null 2>&1 &
  exec {serving}>>"$folder/emulator.lock"
  if ! flock -n "$serving"; then
    exec {serving}>&-
    return 0
  fi
  rm -f "$link" "$named"
  demo_emulator_keeper "$folder" "$emulator" "$serving" </dev/null >/dev/null 2>&1 &
  keeper=$!
  exec {serving}>&-
  # Up to ten seconds, while the keeper runs. The emulator is named before this start can end,
  # so that its ender finds it.
  while { [ ! -e "$link" ] || [ ! -e "$named" ]; } && [ $((tries += 1)) -le 500 ] &&
    kill -0 "$keeper" 2>/dev/null; do
    sleep 0.02
  done
  [ -e "$link" ] ||
    echo "run: the focus-drive emulator did not start (see $folder/emulator.log); Vantorel starts without it" >&2
}

# The keeper of a folder's emulator (a background job of the start that made it): it keeps the
# emulator lock (also in the emulator, so that the lock goes only with both) until the emulator
# ends. The emulator runs in a session of its own and the keeper ignores the terminal's interrupt
# and hang-up, so that a start ended from its terminal takes the emulator away from no other
# start; the keeper's own end (SIGTERM) ends the emulator.
demo_emulator_keeper() {
  local folder=$1 emulator=$2 serving=$3 pid
  trap '' INT HUP
  # The start's own hold on the folder and on the emulator stays with the start.
  [ -z "${demo_folder_fd:-}" ] || exec {demo_folder_fd}>&-
  exec {demo_starts_fd}>&-
  setsid "$emulator" --link "$folder/COM1" --position-file "$folder/stage-position.txt" \
    >"$folder/emulator.log" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null; wait "$pid"; exit' TERM
  echo "$pid" >"$folder/emulator.pid.new" && mv -f "$folder/emulator.pid.new" "$folder/emulator.pid"
  wait "$pid"
  exit 0
}

# The ender of a start (a background job of every start that holds the folder's emulator, the
# one that made it or one that found it serving): once no start holds the emulator, it ends the
# emulator that serves the folder, whoever made it, and holds the folder alone until the emulator
# has let it go, so that a start waiting meanwhile finds the folder without one. It holds no
# emulator lock while it waits (killed with its start, it would otherwise keep the folder looking
# served), and it ignores the terminal's interrupt and hang-up and SIGTERM, so that a start ended
# by them still ends the emulator when it was the last.
demo_emulator_ender() {
  local folder=$1 starts serving pid
  trap '' INT HUP TERM
  [ -z "${demo_folder_fd:-}" ] || exec {demo_folder_fd}>&-
  exec {demo_starts_fd}>&-
  exec {starts}>>"$folder/emulator-starts.lock"
  flock "$starts" || exit 0
  exec {serving}>>"$folder/emulator.lock"
  if ! flock -n "$serving"; then
    # The process named must still be the folder's emulator (a process id is given again once
    # free).
    pid=$(cat "$folder/emulator.pid" 2>/dev/null)
    if [[ "$pid" =~ ^[0-9]+$ ]] &&
      tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "$folder/COM1"; then
      kill "$pid" 2>/dev/null
      flock -w 10 "$serving"
    fi
  fi
  # The emulator lock goes before the starts' lock, so that a start waiting for this end finds
  # the folder without an emulator.
  exec {serving}>&-
  exit 0
}
