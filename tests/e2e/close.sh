# Ending the host (sourced by run.sh; uses its helpers and variables).
#   1. Product build: closing the window while the native open dialog is up cancels the dialog
#      and ends the process with status 0.
#   2. Product build: SIGTERM and SIGINT end the process like a close of the window.
#   3. Check page: the close waits for the page's __kestraneBeforeClose (what it stores is
#      there at the next start), and no longer than 2 s for one that never settles.
#      A page whose script is busy for 30 s does not hold the close: the host ends within about
#      3 s and its web process with it.
#   4. Real page: a file that is no project, and one of 200 MB, leave the project as it was and
#      show the box.
# Every time, no process of the host's tree (the web view's web and network processes) is
# alive one second after the host has ended.
children_of() { ps -o pid= --ppid "$1" 2>/dev/null | tr -d ' ' | tr '\n' ' '; }
# The processes of the list still alive one second after the host ended.
survivors() { # pids
  local left=() pid
  sleep "$(awk -v t="$ended_at" -v now="$(date +%s%N)" 'BEGIN { d = 1 - (now - t) / 1e9; print (d > 0 ? d : 0) }')"
  for pid in $1; do
    case "$(ps -o stat= -p "$pid" 2>/dev/null)" in "" | Z*) ;; *) left+=("$pid") ;; esac
  done
  echo "${left[*]}"
}
# Starts the product and waits until its page has painted and its web process runs.
start_product() { # name
  start_app "$product"
  if ! main=$(wait_window "." 30); then
    no_window "$1"
    return 1
  fi
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(children_of "$app_pid" | wc -w)" -ge 2 ] && break
    sleep 0.2
  done
  sleep 2
  tree=$(children_of "$app_pid")
  check "$1: the web view's processes are the host's children ($tree)" test "$(echo "$tree" | wc -w)" -ge 2
}

close_checks() {
  rm -rf "$HOME" && mkdir -p "$HOME"
  if start_product "close with the open dialog up"; then
    # A key sent before the page listens is lost: press again until the dialog shows (a loaded
    # machine may take several seconds to show it).
    local tries
    for tries in 1 2 3 4 5; do
      press "$main" ctrl+o
      wait_window "^Open Project\$" 12 >/dev/null && break
    done
    if wait_window "^Open Project\$" 1 >/dev/null; then
      pass "close: Ctrl+O shows the native open dialog"
      "$e2e_build/wm_close" "$main"
      wait_app_end 6
      check "close: closing the window with the open dialog up ends the process with status 0 ($exit_status)" \
        test "$exit_status" = 0
      local left
      left=$(survivors "$tree")
      check "close: no process of the host's tree is alive 1 s after it ended (${left:-none})" test -z "$left"
    else
      fail "close: Ctrl+O shows the native open dialog"
      kill -9 "$app_pid" 2>/dev/null
      app_pid=""
    fi
  fi
  local signal
  for signal in TERM INT; do
    if start_product "SIG$signal"; then
      kill -s "$signal" "$app_pid"
      wait_app_end 6
      check "SIG$signal: the host ends ($exit_status)" test "$exit_status" != "still running"
      local left
      left=$(survivors "$tree")
      check "SIG$signal: no process of the host's tree is alive 1 s after it ended (${left:-none})" test -z "$left"
    fi
  done
}

# Closes the window and reports how long the process took to end, in ms ($close_ms).
timed_close() { # window
  local t0
  t0=$(date +%s%N)
  "$e2e_build/wm_close" "$1"
  wait_app_end 8
  close_ms=$(((ended_at - t0) / 1000000))
}

# Has the check page install its close hook; fails the check when it does not answer.
install_hook() { # window, key, kind
  local tries
  for tries in 1 2 3; do
    press "$1" "$2"
    wait_title "$1" "^e2e-hook $3\$" 5 && return 0
  done
  fail "before close: the check page installs its hook ($3)" "$(title_of "$1")"
}

