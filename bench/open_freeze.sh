#!/usr/bin/env bash
# Opening and restoring a long chain, timed from outside in the real window (figures only, no
# pass/fail). For each chain length of ROWS (default "3000 10000": 10,000 rows is the largest
# project the page accepts), ROUNDS rounds (default 3), each with a fresh HOME:
#
#   open     the seed chain's window; File > Open through the menubar with the pointer, the native
#            open dialog answered by typing the file's path into its location field; timed from
#            the Return that answers the dialog to the first change of the first table row's
#            pixels (the file's rows are described unlike the seed chain's, bench/long_chain_file.mjs)
#   restore  the window closed as a window manager closes it (the page keeps the project in its
#            local storage) and the host started again; timed from the start to the moment the
#            first row's pixels are those the open ended with
#
# and after each, for WATCH seconds (default 15) from the rows' first showing:
#
#   hover    the pointer moved onto the activity bar's Help button and off it again, a move every
#            250 ms, each timed (bench/pixel_probe.c) until the button's pixels change: p50, p95,
#            the longest wait and when it came (seconds after the rows showed), and how many
#            waited more than 0.5 s; a move not answered within 10 s counts as a timeout (">10000"),
#            and the probe goes on with the next
#   memory   the proportional set size of WebKit's web processes, sampled every 100 ms
#            (bench/start_probe.c --memory) from the open (from the window's appearance on a
#            restore): its peak, when it came, and its value at the end
#   diagram  the pixels inside the chain diagram's box, in a screenshot at the end, that are not
#            its background colour (the most common one there): 0 is an empty box
#
# Beside them, the floor of the same machine at the same time: keys typed into a bare WebKitGTK
# window's field (bench/floor-page), each timed until the text that mirrors it changes.
# The page is the real one built with its benchmark probe (bench/real_window.sh's build), which
# says where the rows, the button and the diagram are (Alt+B) before anything is timed. Each
# measurement's hover steps and its last screenshot stay in <build>/bench/open-freeze/.
#
#   bench/open_freeze.sh [build folder]      (needs make host first)
#
# CPUS=0,1 runs the host (and so its WebKit processes) on those processors only (taskset), as on
# a two-processor machine.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${ROUNDS:-3}
rows_list=${ROWS:-"3000 10000"}
watch_ms=$((${WATCH:-15} * 1000))
step_timeout_ms=10000
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
bench_prepare_real

bench_session open sampler_pid
export HOME="$work/home"
kept="$bench_dir/open-freeze"
mkdir -p "$kept"
probe="$build/start_probe"
pixels="$build/pixel_probe"
preload="$build/libwebview_settings_preload.so"
host=("$real_host/kestrane-calculator")
[ -n "${CPUS:-}" ] && host=(taskset -c "$CPUS" "${host[@]}")
cc -O2 -o "$work/wm_close" "$root/tests/e2e/wm_close.c" -lX11 || exit 1
for rows in $rows_list; do
  node "$root/bench/long_chain_file.mjs" "$rows" "$work/long-$rows.kestrane.json" || exit 1
done

