#!/usr/bin/env bash
# A fast scroll of the chain table as the user sees it (no pass/fail): in the real window under a
# private Xvfb, a chain restored at start, the pointer over its table, then WHEELS (default 40)
# clicks of the mouse wheel down, GAP ms (default 5) apart, sent through the X server while the
# table's part of the window (less the strips where the scroll area's bars show) is grabbed over
# and over (bench/pixel_probe.c --blank) until its pixels have been still for 2 s. Printed for
# each chain of ROWS (default "seed 140 10000": 140 rows are drawn whole, a longer chain only near
# the view, the seed chain is timed for the pointer onto the table only), ROUNDS rounds (default 3):
#
#   blank_ms        the longest stretch during which part of the table showed no row: 40 pixel
#                   lines or more in a row each of one colour across the table (more than a row's
#                   height: a drawn row has field borders on every line but the few between rows)
#   blank_total_ms  all such stretches together
#   drawn_ms        from the last wheel click until the rows in view were drawn for good (the end
#                   of the last blank stretch; 0 when none lasted past the click)
#   settled_ms      from the last wheel click until the table's pixels last changed (the scroll
#                   and its drawing over)
#   scrolled_px     how far the table's scroll area moved (the page's own answer, after)
#
# and before the wheel, the pointer onto the table: the pointer brought onto the table from
# outside its scroll area as for the wheel, and from 0.1 s after it came moved onto the activity
# bar's Help button and off it again (onto the bar below it) every 250 ms for 5 s, each move
# timed (bench/pixel_probe.c) until the button's pixels change, as the hover probe of
# bench/open_freeze.sh does:
#
#   onto_first_ms   the wait of the first move, the window's first answer after the pointer came
#                   onto the table (the scroll area shows its bars then, and hides them 0.6 s
#                   after the pointer has left)
#   onto_max_ms     the longest wait of the 5 s
#   onto_p50_ms     their median
#
# Each chain is kept by the page as its current project (a fresh HOME), the window closed as a
# window manager closes it and the host started again, so that the chain is the one restored at
# start; the window is WINDOW (default 1280x800), left alone 2 s, and the pointer brought onto the
# table from outside its scroll area, as a hand brings it, 2 s before the wheel. Beside
# them, the floor of the same machine in the same round: the same wheel over a bare WebKitGTK
# window (policy never, as the product's) that holds a plain table of 10,000 rows of text in a
# scroll box (bench/floor-page/list.html), every row in the page; for the pointer onto the table,
# a bare window with a plain table of 140 rows in a scroll box beside a bar with one button that
# changes colour under the pointer (bench/floor-page/hover.html), timed the same way.
#
#   bench/scroll_pixels.sh [build folder]     (needs make host first)
# KESTRANE_DISPLAYS the Xvfb display range ("first last", default "141 190"); BENCH_DEBUG=1 keeps
# the probe's trace of each run (the clicks and every change of the table's pixels, with the
# tallest stretch of one-colour lines in it) and a screenshot after it in <build>/bench/scroll-pixels/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${ROUNDS:-3}
rows_list=${ROWS:-"seed 140 10000"}
wheels=${WHEELS:-40}
gap=${GAP:-5}
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
bench_window_size
bench_prepare_real

bench_session scroll
export HOME="$work/home"
probe="$build/start_probe"
pixels="$build/pixel_probe"
preload="$build/libwebview_settings_preload.so"
kept="$bench_dir/scroll-pixels"
mkdir -p "$kept"
cc -O2 -o "$work/wm_close" "$root/tests/e2e/wm_close.c" -lX11 || exit 1

