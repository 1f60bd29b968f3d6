#!/usr/bin/env bash
# Figures measured inside the real window, on WebKit's JavaScript engine (no pass/fail):
#   - keystroke to next frame: real key presses (xdotool, through X, GTK and WebKit) into the
#     first row's nominal field, KEYS of them (default 60) at 10, 200 and 1,000 rows; the page
#     times each input event to the first animation frame after the store took the edit
#     ("frame") and to the first task after that frame's rendering ("painted"): p50/p95/max;
#   - per stage of a keystroke (p50/p95/max): queue (event stamp to its first listener), store
#     (event handling and the store's recompute), storage (local-storage writes on the keystroke),
#     react (render and commit), layout (the frame's style and layout), paint (the rest of the
#     frame); and the local-storage writes the keystrokes caused, wherever they ran;
#   - opening a project file of one chain of 3,000 and of 20,000 rows (parse and load, first
#     painted frame, frame after the deferred views) with the web process's memory after it;
#   - the first paint of a start that restores 3,000 and 20,000 rows from local storage;
#   - the chain reports of the seed chain and of a 50-row chain and the 20-chain project report:
#     building the document and its bytes, the first build and the median of the next four.
# The page is built with its benchmark probe (VITE_KESTRANE_BENCH=1, ui/testing/benchProbe.ts)
# into <build>/bench/real-page and embedded in a host build in <build>/bench/real; it runs under
# a private Xvfb with a temporary HOME and answers through the window title, which the harness
# waits on with bench/start_probe.c (X events, no polling). A measurement whose feature the
# page does not have yet prints "n/a" and the reason.
#
#   bench/real_window.sh [build folder]      (needs make host first; SETTINGS as in host_start.sh,
#                                             one setting, default: WebKitGTK's own)
# KEY_STEPS, OPEN_STEPS and RESTART_STEPS pick the measurements ("<key>:<rows>" words, empty for
# none) and REPORT_STEPS=0 leaves the reports out; the restart lines also give the stages of the
# start (script evaluated with the entry restored, first commit, first and second frame).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
keys=${KEYS:-60}
setting=${SETTING:-default}
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
bench_prepare_real

bench_session real
export HOME="$work/home"
mkdir -p "$HOME"
policy=${setting%+nodmabuf}
[ "$setting" != "$policy" ] && export WEBKIT_DISABLE_DMABUF_RENDERER=1
[ "$policy" != default ] && export KESTRANE_BENCH_ACCELERATION="$policy"
probe="$build/start_probe"

# The program outlives the probe: its output goes to files, not to a pipe the shell would wait on.
LD_PRELOAD="$build/libwebview_settings_preload.so" "$probe" --title bench-painted --timeout 60 \
  --keep -- "$real_host/kestrane-calculator" >"$work/start.txt" 2>"$work/app.err"
start=$(cat "$work/start.txt")
app_pid=$(sed -n 's/.* pid=\([0-9]*\).*/\1/p' <<<"$start")
window=$(sed -n 's/.* window=\(0x[0-9a-f]*\).*/\1/p' <<<"$start")
if [[ $start != paint_ms=[0-9]* ]]; then
  echo "bench: the probe page did not report its first paint ($start)" >&2
  tail -5 "$work/app.err" >&2
  exit 1
fi
paint=$(sed -n 's/^paint_ms=\([0-9]*\) cpu_ms=\([0-9]*\).*/\1 ms (processor time \2 ms)/p' <<<"$start")
echo "setting $setting ($(sed -n 's/^bench-settings: //p' "$work/app.err" | head -1)${WEBKIT_DISABLE_DMABUF_RENDERER:+, WEBKIT_DISABLE_DMABUF_RENDERER=1}); first paint $paint"
# Waits until the window title has not changed for a second (at most ten): on a first start the
# frame built into the page reports its paint, the page then sets its own title and reports again,
# and an answer waited on meanwhile would be that late report.
settle_title() {
  local last="" now quiet=0
  for _ in $(seq 50); do
    now=$(xdotool getwindowname "$window" 2>/dev/null)
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
    [ $quiet -ge 5 ] && return
    sleep 0.2
  done
}
# The page's answer to what "$@" does, waited on through the window title.
answer() { # title prefix, seconds, command…
  local prefix=$1 seconds=$2
  shift 2
  "$probe" --watch "$window" --title "$prefix" --timeout "$seconds" -- "$@"
}
settle_title
xdotool windowfocus --sync "$window" 2>/dev/null
# Alternately a digit and a backspace, so the value stays near its own.
typing=()
for i in $(seq "$keys"); do
  ((i % 2)) && typing+=(1) || typing+=(BackSpace)
