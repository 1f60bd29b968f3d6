#!/usr/bin/env bash
# End-to-end run of the real executable under a private Xvfb with a temporary HOME.
#
#   tests/e2e/run.sh [build folder]      (default: build/)
#
# 1. The product build (the embedded page of dist/): the window `main` opens with the title
#    "Kestrane Calculator" at 800 x 600, the page paints, and closing the window ends the
#    process with status 0.
# 2. A build against the check page of tests/e2e/page/ (built into <build>/e2e): the page's own
#    script exercises the bridge and reports through plugin:window|set_title, which the harness
#    reads from the window title; a message box, a save through the native dialog (outside the
#    home folder, extension appended), and a second start that finds the first run's local
#    storage.
# 3. A build against the real page built with its test driver (VITE_KESTRANE_E2E_DRIVER=1, into
#    <build>/e2e/real-page, host in <build>/e2e/real-host): the driver answers Alt+1 … Alt+5 with
#    steps against the application store and reports through the window title. The window
#    title follows the store's language; a save through saveProject goes through the native
#    dialog and writes the project file; a second start restores the project, its path and the
#    language from local storage; a second save goes to the remembered path without a dialog.
# 4. Without a display the host ends with status 101 and its message on the error stream.
#
# Every wait has a time limit; leftovers are killed on exit. Screenshots stay in <build>/e2e/.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
e2e_build="$build/e2e"
shots="$e2e_build/screenshots"
passed=0
failed=0

pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1${2:+: $2}"; failed=$((failed + 1)); }
check() { # name, then a command that must succeed
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

# --- builds -------------------------------------------------------------------------------
product="$build/kestrane-calculator"
if [ ! -x "$product" ]; then
  echo "e2e: $product is missing: run make host first" >&2
  fail "product executable built"
  finish
fi
mkdir -p "$e2e_build" "$shots"
if ! { cmake -S "$root" -B "$e2e_build" -DKESTRANE_DIST_DIR="$root/tests/e2e/page" >"$e2e_build/configure.log" &&
  cmake --build "$e2e_build" -j"$(nproc)" --target kestrane-calculator >"$e2e_build/build.log"; } 2>&1; then
  echo "e2e: the check-page build failed, see $e2e_build/*.log" >&2
  fail "check-page executable built"
  finish
fi
checker="$e2e_build/kestrane-calculator"
# The real page with its test driver, and a host that embeds it. Both builds are incremental.
real_page="$e2e_build/real-page"
real_build="$e2e_build/real-host"
real=""
if (cd "$root/ui" && VITE_KESTRANE_E2E_DRIVER=1 npx --no-install vite build --outDir "$real_page" \
  --emptyOutDir) >"$e2e_build/real-page.log" 2>&1 &&
  cmake -S "$root" -B "$real_build" -DKESTRANE_DIST_DIR="$real_page" >"$e2e_build/real-configure.log" 2>&1 &&
  cmake --build "$real_build" -j"$(nproc)" --target kestrane-calculator >"$e2e_build/real-build.log" 2>&1; then
  real="$real_build/kestrane-calculator"
else
  echo "e2e: the real-page build failed, see $e2e_build/real-*.log" >&2
  fail "real page: test build of the page and its host"
fi
cc -O2 -o "$e2e_build/wm_close" "$root/tests/e2e/wm_close.c" -lX11 || {
  fail "wm_close helper built"
  finish
}
# Times input from outside until the window's pixels change (the typing, open and report checks).
pixel_probe=""
if cc -O2 -o "$e2e_build/pixel_probe" "$root/bench/pixel_probe.c" -lX11 -lXtst -lXdamage; then
  pixel_probe="$e2e_build/pixel_probe"
else
  fail "the pixel probe built"
fi

# --- the environment: a private display and home ------------------------------------------
work=$(mktemp -d /tmp/kestrane-e2e.XXXXXX)
app_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  # ibus, when input_methods.sh left it running.
  [ -n "${ibus_pid:-}" ] && ibus exit >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The first free display of 90 … 140, or of KESTRANE_DISPLAYS ("first last") where given.
display=""
for n in $(seq ${KESTRANE_DISPLAYS:-90 140}); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    # -noreset: by default the server resets each time its last client leaves, and a host
    # started during that reset finds no display.
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      display=":$n"
      break
    fi
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
done
if [ -z "$display" ]; then
  fail "Xvfb started"
  finish
fi

export DISPLAY=$display
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
outside="$work/outside"
mkdir -p "$outside"

# --- helpers ------------------------------------------------------------------------------
start_app() { # executable
  "$1" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
}
# Waits (up to $2 seconds) for a visible window whose name matches the regular expression $1;
# prints its id.
wait_window() {
  local deadline=$((SECONDS + $2)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
window_gone() { # regex, seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
title_of() { xdotool getwindowname "$1" 2>/dev/null; }
wait_title() { # window, regex, seconds
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -lt $deadline ]; do
    title_of "$1" | grep -Eq -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
press() { # window, key
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --window "$1" "$2"
}
# Waits (up to $1 seconds) for the process to end, killing it after that; the exit status
# lands in $exit_status and the time it was seen ended (epoch ns) in $ended_at.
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
# Closes the window as a window manager would and waits (up to 15 s) for the process to end.
close_app() {
  "$e2e_build/wm_close" "$1"
  wait_app_end 15
}
# Pings the check page until its script answers (the window maps before the page has loaded).
wait_page() { # window, seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    press "$1" p
    wait_title "$1" "^e2e-ready$" 1 && return 0
  done
  return 1
}
# The window never appeared: report the host's last words and end it.
no_window() { # name
  local server="Xvfb running"
  kill -0 "$xvfb_pid" 2>/dev/null || server="Xvfb gone: $(tail -3 "$work/xvfb.log")"
  fail "$1: the window main appears" "$(tail -3 "$work/app.err") ($server)"
  kill -9 "$app_pid" 2>/dev/null
  app_pid=""
}
# Closes the window and checks the exit status.
close_and_check() { # window, name
  close_app "$1"
  check "$2: closing the window ends the process with status 0 ($exit_status)" test "$exit_status" = 0
}
colours() { convert "$1" -format "%k" info: 2>/dev/null || echo 0; }

# --- 1: the product build -----------------------------------------------------------------
start_app "$product"
# The configured title shows until the page sets its own; any title the page sets is fine.
if main=$(wait_window "." 30); then
  pass "product: the window main appears ($(title_of "$main"))"
  geometry=$(xdotool getwindowgeometry "$main" | awk '/Geometry/ {print $2}')
  check "product: 800 x 600 ($geometry)" test "$geometry" = "800x600"
  # The page paints within seconds; a loaded machine may take longer, so look until it has.
  n=0
  for _ in $(seq 30); do
    sleep 1
    import -window root "$shots/product.png"
    n=$(colours "$shots/product.png")
    [ "$n" -gt 8 ] && break
  done
  check "product: the page paints ($n colours, $shots/product.png)" test "$n" -gt 8
  close_and_check "$main" product
else
  no_window "product"
fi
rm -rf "$HOME" && mkdir -p "$HOME"

# --- 2: the check page --------------------------------------------------------------------
start_app "$checker"
if main=$(wait_window "^Kestrane Calculator$" 30); then
  pass "check page: the window main appears with the title Kestrane Calculator"
  check "check page: the page's script runs and answers" wait_page "$main" 20
  press "$main" r
  if wait_title "$main" "^e2e-checks PASS runs=1$" 15; then
    pass "check page: bridge checks pass and the page's set_title reaches the window"
  else
    fail "check page: bridge checks" "$(title_of "$main")"
  fi
  import -window root "$shots/checks.png"

  press "$main" m
  if wait_title "$main" "^e2e-alert replaced$" 10 && box=$(wait_window "^Kestrane$" 10); then
    pass "check page: alert returns at once and shows the box titled Kestrane"
    import -window root "$shots/message.png"
    press "$box" Return
    check "check page: OK closes the box" window_gone "^Kestrane$" 10
  else
    fail "check page: message box" "$(title_of "$main")"
  fi

  press "$main" s
  if dialog=$(wait_window "^Save check file$" 15); then
    sleep 0.5
    import -window root "$shots/save-dialog.png"
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key --window "$dialog" ctrl+a
    xdotool type --window "$dialog" --delay 5 "$outside/e2e-note"
    xdotool key --window "$dialog" Return
    saved="$outside/e2e-note.kestrane.json"
    if wait_title "$main" "^e2e-saved ok " 15; then
      pass "check page: save dialog answers the path and the page writes and reads it back"
    else
      fail "check page: save through the dialog" "$(title_of "$main")"
    fi
    check "check page: the typed name got the first filter's extension" test -f "$saved"
    check "check page: the file holds what the page wrote" grep -q '"saved":"through the dialog"' "$saved"
  else
    fail "check page: save dialog appears"
  fi

  close_and_check "$main" "check page"
else
  no_window "check page"
fi

# Second start: local storage of the first run is there again.
start_app "$checker"
if main=$(wait_window "^Kestrane Calculator$" 30); then
  wait_page "$main" 20
  press "$main" r
  if wait_title "$main" "^e2e-checks PASS runs=2$" 15; then
    pass "restart: local storage from the first run is there"
  else
    fail "restart: local storage" "$(title_of "$main")"
  fi
  close_and_check "$main" restart
else
  no_window "restart"
fi

# --- 3: the real page ---------------------------------------------------------------------
# The driver's answer to a step: presses Alt+<digit> until the title matches (the window maps
# before the page has loaded, and a key sent before the driver listens is lost).
driver_step() { # window, digit, regex, seconds
  local deadline=$((SECONDS + $4))
  while [ $SECONDS -lt $deadline ]; do
    press "$1" "alt+$2"
    wait_title "$1" "$3" 2 && return 0
  done
  return 1
}
# Runs one step and checks the title it leads to; prints the title on failure.
step_check() { # window, digit, regex, seconds, name
  if driver_step "$1" "$2" "$3" "$4"; then pass "$5"; else fail "$5" "$(title_of "$1")"; fi
}
file_layout() { # path: the project-file layout, checked on the bytes themselves
  [ "$(head -n 1 "$1")" = "{" ] &&
    [ "$(sed -n 2p "$1")" = '  "version": 6,' ] &&
    [ -n "$(tail -c 1 "$1")" ] &&
    ! grep -Evq '^(  )*[^ ]' "$1"
}
english="Kestrane Calculator"
chinese="Kestrane 计算"
# Starts the real page's test build with a fresh HOME and waits for its window ($main); fails,
# telling it under the name given, when there is no such build or no window.
start_real_page() { # name
  if [ -z "$real" ]; then
    fail "$1: the real page's test build is needed"
    return 1
  fi
  rm -rf "$HOME" && mkdir -p "$HOME"
  start_app "$real"
  main=$(wait_window "^$english\$" 30) && return 0
  no_window "$1"
  return 1
}
# Asks the driver where the window's boxes are (Ctrl+Alt+B) until it names each of the boxes
# given (names joined by "|"), for at most 30 s: the window maps before the page has loaded, and
# the diagram follows the page's first frames. Leaves the driver's line in $boxes; fails when a
# box is still not named.
driver_boxes() { # window, names
  local deadline=$((SECONDS + 30))
  until boxes=$(title_of "$1") && [[ $boxes == "e2e-boxes "* ]] && ! [[ $boxes =~ ($2)=none ]] ||
    [ $SECONDS -ge $deadline ]; do
    press "$1" ctrl+alt+b
    sleep 0.5
  done
  [[ $boxes == "e2e-boxes "* ]] && ! [[ $boxes =~ ($2)=none ]]
}
saved="$HOME/e2e-save.kestrane.json"
rm -rf "$HOME" && mkdir -p "$HOME"
if [ -n "$real" ]; then
  check "real page: the normal page build holds no test driver" \
    bash -c '! grep -rqF "e2e-state" "$1" && grep -rqF "e2e-state" "$2"' _ "$root/dist" "$real_page"
  start_app "$real"
  if main=$(wait_window "^$english\$" 30); then
    pass "real page: the window main appears with the title $english"
    step_check "$main" 1 "^e2e-state name=.+ path=none dirty=false locale=en-US " 30 \
      "real page: the driver answers; a fresh start has no file path, is clean and in English"
    step_check "$main" 2 "^$chinese\$" 10 "real page: setLocale(zh-CN) sets the window title $chinese"
    sleep 1
    import -window root "$shots/real-page-zh.png"
    step_check "$main" 3 "^$english\$" 10 "real page: setLocale(en-US) sets the window title $english"
    sleep 1
    import -window root "$shots/real-page-en.png"
    n=$(colours "$shots/real-page-en.png")
    check "real page: the layout paints ($n colours, $shots/real-page-en.png)" test "$n" -gt 8
    driver_step "$main" 2 "^$chinese\$" 10

    # The save in Chinese: the dialog carries the translated title.
    press "$main" alt+4
    if dialog=$(wait_window "^保存项目\$" 15); then
      pass "real page: saveProject opens the native save dialog titled 保存项目"
      sleep 0.5
      import -window root "$shots/real-save-dialog.png"
      xdotool windowfocus --sync "$dialog" 2>/dev/null
      xdotool key --window "$dialog" ctrl+a
      xdotool type --window "$dialog" --delay 5 "$HOME/e2e-save"
      xdotool key --window "$dialog" Return
      if wait_title "$main" "^e2e-saved saved path=$saved stored=$saved was-dirty=true dirty=false " 15; then
        pass "real page: the save answers the typed path (extension appended); the store keeps it and is clean"
      else
        fail "real page: save through the dialog" "$(title_of "$main")"
      fi
      # A new project's records keep their creation key order; reading normalises them into
      # their own order, so here the text read back may differ from itself in member order only.
      check "real page: the file is what serializeProject gives and reads back to the same project ($(title_of "$main"))" \
        bash -c 'xdotool getwindowname "$1" | grep -Eq " layout=same file=same roundtrip=(same|reordered)$"' _ "$main"
      check "real page: the file is written" test -f "$saved"
      check "real page: the file has the project-file layout" file_layout "$saved"
      check "real page: the file holds the project name and the row text as UTF-8" \
        bash -c 'grep -qF "\"projectName\": \"e2e-bracket\"," "$1" && grep -qF "垫片 gasket ±0.1" "$1"' _ "$saved"
    else
      fail "real page: the save dialog appears" "$(title_of "$main")"
    fi
    close_and_check "$main" "real page"
  else
    no_window "real page"
  fi

  # Second start: the project, its path, the clean flag and the language come back.
  start_app "$real"
  if main=$(wait_window "^$chinese\$" 30); then
    pass "real page restart: the window title is $chinese from the restored language"
    step_check "$main" 1 \
      "^e2e-state name=e2e-bracket path=$saved dirty=false locale=zh-CN rows=[0-9]+ last=12.5/0.1$" 30 \
      "real page restart: project, file path, clean flag and language restored"
    step_check "$main" 5 "^e2e-saved saved path=$saved stored=$saved was-dirty=true dirty=false layout=same file=same roundtrip=same$" 15 \
      "real page restart: a second save goes to the remembered path without a dialog, byte for byte as read back"
    check "real page restart: the file holds the new name" grep -qF '"projectName": "e2e-bracket-2",' "$saved"
    step_check "$main" 3 "^$english\$" 10 "real page restart: setLocale(en-US) sets the window title $english"
    close_and_check "$main" "real page restart"
  else
    no_window "real page restart"
  fi
fi

source "$root/tests/e2e/reports.sh"
source "$root/tests/e2e/shell.sh"
source "$root/tests/e2e/help.sh"
source "$root/tests/e2e/main_road.sh"
source "$root/tests/e2e/close.sh"
# Typing into the real window at 25 characters a second, then clicking the next field, and
# figures keyed into number fields at 15 keys a second, each followed 50 ms later by a click
# into the next field, on the seed chain and on 300 rows (TYPING_ROWS adds longer chains, e.g.
# TYPING_ROWS=3000); and a run of Tabs and keys ending in a click, 8 to 150 ms between the events,
# on a page as it is and on one made slower a key.
source "$root/tests/e2e/typing.sh"
# A chain of 3,000 rows opened through the native dialog keeps the window answering for the
# 15 s after and shows its diagram (OPEN_ROWS gives other row counts).
source "$root/tests/e2e/open.sh"
# The export button pressed on a chain of 3,000 rows keeps the window answering until the save
# dialog comes (only with REPORT_ROWS=3000).
source "$root/tests/e2e/report_wait.sh"
# Typing under LANG=zh_CN.UTF-8 with XIM, with ibus as a GTK module and with ibus as an XIM
# server: what is typed is drawn, and what the pinyin engine commits lands in the field clicked.
source "$root/tests/e2e/input_methods.sh"

# --- 4: a start-up failure ----------------------------------------------------------------
env -u DISPLAY timeout 20 "$checker" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
check "no display: exit status 101 ($status)" test "$status" = 101
check "no display: the failure is on the error stream" \
  grep -q "error while running the Kestrane application: cannot open the display" "$work/nodisplay.err"

finish
