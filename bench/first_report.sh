#!/usr/bin/env bash
# The chain report's export button, from outside in the real window (figures only, no
# pass/fail): the milliseconds from a pointer click on the button (xdotool) to the moment the
# save dialog "Export PDF" is mapped (bench/start_probe.c --appear, X events, no polling), for
# the first report of a session and for the next one (the dialog cancelled with Escape between
# them); beside them the floor, Ctrl+S on the untitled project, which asks the same host for a
# save dialog with nothing to build first.
#
# Each round starts the product as built (make host) twice with a fresh HOME under a private
# Xvfb and clicks IDLE seconds (default 3) after its window appeared, as a user who looks at the
# window first would: once with the pointer resting on the button for 0.3 s before the click, and
# once straight to the button, the click right after the pointer reaches it (the pointer on the
# button prepares the first report). Where the button is comes from one start of the page with its benchmark probe
# (bench/real_window.sh's build, Alt+E): the same page in a window of the same size.
#
#   bench/first_report.sh [build folder]     (needs make host first; ROUNDS, default 5)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${ROUNDS:-5}
idle=${IDLE:-3}
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
product="$build/kestrane-calculator"
bench_prepare_real

bench_session report
probe="$build/start_probe"

# Starts $1 with a fresh HOME and waits for its window named $2; sets app_pid and window.
start_app() { # executable, title
  export HOME="$work/home"
  rm -rf "$HOME" && mkdir -p "$HOME"
  LD_PRELOAD="$build/libwebview_settings_preload.so" "$probe" --title "$2" --timeout 60 --keep -- \
    "$1" >"$work/start.txt" 2>>"$work/app.err"
  app_pid=$(sed -n 's/.* pid=\([0-9]*\).*/\1/p' "$work/start.txt")
  window=$(sed -n 's/.* window=\(0x[0-9a-f]*\).*/\1/p' "$work/start.txt")
  [ -n "$window" ]
}
stop_app() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
# Milliseconds from "$@" (run by the probe) to the window $1 appearing, or "timeout".
appear_ms() { # title, command…
  local title=$1
  shift
  "$probe" --appear "$title" --timeout 30 -- "$@" | sed -n 's/^appear_ms=\([^ ]*\).*/\1/p'
}

if ! start_app "$real_host/kestrane-calculator" bench-painted; then
  echo "bench: the probe page did not start ($(cat "$work/start.txt"))" >&2
  exit 1
fi
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null
place=$("$probe" --watch "$window" --title bench-export-button --timeout 30 -- xdotool key alt+e)
stop_app
x=$(sed -n 's/.* x=\([0-9]*\).*/\1/p' <<<"$place")
y=$(sed -n 's/.* y=\([0-9]*\).*/\1/p' <<<"$place")
[ -n "$x" ] && [ -n "$y" ] || { echo "bench: the export button was not found ($place)" >&2; exit 1; }

first=()
straight=()
next=()
floor=()
echo "round: first report, first report straight to the button, next report, floor (Ctrl+S to its dialog), in ms;" \
  "load at the start $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for round in $(seq "$rounds"); do
  start_app "$product" "Kestrane Calculator" || { echo "  round $round: no window" >&2; stop_app; continue; }
  sleep "$idle"
  # Real events (XTEST), not ones sent to the window, which GTK may ignore.
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.3
  a=$(appear_ms "Export PDF" xdotool click 1)
  bench_dismiss "Export PDF"
  sleep 1
  b=$(appear_ms "Export PDF" xdotool click 1)
  bench_dismiss "Export PDF"
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null
  c=$(appear_ms "Save Project" xdotool key ctrl+s)
  bench_dismiss "Save Project"
  stop_app
  start_app "$product" "Kestrane Calculator" || { echo "  round $round: no window" >&2; stop_app; continue; }
  # The pointer rests away from the button (on the chain table) until it goes there to click.
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool mousemove --window "$window" 400 400
  sleep "$idle"
  d=$(appear_ms "Export PDF" xdotool mousemove --window "$window" "$x" "$y" click 1)
  bench_dismiss "Export PDF"
  stop_app
  echo "  round $round: ${a:-?} ${d:-?} ${b:-?} ${c:-?}" >&2
  first+=("${a:-timeout}") straight+=("${d:-timeout}") next+=("${b:-timeout}") floor+=("${c:-timeout}")
done

# "median (min–max)" of the numbers among the arguments, with the count of timeouts.
summary() {
  local timeouts
  timeouts=$(printf '%s\n' "$@" | grep -cvE '^[0-9.]+$')
  printf '%s\n' "$@" | grep -E '^[0-9.]+$' | sort -n | awk -v t="$timeouts" '{a[NR] = $1}
    END {
      if (NR == 0) { print "n/a"; exit }
      m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
      printf "%.0f ms (%.0f–%.0f)%s\n", m, a[1], a[NR], (t > 0 ? ", " t " timed out" : "")
    }'
}
echo
echo "click on the chain report's button to its save dialog, $rounds starts, ${idle} s after the window appeared;"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "  first report of the session   $(summary "${first[@]}")"
echo "  ... straight to the button    $(summary "${straight[@]}")"
echo "  next report                   $(summary "${next[@]}")"
echo "  floor: Ctrl+S to Save Project $(summary "${floor[@]}")"
