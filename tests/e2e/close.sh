# Ending the host (sourced by run.sh; uses its helpers and variables), with the product build:
#   1. Closing the window while the native open dialog is up cancels the dialog and ends the
#      process with status 0.
#   2. SIGTERM and SIGINT end the process like a close of the window.
# Every time, no process of the host's tree (the web view's web and network processes) is
# alive one second after the host has ended.
children_of() { ps -o pid= --ppid "$1" 2>/dev/null | tr -d ' ' | tr '\n' ' '; }
# Waits (up to $1 seconds) for the app to end; sets exit_status and ended_at (epoch ns).
wait_app_end() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$app_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.02; done
  ended_at=$(date +%s%N)
  if kill -0 "$app_pid" 2>/dev/null; then
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null
    exit_status="still running"
  else
    wait "$app_pid"
    exit_status=$?
  fi
  app_pid=""
}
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
    # A key sent before the page listens is lost: press again until the dialog shows.
    local tries
    for tries in 1 2 3 4 5; do
      press "$main" ctrl+o
      wait_window "^Open Project\$" 5 >/dev/null && break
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

close_checks