done

echo
echo "keystroke to next frame ($keys keys; ms)"
for step in ${KEY_STEPS-1:10 2:200 3:1000 6:3000}; do
  rows=${step#*:}
  ready=$(answer bench- 120 xdotool key "alt+${step%%:*}")
  if [[ $ready != "bench-ready rows=$rows" ]]; then
    echo "  $rows rows: n/a (${ready#bench-na rows=$rows })"
    continue
  fi
  delay=${KEY_DELAY:-80}
  result=$(answer bench-keys $((keys * delay / 1000 + 60)) xdotool key --delay "$delay" "${typing[@]}")
  # Fewer samples than keys (a key press that changed nothing): the page answers with those it has.
  [ "$result" = timeout ] && result=$(answer bench-keys 10 xdotool key alt+5)
  case $result in
  "bench-keys rows=$rows n=0 "* | "bench-keys none" | timeout)
    echo "  $rows rows: n/a (no key press reached the store: ${result})" ;;
  *) echo "  $rows rows: ${result#bench-keys rows=$rows }" ;;
  esac
done

# The web process of the host: its proportional set size in MB.
web_process_mb() {
  local pid queue=("$app_pid")
  while [ ${#queue[@]} -gt 0 ]; do
    pid=${queue[0]}
    queue=("${queue[@]:1}" $(pgrep -P "$pid"))
    if [ "$pid" != "$app_pid" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q '^[^ ]*WebKitWebProcess'; then
      awk '/^Pss:/ {print int($2 / 1024) " MB"}' "/proc/$pid/smaps_rollup" 2>/dev/null
      return
    fi
  done
  echo "n/a"
}

echo
echo "opening a project file (one chain)"
for step in ${OPEN_STEPS-7:3000 8:20000}; do
  rows=${step#*:}
  result=$(answer bench-open 600 xdotool key "alt+${step%%:*}")
  echo "  $rows rows: ${result#bench-open rows=$rows } web_process=$(web_process_mb)"
done

echo
echo "reports (document and bytes)"
reports=timeout
[ "${REPORT_STEPS:-1}" = 0 ] || reports=$(answer bench-reports 300 xdotool key alt+4)
if [ "${REPORT_STEPS:-1}" = 0 ]; then
  echo "  (left out: REPORT_STEPS=0)"
elif [ "$reports" = timeout ]; then
  echo "  n/a (no answer: $(xdotool getwindowname "$window"))"
else
  for part in ${reports#bench-reports }; do echo "  ${part%%=*}: ${part#*=}" | sed "s/(/ (/; s/_/ /g; s/,/, /g"; done
fi

# A start that restores a large project: the entry is written by the running page, the window
# closed as a window manager does (the page flushes on the way out), and the host started again.
cc -O2 -o "$work/wm_close" "$root/tests/e2e/wm_close.c" -lX11 || exit 1
echo
echo "first paint of a start that restores a large project"
for step in ${RESTART_STEPS-9:3000 0:20000}; do
  rows=${step#*:}
  stored=$(answer bench-stored 600 xdotool key "alt+${step%%:*}")
  "$work/wm_close" "$window"
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  LD_PRELOAD="$build/libwebview_settings_preload.so" "$probe" --title bench-painted --timeout 300 \
    --keep -- "$real_host/kestrane-calculator" >"$work/start.txt" 2>"$work/app.err"
  start=$(cat "$work/start.txt")
  app_pid=$(sed -n 's/.* pid=\([0-9]*\).*/\1/p' <<<"$start")
  window=$(sed -n 's/.* window=\(0x[0-9a-f]*\).*/\1/p' <<<"$start")
  settle_title
  xdotool windowfocus --sync "$window" 2>/dev/null
  stages=$(answer bench-start 60 xdotool key alt+m)
  echo "  $rows rows (${stored#bench-stored rows=$rows }): ${start%% pid=*} web_process=$(web_process_mb)"
  echo "    stages: ${stages#bench-start }"
done