before_close_checks() {
  rm -rf "$HOME" && mkdir -p "$HOME"
  start_app "$checker"
  if ! main=$(wait_window "^Kestrane Calculator$" 30); then
    no_window "before close"
    return
  fi
  wait_page "$main" 20
  install_hook "$main" b settle
  timed_close "$main"
  check "before close: the close waits for the page's hook and ends with status 0 ($exit_status, $close_ms ms)" \
    test "$exit_status" = 0 -a "$close_ms" -ge 600
  start_app "$checker"
  if main=$(wait_window "^Kestrane Calculator$" 30); then
    wait_page "$main" 20
    press "$main" k
    if wait_title "$main" "^e2e-stored settled [0-9]+$" 10; then
      pass "before close: what the hook stored is there at the next start"
    else
      fail "before close: what the hook stored is there at the next start" "$(title_of "$main")"
    fi
    install_hook "$main" n never
    timed_close "$main"
    check "before close: a hook that never settles holds the close 2 s at most ($exit_status, $close_ms ms)" \
      test "$exit_status" = 0 -a "$close_ms" -ge 1900 -a "$close_ms" -lt 4000
  else
    no_window "before close: restart"
  fi

  start_app "$checker"
  if main=$(wait_window "^Kestrane Calculator$" 30); then
    wait_page "$main" 20
    local tree
    tree=$(children_of "$app_pid")
    press "$main" z
    if wait_title "$main" "^e2e-busy$" 10; then
      timed_close "$main"
      check "busy page: the close ends the process with status 0 within 4 s ($exit_status, $close_ms ms)" \
        test "$exit_status" = 0 -a "$close_ms" -lt 4000
      local left
      left=$(survivors "$tree")
      check "busy page: no process of the host's tree is alive 1 s after it ended (${left:-none})" test -z "$left"
    else
      fail "busy page: the check page starts its busy script" "$(title_of "$main")"
      kill -9 "$app_pid" 2>/dev/null
      app_pid=""
    fi
  else
    no_window "busy page"
  fi
}

# Opens the file $1 through Ctrl+O and the native dialog: the message box shows (its screenshot
# is $2.png) and the driver's report is the one before.
open_refused() { # path, shot name, what the file is
  local tries dialog="" before
  before=$(title_of "$main")
  for tries in 1 2 3 4 5; do
    press "$main" ctrl+o
    dialog=$(wait_window "^Open Project\$" 12) && break
  done
  if [ -z "$dialog" ]; then
    fail "failed open: Ctrl+O shows the native open dialog"
    return
  fi
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key --window "$dialog" ctrl+l
  xdotool type --window "$dialog" --delay 5 "$1"
  xdotool key --window "$dialog" Return
  if box=$(wait_window "^Kestrane\$" 10); then
    pass "failed open: $3 shows the message box"
    sleep 0.5
    import -window root "$shots/$2.png"
    press "$box" Return
    window_gone "^Kestrane\$" 10
  else
    fail "failed open: $3 shows the message box"
  fi
  # The driver's report: name, path, dirty flag, language, rows and the last row's values.
  press "$main" alt+1
  sleep 1
  check "failed open: after $3 the project is as it was ($(title_of "$main"))" test "$(title_of "$main")" = "$before"
}

failed_open_checks() {
  [ -n "$real" ] || return
  rm -rf "$HOME" && mkdir -p "$HOME"
  local bad="$HOME/cut.kestrane.json" huge="$HOME/huge.kestrane.json"
  printf '{"version":6,"projectName":"cut","chains":[{"id":"c1","chainRows":[{"no":1,' >"$bad"
  # 200 MB that take no room on disk: refused for its size, unread.
  truncate -s 200M "$huge"
  start_app "$real"
  if ! main=$(wait_window "^$english\$" 30); then
    no_window "failed open"
    return
  fi
  step_check "$main" 1 "^e2e-state name=.+ path=none " 30 "failed open: the driver answers"
  open_refused "$bad" failed-open "a truncated file"
  open_refused "$huge" failed-open-huge "a file of 200 MB"
  close_and_check "$main" "failed open"
}

close_checks
before_close_checks
failed_open_checks