value() { sed -nE "s/.*(^| )$2=([^ ]*).*/\\2/p" <<<"$1"; }
# The page's answer to a key of the probe page, through the window title.
answer() { # prefix, key
  xdotool windowfocus --sync "$window" 2>/dev/null
  "$probe" --watch "$window" --title "$1" --timeout 30 -- xdotool key "$2"
}
close_window() {
  "$work/wm_close" "$window"
  for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
# A fresh HOME, with a caret that does not blink (it would change pixels while nothing scrolls).
fresh_home() {
  rm -rf "$HOME" && mkdir -p "$HOME/.config/gtk-3.0"
  printf '[Settings]\ngtk-cursor-blink=false\n' >"$HOME/.config/gtk-3.0/settings.ini"
}
# The wheel over the point, the area watched: pixel_probe's --blank line. The pointer comes to
# the point as a hand moves it, through the X server from 40 px left of the area (outside the
# table's scroll area), so that the page sees it enter the table before the wheel turns. With
# BENCH_DEBUG the probe's trace (every click and every change of the area) stays in
# $kept/<label>.txt, and a screenshot of the window after it in $kept/<label>.png.
wheel() { # label, area, point
  local steps=() i out x=${3%,*} y=${3#*,} left=$((${2%%,*} - 40))
  for i in 0 1 2 3 4; do
    steps+=("free:move:$((left + (x - left) * i / 4)),$y" sleep:30)
  done
  "$pixels" --window "$window" --area "$2" --quiet "${steps[@]}" >/dev/null
  steps=()
  # What the pointer's coming starts (the scroll area shows its bars) is over before the wheel:
  # the page answers a key only once it has done it.
  sleep 1
  [[ $1 == floor-* ]] || answer bench-table alt+v >/dev/null
  sleep 1
  for i in $(seq "$wheels"); do
    steps+=(wheel:down)
    [ "$i" -lt "$wheels" ] && steps+=("sleep:$gap")
  done
  out=$("$pixels" --window "$window" --area "$2" --blank 40 --still 2000 --timeout 10000 \
    ${BENCH_DEBUG:+--trace} "${steps[@]}")
  if [ -n "${BENCH_DEBUG:-}" ]; then
    echo "$out" >"$kept/$1.txt"
    import -window "$window" "$kept/$1.png" 2>/dev/null
  fi
  tail -1 <<<"$out"
}
# The pointer onto the table, then the hover probe: the figures of onto_first_ms … above. The
# pointer first rests on the button once, so that its tooltip has been shown before (the first
# tooltip of a run lays the whole page out again: 0.8 s with 140 rows, wherever the pointer has
# been), then goes outside the area (a scroll area it leaves hides its bars 0.6 s later), and the
# page answers a key before the pointer comes.
onto() { # label, area, point, button box, box off the button
  local steps=() i out x y w h left=$((${2%%,*} - 40)) button off
  IFS=, read -r x y w h <<<"$4"
  button="$((x + w / 2)),$((y + h / 2))"
  IFS=, read -r x y w h <<<"$5"
  off="$((x + w / 2)),$((y + h / 2))"
  x=${3%,*} y=${3#*,}
  "$pixels" --window "$window" --area "$4" --quiet "free:move:$button" sleep:500 "free:move:$off" \
    sleep:500 "free:move:$left,$y" >/dev/null
  sleep 1
  [[ $1 == floor-* ]] || answer bench-table alt+v >/dev/null
  sleep 1
  for i in 0 1 2 3 4; do
    steps+=("free:move:$((left + (x - left) * i / 4)),$y" sleep:30)
  done
  steps+=(sleep:70)
  for i in $(seq 10); do steps+=("move:$button" "move:$off"); done
  out=$("$pixels" --window "$window" --area "$4" --every 250 --timeout 10000 "${steps[@]}")
  [ -n "${BENCH_DEBUG:-}" ] && echo "$out" >"$kept/$1-onto.txt"
  printf 'onto_first_ms=%s onto_max_ms=%s onto_p50_ms=%s' \
    "$(sed -nE '1s/.* ms=([0-9.]+|timeout).*/\1/p' <<<"$out")" "$(value "$(tail -1 <<<"$out")" max)" \
    "$(value "$(tail -1 <<<"$out")" p50)"
}
figures() { # pixel_probe's line
  local line=$1
  printf 'blank_ms=%s blank_total_ms=%s drawn_ms=%s settled_ms=%s' "$(value "$line" blank_ms)" \
    "$(value "$line" blank_total_ms)" "$(value "$line" drawn_ms)" "$(value "$line" settled_ms)"
  [ "$(value "$line" blank_at_end)" = 1 ] && printf ' (still blank at the end)'
}

# A bare WebKitGTK window (policy never, as the product's) of a floor page at the window's size,
# left alone 2 s; and its end.
floor_window() { # title, page
  if ! bench_launch "$1" env LD_PRELOAD= "$build/bare_webview" --acceleration=never \
    "$root/bench/floor-page/$2"; then
    echo "  floor: the bare window did not start ($start_line)"
    return 1
  fi
  xdotool windowsize --sync "$window" "$width" "$height" 2>/dev/null
  sleep 2
}
floor_close() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

floor() { # round
  local line onto_line
  floor_window floor-hover-ready hover.html || return
  # The table's box, less its scroll bar's strip; the button and the bar below it.
  onto_line=$(onto "floor-$1" "64,16,$((width - 96)),$((height - 32))" "$((width / 2)),$((height / 2))" \
    8,8,32,32 8,56,32,32)
  floor_close
  floor_window floor-list-ready list.html || return
  # The list fills the window; its scroll bar stays out of the area.
  line=$(wheel "floor-$1" "16,16,$((width - 48)),$((height - 32))" "$((width / 2)),$((height / 2))")
  printf '  %-22s %s %s load=%s\n' "floor-$1" "$onto_line" "$(figures "$line")" "$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' /)" |
    tee -a "$work/figures.txt"
  floor_close
}

chain() { # rows, round
  local rows=$1 key stored before after boxes onto_line line
  case $rows in seed) key="" ;; 140) key=alt+k ;; 10000) key=alt+l ;; *) echo "  $rows rows: not a chain the probe keeps"; return ;; esac
  fresh_home
  if [ -n "$key" ]; then
    if ! bench_start_real_kept; then
      echo "  $rows rows: the page did not start ($start_line)"
      return
    fi
    sleep 1
    stored=$(answer bench-stored "$key")
    close_window
    if [[ $stored != bench-stored* ]]; then
      echo "  $rows rows: the page did not keep the chain ($stored)"
      return
    fi
  fi
  if ! bench_start_real_kept; then
    echo "  $rows rows: the restoring start did not paint ($start_line)"
    return
  fi
  xdotool windowsize --sync "$window" "$width" "$height" 2>/dev/null
  sleep 2
  before=$(answer bench-table alt+v)
  boxes=$(answer bench-boxes alt+b)
  if [[ $before != bench-table* ]] || { [ -n "$key" ] && [ "$(value "$before" rows)" != "$rows" ]; } ||
    [ "$(value "$boxes" hover)" = none ]; then
    echo "  $rows rows: the page does not show the chain restored and the Help button ($before; $boxes)"
    close_window
    return
  fi
  onto_line=$(onto "$rows-$2" "$(value "$before" table)" "$(value "$before" point)" \
    "$(value "$boxes" hover)" "$(value "$boxes" off)")
  if [ -z "$key" ]; then
    printf '  %-22s %s load=%s\n' "$rows-$2" "$onto_line" "$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' /)" |
      tee -a "$work/figures.txt"
    close_window
    return
  fi
  line=$(wheel "$rows-$2" "$(value "$before" table)" "$(value "$before" point)")
  after=$(answer bench-table alt+v)
  printf '  %-22s %s %s scrolled_px=%s load=%s\n' "$rows-$2" "$onto_line" "$(figures "$line")" \
    "$(($(value "$after" top) - $(value "$before" top)))" "$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' /)" |
    tee -a "$work/figures.txt"
  close_window
}
# The probe page's host started as bench_start_real does, but on the HOME as it is.
bench_start_real_kept() {
  : >"$work/app.err"
  bench_launch bench-painted env LD_PRELOAD="$preload" "$real_host/kestrane-calculator"
}

