#!/usr/bin/env bash
# The window's answers while a long chain's report is built, timed from outside in the real
# window (figures only, no pass/fail). For each chain length of ROWS (default "200 3000"), ROUNDS
# rounds (default 3), each a fresh start with a fresh HOME: the page (built with its benchmark
# probe) loads a chain of that many rows (Alt+T / Alt+Y: the seed rows over and over), and then
#
#   chain    the pointer clicks the chain report's export button
#   project  the pointer opens the File menu and clicks its Print Project Report entry
#
# From that click until the report's save dialog ("Export PDF" / "Export Project PDF") is mapped
# (bench/start_probe.c --appear), the pointer moves onto the activity bar's Help button and off
# it, a move every 250 ms, each timed (bench/pixel_probe.c) until the button's pixels change; the
# move under way when the dialog appears counts with the wait it has had by then. Printed for
# each: the time from the click to the dialog, the hovers' p50, p95 and longest wait (and when it
# began, seconds after the click), how many waited more than 0.5 s, and the load average. The
# dialog is then cancelled with Escape.
#
# Beside them, the floor of the same machine at the same time: keys typed into a bare WebKitGTK
# window's field (bench_floor of bench/common.sh), before and after the rounds.
#
#   bench/report_freeze.sh [build folder]      (needs make host first)
#
# CPUS=0,1 runs the host (and so its WebKit processes) on those processors only (taskset).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${ROUNDS:-3}
rows_list=${ROWS:-"200 3000"}
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
bench_prepare_real

bench_session report-freeze hover_pid
probe="$build/start_probe"
pixels="$build/pixel_probe"
host=("$real_host/kestrane-calculator")
[ -n "${CPUS:-}" ] && host=(taskset -c "$CPUS" "${host[@]}")

load() { cut -d' ' -f1-3 /proc/loadavg; }
value() { sed -nE "s/.*(^| )$2=([^ ]*).*/\\2/p" <<<"$1"; }
centre() { # "x,y,w,h" → "x,y"
  local x y w h
  IFS=, read -r x y w h <<<"$1"
  echo "$((x + w / 2)),$((y + h / 2))"
}
# The window's answer to a key of the probe page, through its title.
answer() { # prefix, key
  "$probe" --watch "$window" --title "$1" --timeout 60 -- xdotool key --window "$window" "$2"
}

# One report: the click given, the hover probe until the dialog named $2 shows; one line.
measure() { # label, dialog title, click point "x,y"
  local label=$1 title=$2 hover appear summary longest
  rm -f "$work/hover.txt" "$work/hover.txt.pid"
  # The hover probe sends the click itself, then moves; the dialog is timed from just before it.
  appear=$("$probe" --appear "$title" --timeout 120 -- bash -c \
    '"$@" >"$0" 2>&1 & echo $! >"$0.pid"' "$work/hover.txt" \
    "$pixels" --window "$window" --area "$hover_box" --timeout 120000 --for 120000 --every 250 \
    --first "click:$3" "move:$(centre "$hover_box")" "move:$(centre "$off_box")")
  hover_pid=$(cat "$work/hover.txt.pid" 2>/dev/null)
  # Not a child of this shell: its number is checked before the signal, as another program may
  # have it once the probe has ended.
  if [ -n "$hover_pid" ] && [ "$(cat "/proc/$hover_pid/comm" 2>/dev/null)" = pixel_probe ]; then
    kill -TERM "$hover_pid" 2>/dev/null
    for _ in $(seq 100); do [ "$(cat "/proc/$hover_pid/comm" 2>/dev/null)" = pixel_probe ] || break; sleep 0.05; done
  fi
  hover_pid=""
  hover=$(cat "$work/hover.txt" 2>/dev/null)
  cp "$work/hover.txt" "$kept/$label.hover.txt" 2>/dev/null
  summary=$(tail -1 <<<"$hover")
  longest=$(grep '^step=' <<<"$hover" | sed -nE 's/.* ms=([0-9.]+)( cut)? at=([0-9]+)$/\1 \3/p' |
    awk '{if ($1 + 0 > most) {most = $1 + 0; at = $2}} END {printf "%s@%.1fs", most + 0, at / 1000}')
  bench_dismiss "$title"
  printf '  %-18s dialog_ms=%s hover_n=%s hover_p50=%s hover_p95=%s longest=%s over_500ms=%s load=%s\n' \
    "$label" "$(value "$appear" appear_ms)" "$(value "$summary" n)" "$(value "$summary" p50)" \
    "$(value "$summary" p95)" "$longest" \
    "$(grep '^step=' <<<"$hover" | awk '{split($3, a, "="); if (a[2] == "timeout" || a[2] + 0 > 500) n++} END {print n + 0}')" \
    "$(load | tr ' ' /)" | tee -a "$work/figures.txt"
}