load() { cut -d' ' -f1-3 /proc/loadavg; }
value() { sed -nE "s/.*(^| )$2=([^ ]*).*/\\2/p" <<<"$1"; }
# The window's answer to a key of the probe page, through its title.
answer() { # prefix, key
  "$probe" --watch "$window" --title "$1" --timeout 20 -- xdotool key --window "$window" "$2"
}
centre() { # "x,y,w,h" → "x,y"
  local x y w h
  IFS=, read -r x y w h <<<"$1"
  echo "$((x + w / 2)),$((y + h / 2))"
}
# The first visible window that xdotool's search finds, looked for every 50 ms.
find_window() { # seconds, search options…
  local seconds=$1 found
  shift
  for _ in $(seq $((seconds * 20))); do
    found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1)
    [ -n "$found" ] && echo "$found" && return 0
    sleep 0.05
  done
  return 1
}
wait_gone() { # pid, seconds
  for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
close_window() {
  "$work/wm_close" "$window"
  wait_gone "$app_pid" 15 || kill -9 "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
start_memory() {
  "$probe" --memory "$app_pid" --interval 100 --timeout 600 >"$work/memory.txt" &
  sampler_pid=$!
}
# Non-background pixels inside a box of the screenshot (two pixels in from its edges).
drawn_pixels() { # png, "x,y,w,h"
  local x y w h
  IFS=, read -r x y w h <<<"$2"
  convert "$1" -crop "$((w - 4))x$((h - 4))+$((x + 2))+$((y + 2))" +repage -format %c histogram:info:- 2>/dev/null |
    awk -F: '{n = $1 + 0; all += n; if (n > top) top = n} END {print all - top}'
}
mb() { awk -v k="$1" 'BEGIN {printf "%.0f", k / 1024}'; }

# What follows the rows' first showing: the hover probe, the memory's peak and end, the diagram.
# Prints the figures of one measurement after "$1".
after_rows() { # label, rows_ms
  local label=$1 shown=$2 hover summary longest memory shot
  hover=$("$pixels" --window "$window" --area "$hover_box" --timeout "$step_timeout_ms" --for "$watch_ms" \
    --every 250 "move:$(centre "$hover_box")" "move:$(centre "$off_box")")
  summary=$(tail -1 <<<"$hover")
  # The longest wait, and when it started (seconds after the rows showed).
  longest=$(grep '^step=' <<<"$hover" | sed -nE 's/.* ms=([0-9.]+|timeout) at=([0-9]+)$/\1 \2/p' |
    awk '{ms = ($1 == "timeout") ? 1e9 : $1 + 0; if (ms > most) {most = ms; at = $2}}
      END {printf "%s@%.1fs", (most >= 1e9) ? ">'"$step_timeout_ms"'" : most, at / 1000}')
  kill "$sampler_pid" 2>/dev/null
  wait "$sampler_pid" 2>/dev/null
  sampler_pid=""
  memory=$(cat "$work/memory.txt")
  shot="$kept/$label.png"
  import -window "$window" "$shot" 2>/dev/null
  echo "$hover" >"$kept/$label.hover.txt"
  printf '  %-22s rows_ms=%s hover_p50=%s hover_p95=%s hover_max=%s longest=%s over_500ms=%s timeouts=%s web_peak_mb=%s peak_at_s=%s web_end_mb=%s diagram_pixels=%s load=%s\n' \
    "$label" "$shown" "$(value "$summary" p50)" "$(value "$summary" p95)" "$(value "$summary" max)" "$longest" \
    "$(grep '^step=' <<<"$hover" | awk '{split($3, a, "="); if (a[2] == "timeout" || a[2] + 0 > 500) n++} END {print n + 0}')" \
    "$(value "$summary" timeouts)" "$(mb "$(value "$memory" web_peak)")" \
    "$(awk -v ms="$(value "$memory" web_peak_at_ms)" 'BEGIN {printf "%.1f", ms / 1000}')" \
    "$(mb "$(value "$memory" web_last)")" "$(drawn_pixels "$shot" "$diagram_box")" "$(load | tr ' ' /)" |
    tee -a "$work/figures.txt"
}

# One round at one chain length: the open, then the restore.
round() { # rows, round
  local rows=$1 file="$work/long-$1.kestrane.json" boxes dialog rows_ms t0 reference="$work/row-$1.px"
  if ! bench_start_real "${host[@]}"; then
    echo "  $rows rows: the page did not start ($start_line)"
    return
  fi
  sleep 2
  xdotool windowfocus --sync "$window" 2>/dev/null
  boxes=$(answer bench-boxes alt+b)
  row_box=$(value "$boxes" row) hover_box=$(value "$boxes" hover) off_box=$(value "$boxes" off)
  diagram_box=$(value "$boxes" diagram)
  "$pixels" --window "$window" --area "$hover_box" --quiet "free:click:$(centre "$(value "$boxes" file)")" >/dev/null
  sleep 0.5
  boxes=$(answer bench-boxes alt+b)
  if [ "$(value "$boxes" open)" = none ] || [ "$row_box" = none ] || [ "$hover_box" = none ]; then
    echo "  $rows rows: the page does not show what is timed ($boxes)"
    close_window
    return
  fi
  "$pixels" --window "$window" --area "$hover_box" --quiet "free:click:$(centre "$(value "$boxes" open)")" >/dev/null
  if ! dialog=$(find_window 10 --name '^Open Project$'); then
    echo "  $rows rows: File > Open shows no dialog"
    close_window
    return
  fi
  # Out of the way of the pixels watched: without a window manager it would cover the window.
  xdotool windowsize "$dialog" 470 500 windowmove "$dialog" 805 0
  sleep 0.3
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key --window "$dialog" ctrl+l
  xdotool type --window "$dialog" --delay 5 "$file"
  sleep 0.3
  start_memory
  rows_ms=$("$pixels" --window "$window" --area "$row_box" --timeout 60000 key:Return | tail -1)
  after_rows "$rows-open-$2" "$(value "$rows_ms" max)"
  "$pixels" --window "$window" --area "$row_box" "save:$reference" >/dev/null
  close_window

  t0=$(date +%s%N)
  LD_PRELOAD="$preload" "${host[@]}" >/dev/null 2>"$work/app.err" &
  app_pid=$!
  start_memory
  if ! window=$(find_window 30 --pid "$app_pid"); then
    echo "  $rows rows: the restoring start shows no window"
    kill "$app_pid" 2>/dev/null
    return
  fi
  rows_ms=$("$pixels" --window "$window" --area "$row_box" --since "$t0" --timeout 60000 "match:$reference" | tail -1)
  after_rows "$rows-restore-$2" "$(value "$rows_ms" max)"
  close_window
}

echo "long chains opened and restored: $rounds rounds of $rows_list rows; ${watch_ms} ms watched after each;" \
  "load at the start $(load); $(nproc) processors${CPUS:+, the host on processors $CPUS}"
bench_floor
for r in $(seq "$rounds"); do
  for rows in $rows_list; do round "$rows" "$r"; done
done
bench_floor

# Ranges over the rounds.
echo
echo "ranges over the rounds (min–max); targets: rows < 2000 ms, no hover over 500 ms, web peak < 600 MB (3,000 rows) / < 1000 MB (10,000)"
for rows in $rows_list; do
  for kind in open restore; do
    grep -E "^  $rows-$kind-" "$work/figures.txt" >"$work/subset.txt" 2>/dev/null || continue
    range() { bench_range "$1" "$work/subset.txt"; }
    printf '  %-6s rows %-8s rows shown %s ms; hover p50 %s, p95 %s, longest %s ms; waits over 0.5 s %s; web peak %s MB, at the end %s MB; diagram pixels %s\n' \
      "$rows" "$kind" "$(range rows_ms)" "$(range hover_p50)" "$(range hover_p95)" "$(range longest)" \
      "$(range over_500ms)" "$(range web_peak_mb)" "$(range web_end_mb)" "$(range diagram_pixels)"
  done
done
