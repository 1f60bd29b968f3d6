# Typing that lands where it was typed (sourced by run.sh; uses its helpers and the real page
# built with its test driver). With real key and pointer events: 30 characters typed at 25 a
# second into the first row's description, a pause of 0.1 s, a click into the second row's
# description and typing there, then a click into the first row's nominal. Every character must
# be in the field it was typed into and every nominal unchanged: a page that is busy for too long
# on a keystroke lets WebKit deliver the click ahead of keys typed before it, so the last
# characters would land in the next field. On the seed chain, on 300 rows and (TYPING_ROWS) on
# more. The steps of ui/testing/typingDriver.ts answer Ctrl+Alt+<letter>.
typing_first="qwertyuiopasdfghjklzxcvbnmqwer"
typing_second="mnbvcxzlkjhgfdsa"

# One key of the typing line.
typing_value() { # line, key
  sed -nE "s/.* $2=([^ ]*)( .*|$)/\\1/p" <<<"$1"
}
# The field's text after typing holds the typed text in one piece, and nothing else changed.
typing_landed() { # before, after, typed
  [[ $2 == *"$3"* ]] && [ "${2/"$3"/}" = "$1" ]
}
# A fresh report of the driver: the line once its report number has moved on.
typing_report() { # window
  local last next deadline=$((SECONDS + 30))
  last=$(typing_value "$(title_of "$1")" report)
  press "$1" ctrl+alt+q
  while [ $SECONDS -lt $deadline ]; do
    next=$(title_of "$1")
    if [[ $next == "e2e-typing "* ]] && [ "$(typing_value "$next" report)" != "$last" ]; then
      echo "$next"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# xdotool (3.20160805) waits half of --delay after a key's press and half after its release, so
# 25 characters a second are --delay 80.
typing_delay=80
typing_click() { # window, "x,y"
  xdotool mousemove --window "$1" "${2%,*}" "${2#*,}" click 1
}

typing_round() { # window, name
  local window=$1 name=$2 before after deadline
  before=$(title_of "$window")
  if [[ $before != "e2e-typing rows="* ]] || [ "$(typing_value "$before" d2)" = none ]; then
    fail "typing: $name: the fields are found" "$before"
    return
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null
  typing_click "$window" "$(typing_value "$before" d1)"
  # A focused field scrolls the table sideways in a narrow window: the fields are found again.
  sleep 0.5
  before=$(typing_report "$window") || before=""
  typing_click "$window" "$(typing_value "$before" d1)"
  xdotool type --delay "$typing_delay" "$typing_first"
  sleep 0.1
  typing_click "$window" "$(typing_value "$before" d2)"
  xdotool type --delay "$typing_delay" "$typing_second"
  typing_click "$window" "$(typing_value "$before" n1)"
  # The page may still be working off the keys: ask (the answer comes after them) until the
  # second text is complete, or as it stands after a minute.
  deadline=$((SECONDS + 60))
  while :; do
    after=$(typing_report "$window") || after=""
    if [[ $(typing_value "$after" desc2) == *"$typing_second"* ]] || [ $SECONDS -ge $deadline ]; then
      break
    fi
    sleep 0.5
  done
  import -window root "$shots/typing-$(tr ' ,' '--' <<<"$name").png"
  local landed=yes
  typing_landed "$(typing_value "$before" desc1)" "$(typing_value "$after" desc1)" "$typing_first" || landed=no
  check "typing: $name: the 30 characters typed at 25 a second are all in the first description" \
    test $landed = yes
  typing_landed "$(typing_value "$before" desc2)" "$(typing_value "$after" desc2)" "$typing_second" || landed=no
  check "typing: $name: what was typed after the click is all in the second description" \
    typing_landed "$(typing_value "$before" desc2)" "$(typing_value "$after" desc2)" "$typing_second"
  [ "$(typing_value "$before" nominals)" = "$(typing_value "$after" nominals)" ] || landed=no
  check "typing: $name: every nominal is unchanged" \
    test "$(typing_value "$before" nominals)" = "$(typing_value "$after" nominals)"
  if [ $landed = no ]; then
    echo "typing: $name: before: $before" >&2
    echo "typing: $name: after:  $after" >&2
  fi
}

typing_checks() {
  if [ -z "$real" ]; then
    fail "typing: the real page's test build is needed"
    return
  fi
  local main rows
  rm -rf "$HOME" && mkdir -p "$HOME"
  start_app "$real"
  if ! main=$(wait_window "^$english\$" 30); then
    no_window "typing"
    return
  fi
  # Wide enough that the chain table does not scroll sideways while a field is typed into.
  xdotool windowsize --sync "$main" 1280 760 2>/dev/null
  # The window maps before the page has loaded: ask until the driver answers.
  local deadline=$((SECONDS + 30))
  until [[ $(title_of "$main") == "e2e-typing rows=3 "* ]] || [ $SECONDS -ge $deadline ]; do
    press "$main" ctrl+alt+q
    sleep 0.5
  done
  if wait_title "$main" "^e2e-typing rows=3 " 1; then
    typing_round "$main" "seed chain"
  else
    fail "typing: seed chain: the driver answers" "$(title_of "$main")"
  fi
  for rows in 300 ${TYPING_ROWS:-}; do
    if [ "$rows" = 300 ]; then press "$main" ctrl+alt+m; else press "$main" ctrl+alt+x; fi
    if wait_title "$main" "^e2e-typing rows=$rows " 180; then
      typing_round "$main" "$rows rows"
    else
      fail "typing: $rows rows: the chain is loaded" "$(title_of "$main")"
    fi
  done
  close_and_check "$main" "typing"
}

typing_checks
