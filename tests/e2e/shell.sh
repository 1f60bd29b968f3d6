# The top menu's file shortcuts and the update check inside the real host. Sourced by run.sh
# after its real-page section; uses its helpers and variables.
#
# A release server on 127.0.0.1 (release_server.mjs) answers both release addresses and logs
# every request. A test build of the real page with its driver points the two release hosts at
# it; the real-page host's build folder is reconfigured to embed that build (only the asset
# table is rebuilt; the real-page section points it back at its own page on the next run).
#   1. First start: the start-up check asks the server once and opens "Update available".
#   2. Second start within the hour: the dialog opens again and the server is asked nothing.
#   3. Help > Check for Updates asks the server again and opens the dialog.
#   4. Ctrl+S typed in the Project Settings name field saves through the native save dialog
#      and types nothing into the field; Ctrl+O opens a project through the native open dialog.
release_pid=""
release_requests() { wc -l <"$work/release-requests" | tr -d ' '; }
# Presses a key once in the window and checks the shell report (Alt+7) it leads to.
shell_after() { # window, key, regex, name
  press "$1" "$2"
  step_check "$1" 7 "$3" 15 "$4"
}
# Escape closes a dialog. A key can be lost like the driver's own keys (which driver_step
# presses again), and a second Escape does nothing once the dialog is closed: it is pressed
# again, up to three times, while the page still reports the dialog.
shell_escape() { # window, regex, name
  local tries
  for tries in 1 2 3; do
    press "$1" Escape
    driver_step "$1" 7 "$2" 6 && break
  done
  if [[ "$(title_of "$1")" =~ $2 ]]; then pass "$3"; else fail "$3" "$(title_of "$1")"; fi
}

shell_checks() {
  if [ -z "$real" ]; then
    fail "shell: the real page's test build is needed"
    return
  fi
  rm -f "$work/release-port"
  node "$root/tests/e2e/release_server.mjs" "$work/release-port" "$work/release-requests" &
  release_pid=$!
  local deadline=$((SECONDS + 10))
  while [ ! -s "$work/release-port" ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if [ ! -s "$work/release-port" ]; then
    fail "shell: the release server starts"
    return
  fi
  local release_host="127.0.0.1:$(cat "$work/release-port")"
  local page="$e2e_build/update-page"
  if ! { (cd "$root/ui" && VITE_KESTRANE_E2E_DRIVER=1 VITE_KESTRANE_CONTENT_HOST="$release_host" \
    VITE_KESTRANE_WEB_HOST="$release_host" npx --no-install vite build --outDir "$page" \
    --emptyOutDir) >"$e2e_build/update-page.log" 2>&1 &&
    cmake -S "$root" -B "$real_build" -DKESTRANE_DIST_DIR="$page" >"$e2e_build/update-configure.log" 2>&1 &&
    cmake --build "$real_build" -j"$(nproc)" --target kestrane-calculator >"$e2e_build/update-build.log" 2>&1; }; then
    fail "shell: the test build against the release server" "see $e2e_build/update-*.log"
    return
  fi
  check "shell: the test build points the release addresses at the release server" \
    grep -rqF "$release_host" "$page/assets"
  local app="$real_build/kestrane-calculator"
  local update="^e2e-shell dialogs=Update available "
  rm -rf "$HOME" && mkdir -p "$HOME"

  start_app "$app"
  if ! main=$(wait_window "^$english\$" 30); then
    no_window "shell: first start"
    return
  fi
  step_check "$main" 7 "$update" 30 "shell: the start-up check finds 9.9.0 and opens Update available"
  # The web view may paint a moment after the page has changed, more so on a loaded machine.
  sleep 2
  import -window root "$shots/update-dialog.png"
  check "shell: the start-up check asked the server once, through the manifest address" \
    test "$(release_requests)" = 1 -a "$(cat "$work/release-requests")" = "GET /kestrane/latest.json"
  shell_escape "$main" "^e2e-shell dialogs=none " "shell: Escape closes the update dialog"
  close_and_check "$main" "shell: first start"

  start_app "$app"
  if ! main=$(wait_window "^$english\$" 30); then
    no_window "shell: second start"
    return
  fi
  step_check "$main" 7 "$update" 30 "shell: a second start within the hour opens the dialog again"
  press "$main" d
  sleep 2
  import -window root "$shots/update-dialog-dark.png"
  check "shell: the second start asked the server nothing ($(release_requests) requests in all)" \
    test "$(release_requests)" = 1
  shell_escape "$main" "^e2e-shell dialogs=none " "shell: the dialog closes"
  shell_after "$main" alt+8 "$update" "shell: Help > Check for Updates opens the dialog"
  sleep 2
  import -window root "$shots/menu-update-dialog.png"
  check "shell: the Help-menu check asked the server again ($(release_requests) requests in all)" \
    test "$(release_requests)" = 2
  shell_escape "$main" "^e2e-shell dialogs=none " "shell: the menu's dialog closes"

  # Ctrl+S in a text field: the native save dialog, and no letter in the field.
  local field="^e2e-shell dialogs=Project Settings focus=project-settings-name value=Untitled Project\$"
  shell_after "$main" alt+9 "$field" "shell: Project Settings opens with its name field focused"
  local saved="$HOME/shell-save.kestrane.json"
  press "$main" ctrl+s
  if dialog=$(wait_window "^Save Project\$" 15); then
    pass "shell: Ctrl+S in the name field opens the native save dialog"
    sleep 0.5
    import -window root "$shots/shell-save-dialog.png"
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key --window "$dialog" ctrl+a
    xdotool type --window "$dialog" --delay 5 "$HOME/shell-save"
    xdotool key --window "$dialog" Return
    local deadline=$((SECONDS + 15))
    while [ ! -s "$saved" ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    check "shell: the save writes the project file" file_layout "$saved"
    step_check "$main" 7 "$field" 15 "shell: the name field holds no typed s"
  else
    fail "shell: Ctrl+S opens the native save dialog" "$(title_of "$main")"
  fi
  shell_escape "$main" "^e2e-shell dialogs=none " "shell: Project Settings closes"

  # Ctrl+O: the native open dialog loads the chosen project.
  local opened="$HOME/shell-open.kestrane.json"
  printf '{"version":6,"projectName":"e2e-opened","chains":[{"id":"c1","header":{"interfaceId":"7"}}]}' >"$opened"
  press "$main" ctrl+o
  if dialog=$(wait_window "^Open Project\$" 15); then
    pass "shell: Ctrl+O opens the native open dialog"
    sleep 0.5
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key --window "$dialog" ctrl+l
    xdotool type --window "$dialog" --delay 5 "$opened"
    xdotool key --window "$dialog" Return
    step_check "$main" 1 "^e2e-state name=e2e-opened path=$opened dirty=false " 15 \
      "shell: the chosen project is loaded with its path"
  else
    fail "shell: Ctrl+O opens the native open dialog" "$(title_of "$main")"
  fi
  close_and_check "$main" "shell: second start"
}

shell_checks
[ -n "$release_pid" ] && kill "$release_pid" 2>/dev/null
wait "$release_pid" 2>/dev/null
release_pid=""