# One round at one chain length: a fresh start, the chain report, then the project report. Fails
# when the program ended before the round did (on a shared machine something else may end it).
round() { # rows, round
  local rows=$1 boxes key
  case $rows in 200) key=alt+t ;; 3000) key=alt+y ;; *) echo "  $rows rows: no probe step (200 or 3000)"; return ;; esac
  if ! bench_start_real "${host[@]}"; then
    echo "  $rows rows: the page did not start ($start_line)"
    return
  fi
  # A user who looks at the window first (the start's own work is over).
  sleep 3
  xdotool windowfocus --sync "$window" 2>/dev/null
  boxes=$(answer "bench-report rows=$rows" "$key")
  hover_box=$(value "$boxes" hover) off_box=$(value "$boxes" off)
  if [[ $boxes != "bench-report rows=$rows "* ]] || [ "$hover_box" = none ] || [ "$(value "$boxes" x)" = "" ]; then
    echo "  $rows rows: the page does not show what is timed ($boxes)"
  else
    sleep 1
    measure "$rows-chain-$2" "Export PDF" "$(value "$boxes" x),$(value "$boxes" y)"
    sleep 1
    # The dialog took the keyboard focus with it.
    xdotool windowfocus --sync "$window" 2>/dev/null
    "$pixels" --window "$window" --area "$hover_box" --quiet "free:click:$(centre "$(value "$boxes" file)")" >/dev/null
    sleep 0.5
    boxes=$(answer bench-boxes alt+b)
    if [ "$(value "$boxes" report)" = none ] || [ -z "$(value "$boxes" report)" ]; then
      echo "  $rows rows: the File menu shows no project report entry ($boxes)"
    else
      measure "$rows-project-$2" "Export Project PDF" "$(centre "$(value "$boxes" report)")"
    fi
  fi
  # The program is no child of this shell: a number whose program has ended may be another's.
  if [ "$(cat "/proc/$app_pid/comm" 2>/dev/null)" != kestrane-calcul ]; then
    app_pid=""
    echo "  $rows rows: the program ended during the round ($(tail -2 "$work/app.err" | tr '\n' ' ')); its figures are left out"
    sed -i "/^  $rows-[a-z]*-$2 /d" "$work/figures.txt" 2>/dev/null
    return 1
  fi
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

export HOME="$work/home"
kept="$bench_dir/report-freeze"
mkdir -p "$kept"
echo "reports of long chains: $rounds rounds of $rows_list rows; load at the start $(load);" \
  "$(nproc) processors${CPUS:+, the host on processors $CPUS}"
bench_floor
for r in $(seq "$rounds"); do
  for rows in $rows_list; do
    for _ in 1 2 3; do round "$rows" "$r" && break; done
  done
done
bench_floor

echo
echo "ranges over the rounds (min–max); targets at 3,000 rows: no hover over 500 ms, the dialog within 1.5 × the time before"
for rows in $rows_list; do
  for kind in chain project; do
    grep -E "^  $rows-$kind-" "$work/figures.txt" >"$work/subset.txt" 2>/dev/null || continue
    range() { bench_range "$1" "$work/subset.txt"; }
    printf '  %-5s rows %-8s dialog %s ms; hover p50 %s, p95 %s, longest %s ms; waits over 0.5 s %s\n' \
      "$rows" "$kind" "$(range dialog_ms)" "$(range hover_p50)" "$(range hover_p95)" "$(range longest)" \
      "$(range over_500ms)"
  done
done
echo "hover steps of each measurement: $kept/"
