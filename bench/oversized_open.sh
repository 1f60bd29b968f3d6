#!/usr/bin/env bash
# Opening a project file far too large for the page, in the real window (figures only, no
# pass/fail): File > Open (Ctrl+O), the file's path typed into the native dialog and confirmed,
# then, measured from the confirming key:
#   - message: until the message box that refuses the file is on the screen; beside it the floor,
#     the same for a file of one byte that is no project;
#   - answers: a hover probe on the explorer's "Add Tolerance Chain" button every 250 ms (the
#     pointer moved onto it or off it, the button's pixels grabbed every 40 ms until they show
#     the hover or its end): the longest wait for an answer and the number of probes, from the
#     confirm until the box shows (a probe still waiting then counts with its wait so far);
#   - memory: the peak resident size of the host and of its largest child (the web process),
#     sampled every 100 ms;
#   - close: in rounds of their own, the window is closed (as a window manager does) 300 ms and
#     1,500 ms after the confirm (CLOSE_AFTER, in ms); the time until the process has ended.
# The file (bench/long_chain_file.mjs) holds one chain of rows laid out as the page writes
# them. The product runs under a private Xvfb (the first free display of KESTRANE_DISPLAYS) with a
# temporary HOME.
#
#   bench/oversized_open.sh [executable]      (default: build/kestrane-calculator, after make host)
#
# SIZE_MB (default 200) is the file's size, ROUNDS (default 3) the rounds of each measurement.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
app=${1:-$build/kestrane-calculator}
size_mb=${SIZE_MB:-200}
rounds=${ROUNDS:-3}
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
[ -x "$app" ] || { echo "bench: build the host first (make host)" >&2; exit 1; }