echo "the pointer onto the chain table, then a fast scroll of it: $wheels wheel clicks down, $gap ms apart, the chain restored at start;" \
  "window ${width}x$height; $rounds rounds of $rows_list rows; load at the start $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$rounds"); do
  echo
  echo "round $r"
  floor "$r"
  for rows in $rows_list; do chain "$rows" "$r"; done
done

echo
echo "ranges over the rounds (min–max), ms"
for kind in floor $rows_list; do
  grep -E "^  $kind-" "$work/figures.txt" >"$work/subset.txt" 2>/dev/null || continue
  range() { bench_range "$1" "$work/subset.txt"; }
  label=$kind
  [ "$kind" = floor ] && label="floor (bare window)" || label="$kind rows"
  [ "$kind" = seed ] && label="seed chain"
  printf '  %-20s onto the table: first answer %s, longest %s, p50 %s' "$label" "$(range onto_first_ms)" \
    "$(range onto_max_ms)" "$(range onto_p50_ms)"
  [ "$kind" = seed ] && { echo; continue; }
  printf '; wheel: blank %s, all blank %s, drawn %s, settled %s%s\n' "$(range blank_ms)" \
    "$(range blank_total_ms)" "$(range drawn_ms)" "$(range settled_ms)" \
    "$([ "$kind" = floor ] || printf '; scrolled %s px' "$(range scrolled_px)")"
done
