# Typing and figures that land where they were typed (sourced by run.sh; uses its helpers and the real page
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
# A fresh report of the driver: the line once its report number has moved on; the typing line
# (Ctrl+Alt+Q) unless another key and the start of its line are given.
typing_report() { # window [, key, start of the line]
  local key=${2:-ctrl+alt+q} start=${3:-e2e-typing } last next deadline=$((SECONDS + 30))
  last=$(typing_value "$(title_of "$1")" report)
  press "$1" "$key"
  while [ $SECONDS -lt $deadline ]; do
    next=$(title_of "$1")
    if [[ $next == "$start"* ]] && [ "$(typing_value "$next" report)" != "$last" ]; then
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

# --- figures ------------------------------------------------------------------------------
# Figures keyed into the number fields at 15 keys a second, as from a drawing, each followed
# 50 ms after its last key by a click into the next field: the limits, the target Cpk, the first
# row's nominal and tolerance, the second row's nominal and the fit row's hole and shaft
# nominals (the driver's Ctrl+Alt+I and Ctrl+Alt+U, see ui/testing/typingDriver.ts). Once into
# emptied fields, once with Ctrl+A over what they hold. Every figure must be exactly in its field
# and nothing else in the chain changed.
figure_fields="lsl usl cpk n1 t1 n2 hole shaft"
figures_plain="-0.875 0.625 1.33 12.75 0.275 7.75 25.125 24.875"
figures_select="-1.25 0.875 1.67 8.125 0.125 6.5 30.25 29.75"

# A fresh report of the driver's figures line after the key $2 (ctrl+alt+i or ctrl+alt+u).
figures_report() { typing_report "$1" "$2" "e2e-figures "; }
# The field's centre and stored value from a figures line: "x,y=value".
figure_at() { typing_value "$1" "$2" | cut -d= -f1; }
figure_of() { typing_value "$1" "$2" | cut -d= -f2-; }

# xdotool's steps for the whole run: a click into the first field, then each figure a key at a
# time (press and release 20 ms apart, a key every 67 ms: 15 a second), 50 ms, a click into the
# next field (the first row's description after the last).
figures_steps() { # window, report line, ctrl+a (yes/no), figures…
  local window=$1 line=$2 select=$3 at i=0 c key
  shift 3
  local -a figures=("$@") names
  read -ra names <<<"$figure_fields"
  at=$(figure_at "$line" "${names[0]}")
  printf '%s\n' mousemove --window "$window" "${at%,*}" "${at#*,}" click 1 sleep 0.3
  for i in "${!figures[@]}"; do
    [ "$select" = yes ] && printf '%s\n' key --delay 20 ctrl+a sleep 0.047
    local text=${figures[$i]}
    for ((c = 0; c < ${#text}; c++)); do
      case ${text:c:1} in
        -) key=minus ;;
        .) key=period ;;
        *) key=${text:c:1} ;;
      esac
      printf '%s\n' key --delay 20 "$key"
      if ((c + 1 < ${#text})); then printf '%s\n' sleep 0.047; else printf '%s\n' sleep 0.05; fi
    done
    if ((i + 1 < ${#figures[@]})); then at=$(figure_at "$line" "${names[$((i + 1))]}"); else
      at=$(typing_value "$line" d1)
    fi
    printf '%s\n' mousemove --window "$window" "${at%,*}" "${at#*,}" click 1 sleep 0.2
  done
}

figures_round() { # window, name, ctrl+a (yes/no), figures…
  local window=$1 name=$2 select=$3 before after deadline started took
  shift 3
  local -a figures=("$@") names steps
  read -ra names <<<"$figure_fields"
  xdotool windowfocus --sync "$window" 2>/dev/null
  if [ "$select" = yes ]; then
    before=$(figures_report "$window" ctrl+alt+i) || before=""
  else
    before=$(figures_report "$window" ctrl+alt+u) || before=""
  fi
  if [[ $before != "e2e-figures "* ]] || [[ $before == *=none=* ]]; then
    fail "figures: $name: the fields are found" "$before"
    return
  fi
  mapfile -t steps < <(figures_steps "$window" "$before" "$select" "${figures[@]}")
  started=$(date +%s%N)
  xdotool "${steps[@]}"
  took=$((($(date +%s%N) - started) / 1000000))
  # The page may still be working off the keys: ask until the last figure is in, or a minute.
  deadline=$((SECONDS + 60))
  while :; do
    after=$(figures_report "$window" ctrl+alt+i) || after=""
    if [ "$(figure_of "$after" "${names[-1]}")" = "${figures[-1]}" ] || [ $SECONDS -ge $deadline ]; then
      break
    fi
    sleep 0.5
  done
  import -window root "$shots/figures-$(tr ' ,' '--' <<<"$name").png"
  local i wrong=""
  for i in "${!names[@]}"; do
    [ "$(figure_of "$after" "${names[$i]}")" = "${figures[$i]}" ] ||
      wrong+=" ${names[$i]}=$(figure_of "$after" "${names[$i]}") (typed ${figures[$i]})"
  done
  check "figures: $name: every figure is exactly in its field${wrong:+:$wrong}" test -z "$wrong"
  check "figures: $name: nothing else in the chain changed" \
    test "$(typing_value "$before" rest)" = "$(typing_value "$after" rest)"
  echo "figures: $name: ${#steps[@]} steps sent in $took ms"
  if [ -n "$wrong" ]; then
    echo "figures: $name: before: $before" >&2
    echo "figures: $name: after:  $after" >&2
  fi
}

figures_rounds() { # window, name
  figures_round "$1" "$2, into emptied fields" no $figures_plain
  figures_round "$1" "$2, over Ctrl+A" yes $figures_select
}

# --- input the page never hears of ----------------------------------------------------------
# The release of a right-click goes to the context menu and never reaches the page, nor do keys
# and clicks a menu, a dialog or the emoji picker takes: nothing may wait for them. After a
# right-click held 0.15 s and Escape, a key typed 0.3 s after a click into the first row's part
# field must show within 200 ms (the median of three tries, timed from outside by the pixel
# probe); waiting for the unreported release took 600 ms and more. And a word double-clicked
# just after figures typed into the upper limit (at 15 keys a second after a right-click, at 100
# a second without) must be replaced alone by the next key: a double click held behind the keys
# reached WebKit as a triple click, which selected the whole field.
gate_word_line() { typing_report "$1" ctrl+alt+v "e2e-word "; }

gate_key_round() { # window
  local window=$1 line x y w h i result ms=() median
  line=$(gate_word_line "$window") || line=""
  IFS=, read -r x y w h <<<"$(typing_value "$line" part)"
  if [ -z "$h" ] || [ -z "$pixel_probe" ]; then
    fail "input gate: the part field is found" "$line"
    return
  fi
  for i in 1 2 3; do
    xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2))
    xdotool mousedown 3 sleep 0.15 mouseup 3 sleep 0.3 key Escape sleep 1
    result=$("$pixel_probe" --window "$window" --area "$x,$y,$w,$h" --timeout 3000 \
      "free:click:$((x + w / 2)),$((y + h / 2))" sleep:300 key:5 | tail -1)
    ms+=("$(typing_value "$result" max)")
    sleep 0.3
  done
  median=$(printf '%s\n' "${ms[@]}" | sort -g | sed -n 2p)
  check "input gate: after a right-click and Escape a key 0.3 s after a click shows within 200 ms (${ms[*]} ms)" \
    awk -v ms="$median" 'BEGIN { exit !(ms != "n/a" && ms + 0 <= 200) }'
}

gate_word_round() { # window, name, right-click first (yes/no), figure, xdotool key delay, pause
  local window=$1 name=$2 right=$3 figure=$4 delay=$5 pause=$6 line word usl after figures deadline
  line=$(gate_word_line "$window") || line=""
  word=$(typing_value "$line" word)
  usl=$(typing_value "$line" usl)
  if [[ $word != [0-9]*,[0-9]* ]] || [[ $usl != [0-9]*,[0-9]* ]]; then
    fail "input gate: $name: the word and the upper limit are found" "$line"
    return
  fi
  if [ "$right" = yes ]; then
    xdotool mousemove --window "$window" "${usl%,*}" "${usl#*,}"
    xdotool mousedown 3 sleep 0.15 mouseup 3 sleep 0.3 key Escape sleep 1
  fi
  xdotool mousemove --window "$window" "${usl%,*}" "${usl#*,}" click 1 sleep 0.3 key ctrl+a
  xdotool type --delay "$delay" "$figure"
  sleep "$pause"
  xdotool mousemove --window "$window" "${word%,*}" "${word#*,}"
  xdotool click --repeat 2 --delay 60 1
  xdotool type --delay 66 Q
  deadline=$((SECONDS + 30))
  while :; do
    after=$(typing_report "$window") || after=""
    [[ $(typing_value "$after" desc1) == *Q* ]] || [ $SECONDS -ge $deadline ] || { sleep 0.3; continue; }
    break
  done
  figures=$(figures_report "$window" ctrl+alt+i) || figures=""
  check "input gate: $name: the double-clicked word alone is replaced ($(typing_value "$after" desc1))" \
    test "$(typing_value "$after" desc1)" = "Part_A_to_Q_B_edge"
  check "input gate: $name: the figure is in the upper limit ($(figure_of "$figures" usl))" \
    test "$(figure_of "$figures" usl)" = "$figure"
}

gate_rounds() { # window
  gate_key_round "$1"
  gate_word_round "$1" "1.25 at 15 keys a second after a right-click" yes 1.25 66 0.2
  gate_word_round "$1" "123456 at 100 keys a second" no 123456 10 0.01
}

# --- the focus after the unsaved-changes question ---------------------------------------------
# A letter typed into the first row's description makes the project unsaved, so Ctrl+O asks
# whether to save it first; answered with Escape, or with a click outside it, the question gives
# the focus back to the description: a letter typed 0.4 s later lands there, after the first.
# It had gone to the page's body (and a d there switches the theme).
focus_round() { # window
  local window=$1 before after
  before=$(typing_report "$window") || before=""
  if [ "$(typing_value "$before" d1)" = "" ] || [ "$(typing_value "$before" d1)" = none ]; then
    fail "focus: the first description is found" "$before"
    return
  fi
  typing_click "$window" "$(typing_value "$before" d1)"
  xdotool sleep 0.3 key End type x
  xdotool key ctrl+o
  step_check "$window" 7 "^e2e-shell dialogs=Unsaved Changes " 10 "focus: Ctrl+O asks about the unsaved changes"
  xdotool key Escape sleep 0.4 type y
  xdotool key ctrl+o
  step_check "$window" 7 "^e2e-shell dialogs=Unsaved Changes " 10 "focus: Ctrl+O asks again"
  # The overlay around the question, below the window's middle.
  xdotool mousemove --window "$window" 640 740 click 1 sleep 0.4 type z
  after=$(typing_report "$window") || after=""
  check "focus: the letters typed after Escape and after a click outside the question are in the description ($(typing_value "$after" desc1))" \
    typing_landed "$(typing_value "$before" desc1)" "$(typing_value "$after" desc1)" xyz
}

# --- a run of Tabs ---------------------------------------------------------------------------
# A click into the first row's part field; End, X, Tab, End, Y, Tab, Tab, 7, Shift+Tab,
# Shift+Tab, End, W; a click into the table's empty area: 150, 40 and 8 ms between the events,
# several times each, on the chain loaded afresh each time, and again with every key made to
# keep the page busy for 150 ms (the driver's Ctrl+Alt+1), far longer than the whole run takes to
# send. The last click must wait for every key before it however long the page takes to work
# through them: a click handed on ahead of the last keys left the W in no field. Every run must
# end as at 150 ms: the first row's description "Part A to base B edgeYW", its part code "AX" and
# the rest of the chain as after the first run at 150 ms (the 7 two Tabs after the description).
tabs_line() { typing_report "$1" ctrl+alt+y "e2e-tabs "; }

tabs_run() { # window, milliseconds between the events; prints the line after the run
  local window=$1 ms=$2 line x y w h empty
  line=$(typing_report "$window" ctrl+alt+z "e2e-tabs ") || line=""
  IFS=, read -r x y w h <<<"$(typing_value "$line" part)"
  empty=$(typing_value "$line" empty)
  if [ -z "$h" ] || [[ $empty != [0-9]*,[0-9]* ]]; then
    echo "the fields are not found: $line"
    return
  fi
  # xdotool waits half of --delay after a key's press and half after its release.
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1 \
    sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')" \
    key --delay "$ms" End X Tab End Y Tab Tab 7 shift+Tab shift+Tab End W \
    sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 2000 }')" \
    mousemove --window "$window" "${empty%,*}" "${empty#*,}" click 1
  # The report's key comes after every key of the run, and the page takes keys in order.
  tabs_line "$window" || echo "no report"
}

# The chain's digest after the first run at 150 ms, once a run has ended as it must.
tabs_expected=""

tabs_speed() { # window, name, milliseconds between the events, runs
  local window=$1 name=$2 ms=$3 runs=$4 i after wrong=""
  for ((i = 1; i <= runs; i++)); do
    after=$(tabs_run "$window" "$ms")
    if [ -z "$tabs_expected" ] && [ "$(typing_value "$after" desc1)" = "Part_A_to_base_B_edgeYW" ] &&
      [ "$(typing_value "$after" part1)" = AX ]; then
      tabs_expected=$(typing_value "$after" chain)
    fi
    if [ -z "$tabs_expected" ] || [ "$(typing_value "$after" chain)" != "$tabs_expected" ]; then
      wrong+=" run $i: part1=$(typing_value "$after" part1) desc1=$(typing_value "$after" desc1)"
      echo "tabs: $name: $ms ms, run $i: $after" >&2
    fi
  done
  import -window root "$shots/tabs-$(tr ' ,' '--' <<<"$name")-$ms-ms.png"
  check "tabs: $name: $ms ms between the events, $runs runs end with the description ...edgeYW and the chain as at 150 ms${wrong:+:$wrong}" \
    test -z "$wrong"
}

tabs_rounds() { # window, name
  local window=$1 name=$2 ms
  xdotool windowfocus --sync "$window" 2>/dev/null
  tabs_expected=""
  tabs_speed "$window" "$name" 150 3
  for ms in 40 8; do tabs_speed "$window" "$name" "$ms" 5; done
  press "$window" ctrl+alt+1
  if wait_title "$window" "^e2e-slow keys=150$" 10; then
    for ms in 150 40 8; do tabs_speed "$window" "$name, each key 150 ms slower" "$ms" 3; done
  else
    fail "tabs: $name: the driver slows the keys" "$(title_of "$window")"
  fi
  press "$window" ctrl+alt+1
  wait_title "$window" "^e2e-slow keys=0$" 10 || fail "tabs: $name: the keys are fast again" "$(title_of "$window")"
}

# A click into the first row's part field, then Tab, Q, Shift+Tab, R and a click into the empty
# area, 150 and 8 ms between the events, on the chain loaded afresh: a Tab and a Shift+Tab
# between two fields select the text of the field they land in, so each letter replaces it
# (description "Q", part code "R"), however soon after the move it comes.
tabs_replace_rounds() { # window
  local window=$1 ms i line x y w h empty after wrong
  for ms in 150 8; do
    wrong=""
    for ((i = 1; i <= 3; i++)); do
      line=$(typing_report "$window" ctrl+alt+z "e2e-tabs ") || line=""
      IFS=, read -r x y w h <<<"$(typing_value "$line" part)"
      empty=$(typing_value "$line" empty)
      if [ -z "$h" ] || [[ $empty != [0-9]*,[0-9]* ]]; then
        wrong+=" run $i: the fields are not found"
        continue
      fi
      xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1 \
        sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')" \
        key --delay "$ms" Tab Q shift+Tab R \
        sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 2000 }')" \
        mousemove --window "$window" "${empty%,*}" "${empty#*,}" click 1
      after=$(tabs_line "$window") || after=""
      if [ "$(typing_value "$after" desc1)" != Q ] || [ "$(typing_value "$after" part1)" != R ]; then
        wrong+=" run $i: part1=$(typing_value "$after" part1) desc1=$(typing_value "$after" desc1)"
      fi
    done
    check "tabs: a letter right after a Tab or a Shift+Tab replaces the field's text, $ms ms between the events${wrong:+:$wrong}" \
      test -z "$wrong"
  done
  typing_report "$window" ctrl+alt+z "e2e-tabs " >/dev/null
}

typing_checks() {
  if [ -z "$real" ]; then
    fail "typing: the real page's test build is needed"
    return
  fi
  local main rows
  rm -rf "$HOME" && mkdir -p "$HOME/.config/gtk-3.0"
  # A blinking caret would change a field's pixels while the pixel probe waits for a key's.
  printf '[Settings]\ngtk-cursor-blink=false\n' >"$HOME/.config/gtk-3.0/settings.ini"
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
    figures_rounds "$main" "seed chain"
    gate_rounds "$main"
    tabs_rounds "$main" "seed chain"
    tabs_replace_rounds "$main"
    focus_round "$main"
  else
    fail "typing: seed chain: the driver answers" "$(title_of "$main")"
  fi
  for rows in 300 ${TYPING_ROWS:-}; do
    if [ "$rows" = 300 ]; then press "$main" ctrl+alt+m; else press "$main" ctrl+alt+x; fi
    if wait_title "$main" "^e2e-typing rows=$rows " 180; then
      typing_round "$main" "$rows rows"
      figures_rounds "$main" "$rows rows"
    else
      fail "typing: $rows rows: the chain is loaded" "$(title_of "$main")"
    fi
  done
  close_and_check "$main" "typing"
}

typing_checks
