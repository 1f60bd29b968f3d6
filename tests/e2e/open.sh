# A long chain opened through the native dialog keeps the window answering (sourced by run.sh; uses
# its helpers and the real page built with its test driver; at 3,000 rows, or at the row counts
# OPEN_ROWS gives, e.g. OPEN_ROWS="3000 10000"; OPEN_ROWS= leaves it out). The project file is
# written with the page's own record code (bench/long_chain_file.mjs), its rows described unlike the
# seed chain's. After the Return that answers the open dialog, the first table row's pixels must
# change (the rows show); then for 15 s the pointer moves onto the activity bar's Help button and
# off it, a move every 250 ms, and each hover must repaint the button within 2 s, so that a window
# that stops answering fails on a slow machine too (bench/pixel_probe.c times each from outside;
# the half second a hover should take at most is bench/open_freeze.sh's target); at the end the diagram's box must show a drawing:
# at least 2 % of the pixels inside it other than its background colour.
open_watch_ms=15000
open_most_wait_ms=2000

open_value() { sed -nE "s/.*(^| )$2=([^ ]*).*/\\2/p" <<<"$1"; }
open_centre() { # "x,y,w,h" → "x,y"
  local x y w h
  IFS=, read -r x y w h <<<"$1"
  echo "$((x + w / 2)),$((y + h / 2))"
}
# The pixels inside a box of the screenshot (two pixels in from its edges) other than the most
# common colour there, and the box's size, as "drawn/all".
open_drawn() { # png, "x,y,w,h"
  local x y w h
  IFS=, read -r x y w h <<<"$2"
  convert "$1" -crop "$((w - 4))x$((h - 4))+$((x + 2))+$((y + 2))" +repage -format %c histogram:info:- 2>/dev/null |
    awk -F: '{n = $1 + 0; all += n; if (n > most) most = n} END {print all - most "/" all + 0}'
}

open_checks() {
  local rows=$1 name="open: $1 rows" main boxes dialog file="$work/long-$1.kestrane.json" shown hover drawn
  if ! node "$root/bench/long_chain_file.mjs" "$rows" "$file"; then
    fail "$name: the project file is written"
    return
  fi
  start_real_page "$name" || return
  if ! driver_boxes "$main" "row|hover|off|diagram"; then
    fail "$name: the driver says where the rows, the Help button and the diagram are" "$boxes"
    close_app "$main"
    return
  fi
  press "$main" ctrl+o
  if ! dialog=$(wait_window "^Open Project\$" 30); then
    fail "$name: Ctrl+O opens the native open dialog" "$(title_of "$main")"
    close_app "$main"
    return
  fi
  # Out of the way of the pixels watched: without a window manager it covers the window.
  xdotool windowsize "$dialog" 470 500 windowmove "$dialog" 805 0
  sleep 0.3
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key --window "$dialog" ctrl+l
  xdotool type --window "$dialog" --delay 5 "$file"
  sleep 0.3
  shown=$("$pixel_probe" --window "$main" --area "$(open_value "$boxes" row)" --timeout 60000 key:Return | tail -1)
  if [ "$(open_value "$shown" timeouts)" != 0 ]; then
    fail "$name: the rows show after the dialog's Return" "$shown"
    close_app "$main"
    return
  fi
  pass "$name: the rows show $(open_value "$shown" max) ms after the dialog's Return"
  hover=$("$pixel_probe" --window "$main" --area "$(open_value "$boxes" hover)" \
    --timeout "$open_watch_ms" --for "$open_watch_ms" --every 250 \
    "move:$(open_centre "$(open_value "$boxes" hover)")" "move:$(open_centre "$(open_value "$boxes" off)")")
  local summary slow
  summary=$(tail -1 <<<"$hover")
  slow=$(grep '^step=' <<<"$hover" | awk -v most="$open_most_wait_ms" \
    '{split($3, a, "="); if (a[2] == "timeout" || a[2] + 0 > most) print}' | head -5 | tr '\n' ';')
  if [ -z "$slow" ] && [ "$(open_value "$summary" timeouts)" = 0 ]; then
    pass "$name: every hover in the 15 s after is answered within 2 s ($summary)"
  else
    fail "$name: every hover in the 15 s after is answered within 2 s" "$summary; $slow"
  fi
  local shot="$shots/open-$rows.png"
  import -window "$main" "$shot"
  drawn=$(open_drawn "$shot" "$(open_value "$boxes" diagram)")
  [[ $drawn == [0-9]*/[0-9]* ]] || drawn=0/1
  check "$name: the diagram's box shows a drawing ($drawn pixels not its background, $shot)" \
    test "$((${drawn%/*} * 50))" -ge "${drawn#*/}"
  step_check "$main" 1 "^e2e-state name=Long chain $rows .* rows=$rows " 10 "$name: the store holds the opened chain"
  close_and_check "$main" "$name"
}

if [ -n "${OPEN_ROWS-3000}" ] && [ -n "$pixel_probe" ]; then
  for open_rows in ${OPEN_ROWS-3000}; do open_checks "$open_rows"; done
fi
