# The window keeps answering while a long chain's report is built (sourced by run.sh; uses its
# helpers and the real page built with its test driver; only with REPORT_ROWS=3000, or 300: the
# chain lengths the typing driver loads). The chain is loaded, the export button pressed with
# the pointer, and from that click until the native save dialog "Export PDF" shows, the pointer
# moves onto the activity bar's Help button and off it, a move every 250 ms; each hover must
# repaint the button within 2 s (bench/pixel_probe.c times each from outside; the half second a
# hover should take at most is bench/report_freeze.sh's target). The dialog must
# come, and once cancelled the button is ready again.
report_most_wait_ms=2000

report_wait_checks() {
  local rows=$1 name="report: $1 rows" main boxes where export_at key hover_pid hover summary slow
  case $rows in 300) key=ctrl+alt+m ;; 3000) key=ctrl+alt+x ;; *)
    fail "$name: the driver loads 300 or 3000 rows"
    return
    ;;
  esac
  start_real_page "$name" || return
  # The window maps before the page has loaded: ask until the driver answers, then load.
  local deadline=$((SECONDS + 30))
  until [[ $(title_of "$main") == "e2e-typing rows="* ]] || [ $SECONDS -ge $deadline ]; do
    press "$main" ctrl+alt+q
    sleep 0.5
  done
  press "$main" "$key"
  if ! wait_title "$main" "^e2e-typing rows=$rows " 180; then
    fail "$name: the driver loads the chain" "$(title_of "$main")"
    close_app "$main"
    return
  fi
  if ! driver_boxes "$main" "hover|off" || ! driver_step "$main" 6 "^e2e-export-button x=[0-9]+ y=[0-9]+ busy=false$" 15; then
    fail "$name: the driver says where the Help button and the export button are" "$boxes"
    close_app "$main"
    return
  fi
  where=$(title_of "$main")
  export_at="$(sed -E 's/.* x=([0-9]+).*/\1/' <<<"$where"),$(sed -E 's/.* y=([0-9]+).*/\1/' <<<"$where")"
  "$pixel_probe" --window "$main" --area "$(open_value "$boxes" hover)" --timeout 120000 \
    --for 120000 --every 250 --first "click:$export_at" \
    "move:$(open_centre "$(open_value "$boxes" hover)")" "move:$(open_centre "$(open_value "$boxes" off)")" \
    >"$work/report-hover.txt" 2>&1 &
  hover_pid=$!
  if wait_window "^Export PDF\$" 120 >/dev/null; then
    pass "$name: the save dialog comes after the click"
  else
    fail "$name: the save dialog comes after the click" "$(title_of "$main")"
  fi
  kill -TERM "$hover_pid" 2>/dev/null
  wait "$hover_pid" 2>/dev/null
  hover=$(cat "$work/report-hover.txt")
  summary=$(tail -1 <<<"$hover")
  slow=$(grep '^step=' <<<"$hover" | awk -v most="$report_most_wait_ms" \
    '{split($3, a, "="); if (a[2] == "timeout" || a[2] + 0 > most) print}' | head -5 | tr '\n' ';')
  if [[ $summary == n=[1-9]* ]] && [ -z "$slow" ]; then
    pass "$name: every hover while the report is built is answered within 2 s ($summary)"
  else
    fail "$name: every hover while the report is built is answered within 2 s" "$summary; $slow"
  fi
  if dialog=$(wait_window "^Export PDF\$" 1); then
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key --window "$dialog" Escape
    window_gone "^Export PDF\$" 10
  fi
  step_check "$main" 6 "^e2e-export-button x=[0-9]+ y=[0-9]+ busy=false$" 15 \
    "$name: after the cancelled dialog the button is ready again"
  close_and_check "$main" "$name"
}

if [ -n "${REPORT_ROWS:-}" ] && [ -n "$pixel_probe" ]; then
  for report_rows in $REPORT_ROWS; do report_wait_checks "$report_rows"; done
fi