bench_session oversized
cc -O2 -o "$work/wm_close" "$root/tests/e2e/wm_close.c" -lX11 || exit 1
export HOME="$work/home"
file="$HOME/oversized.kestrane.json"
mkdir -p "$HOME"
node "$root/bench/long_chain_file.mjs" "${size_mb}mb" "$file" >&2 || exit 1
small="$HOME/one-byte.kestrane.json"
printf '{' >"$small"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_visible() { # regex, seconds: prints the window id
  local deadline=$((SECONDS + $2)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(visible "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.02
  done
  return 1
}
# The probe's button and a part of the screen outside the page for the pointer's rest.
button=176x28+60+108
on_x=148 on_y=121 off_x=1000 off_y=700
grab() { import -window root -crop "$button" "$1" 2>/dev/null; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

start() {
  rm -rf "$HOME/.local"
  "$app" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  main=$(wait_visible "^Kestrane Calculator$" 60) || { echo "bench: no window" >&2; return 1; }
  # The page has painted once the button shows its hover.
  local deadline=$((SECONDS + 60))
  xdotool mousemove $off_x $off_y
  sleep 0.3
  grab "$work/off.png"
  while [ $SECONDS -lt $deadline ]; do
    xdotool mousemove $on_x $on_y
    sleep 0.4
    grab "$work/on.png"
    same "$work/on.png" "$work/off.png" || break
    xdotool mousemove $off_x $off_y
    sleep 0.6
    grab "$work/off.png"
  done
  xdotool mousemove $off_x $off_y
  sleep 0.5
  grab "$work/off.png"
}
# Peak resident sizes (MB) of the process and of its largest child until the file $1 exists.
sample_memory() { # stop file, output file
  local host=0 child=0 rss pid
  while [ ! -e "$1" ]; do
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$app_pid/status" 2>/dev/null)
    [ -n "$rss" ] && [ "$rss" -gt "$host" ] && host=$rss
    for pid in $(ps -o pid= --ppid "$app_pid" 2>/dev/null); do
      rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
      [ -n "$rss" ] && [ "$rss" -gt "$child" ] && child=$rss
    done
    sleep 0.1
  done
  echo "host $((host / 1024)) MB, web process $((child / 1024)) MB" >"$2"
}
# Ctrl+O until the dialog shows, then the path $1 typed and confirmed; $confirmed is the time.
open_file() { # path
  local dialog="" tries
  for tries in 1 2 3 4 5; do
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key --window "$main" ctrl+o
    dialog=$(wait_visible "^Open Project$" 10) && break
  done
  [ -n "$dialog" ] || { echo "bench: no open dialog" >&2; return 1; }
  sleep 0.5
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key --window "$dialog" ctrl+l
  xdotool type --window "$dialog" --delay 5 "$1"
  sleep 0.3
  xdotool key --window "$dialog" Return
  confirmed=$(now_ms)
}

# One open of the file $1, measured from the confirm until the message box shows; the first
# round's screen is kept as build/oversized-open-$2.png.
measure_open() { # file, screenshot name
  start || exit 1
  rm -f "$work/stop" "$work/memory"
  sample_memory "$work/stop" "$work/memory" &
  local sampler=$! shown="" longest=0 probes=0 hover=on deadline asked waited
  open_file "$1" || exit 1
  deadline=$((confirmed + 60000))
  while [ -z "$shown" ] && [ "$(now_ms)" -lt $deadline ]; do
    if [ $hover = on ]; then xdotool mousemove $on_x $on_y; else xdotool mousemove $off_x $off_y; fi
    asked=$(now_ms)
    probes=$((probes + 1))
    while :; do
      [ -n "$(visible '^Kestrane$')" ] && shown=$(now_ms)
      grab "$work/now.png"
      if [ $hover = on ]; then
        same "$work/now.png" "$work/off.png" || break
      else
        same "$work/now.png" "$work/off.png" && break
      fi
      [ -n "$shown" ] && break
      sleep 0.04
    done
    waited=$(($(now_ms) - asked))
    [ $waited -gt $longest ] && longest=$waited
    [ $hover = on ] && hover=off || hover=on
    [ -n "$shown" ] || sleep 0.25
  done
  touch "$work/stop"
  wait "$sampler"
  [ "$round" = 1 ] && import -window root "$build/oversized-open-$2.png" 2>/dev/null
  if [ -n "$shown" ]; then
    echo "  round $round: message $((shown - confirmed)) ms; longest wait for a hover answer $longest ms ($probes probes); peak $(cat "$work/memory")"
  else
    echo "  round $round: no message within 60 s; longest wait for a hover answer $longest ms; peak $(cat "$work/memory")"
  fi
  "$work/wm_close" "$(visible '^Kestrane$')" 2>/dev/null
  "$work/wm_close" "$main"
  for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

echo "load: $(uptime | sed 's/.*load average: //')"
echo "floor: a file of one byte that is no project, refused once read"
for round in $(seq "$rounds"); do measure_open "$small" floor; done
echo "a ${size_mb} MB project file ($(stat -c %s "$file") bytes)"
for round in $(seq "$rounds"); do measure_open "$file" box; done

# Closes the window $1 ms after the confirm and tells how long the process took to end.
close_into_open() { # ms
  start || exit 1
  open_file "$file" || exit 1
  sleep "$(awk -v ms="$1" 'BEGIN { print ms / 1000 }')"
  local closed ended
  closed=$(now_ms)
  "$work/wm_close" "$main"
  while kill -0 "$app_pid" 2>/dev/null && [ $(($(now_ms) - closed)) -lt 20000 ]; do sleep 0.02; done
  ended=$(now_ms)
  if kill -0 "$app_pid" 2>/dev/null; then
    echo "  round $round: still running 20 s after the close"
    kill -9 "$app_pid"
  else
    echo "  round $round: ended $((ended - closed)) ms after the close"
  fi
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
for after in ${CLOSE_AFTER:-300 1500}; do
  echo "closing the window $after ms into the open"
  for round in $(seq "$rounds"); do close_into_open "$after"; done
done
echo "load: $(uptime | sed 's/.*load average: //')"
