# Typing on a machine set to Chinese, under the input methods GTK gives the window there (sourced
# by run.sh; uses its helpers, those of typing.sh and the real page built with its test driver).
# LANG=zh_CN.UTF-8, the locale made by localedef into a folder of the run's own:
# - XIM without an input method server, as GTK takes for Chinese, Japanese, Korean and Thai when
#   no input method framework runs: a click into the first row's part field and three keys after
#   it must each change the field's pixels (from outside, through the pixel probe; the window had
#   drawn nothing more once the field had an X input context, until it was resized), then the
#   typing round of typing.sh (keys and clicks in their order).
# - ibus and its pinyin engine, on a bus of their own in a private D-Bus session, as a GTK module
#   and as an XIM server (ibus-daemon --xim, XMODIFIERS=@im=ibus): the same click and keys, drawn
#   as the engine's preedit; "zhongguo" and a space typed into the first row's description commit
#   中国 there, and after a click into the second row's description the same commits 中国 there
#   (through the GTK module the click comes right after the space: handed on while ibus was still
#   working on the keys, it had left the second text in the first description, or the first text
#   lost); and typing.sh's round through ibus's
#   US keyboard engine (through XIM, the server sends back each key it does not use as a new
#   event, and a click after keys had waited for both and then overtaken them).
im_locales="$work/locale"
ibus_pid=""

# Makes zh_CN.UTF-8 under $im_locales once; the machine need not have it.
im_locale() {
  [ -d "$im_locales/zh_CN.UTF-8" ] && return 0
  mkdir -p "$im_locales" &&
    localedef -i zh_CN -f UTF-8 "$im_locales/zh_CN.UTF-8" >"$work/localedef.log" 2>&1
}

# A fresh HOME, made before ibus starts (its engine keeps what it learns there).
im_home() {
  rm -rf "$HOME" && mkdir -p "$HOME/.config/gtk-3.0"
  # A blinking caret would change a field's pixels while the pixel probe waits for a key's.
  printf '[Settings]\ngtk-cursor-blink=false\n' >"$HOME/.config/gtk-3.0/settings.ini"
}

# Starts ibus with the pinyin engine and waits (at most 60 s) until the engine is set and, with
# --xim, until the XIM server is announced. IBUS_ADDRESS stays exported for ibus's own commands
# and for the window.
ibus_start() { # ibus-daemon's further options
  export IBUS_ADDRESS="unix:path=$work/ibus-bus"
  dbus-run-session -- ibus-daemon --panel=disable --emoji-extension=disable \
    --address="$IBUS_ADDRESS" "$@" >"$work/ibus.log" 2>&1 &
  ibus_pid=$!
  local deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ] && kill -0 "$ibus_pid" 2>/dev/null; do
    # Without an input context that has the focus this fails, yet sets the engine.
    ibus engine libpinyin >/dev/null 2>&1
    if [ "$(ibus engine 2>/dev/null)" = libpinyin ] &&
      { [ "$*" != --xim ] || xprop -root XIM_SERVERS 2>/dev/null | grep -q "@server=ibus"; }; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Ends ibus (its XIM server and engine with it) and its D-Bus session. The XIM server leaves its
# announcement on the root window behind, and with it there the next window's file dialog hung on
# Return: it goes too (this display has no other XIM server).
ibus_stop() {
  [ -n "$ibus_pid" ] || return 0
  ibus exit >/dev/null 2>&1
  local deadline=$((SECONDS + 10))
  while kill -0 "$ibus_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  kill "$ibus_pid" 2>/dev/null
  wait "$ibus_pid" 2>/dev/null
  xprop -root -remove XIM_SERVERS 2>/dev/null
  ibus_pid=""
  unset IBUS_ADDRESS
}

# Starts the real page's test build in Chinese with the environment's further settings and waits
# for its window ($main), made wide as in typing.sh, and for its driver.
im_start() { # name, settings…
  local name=$1 deadline
  shift
  env LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 LOCPATH="$im_locales" "$@" "$real" \
    >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  if ! main=$(wait_window "^Kestrane" 30); then
    no_window "$name"
    return 1
  fi
  xdotool windowsize --sync "$main" 1280 760 2>/dev/null
  deadline=$((SECONDS + 30))
  until [[ $(title_of "$main") == "e2e-typing rows=3 "* ]] || [ $SECONDS -ge $deadline ]; do
    press "$main" ctrl+alt+q
    sleep 0.5
  done
  wait_title "$main" "^e2e-typing rows=3 " 1 && return 0
  fail "$name: the driver answers" "$(title_of "$main")"
  close_app "$main"
  return 1
}

# A click into the first row's part field and the keys z, h, o after it, 0.3 s apart: each must
# change the field's pixels within 3 s. Escape then drops what an input method holds.
im_draw_round() { # window, name
  local window=$1 name=$2 line x y w h result
  line=$(gate_word_line "$window") || line=""
  IFS=, read -r x y w h <<<"$(typing_value "$line" part)"
  if [ -z "$h" ] || [ -z "$pixel_probe" ]; then
    fail "$name: the part field is found" "$line"
    return
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null
  result=$("$pixel_probe" --window "$window" --area "$x,$y,$w,$h" --timeout 3000 \
    "click:$((x + w / 2)),$((y + h / 2))" sleep:300 key:z sleep:300 key:h sleep:300 key:o)
  import -window root "$shots/input-method-$(tr ' ,' '--' <<<"$name").png"
  xdotool sleep 0.3 key Escape sleep 0.3
  check "$name: a click into a field and the three keys after it are drawn ($(grep -o 'ms=[^ ]*' <<<"$result" | tr '\n' ' '))" \
    grep -q "timeouts=0$" <<<"$result"
}

# A click into a description, End, "zhongguo" and a space; then asks (at most 30 s) until the
# description given (desc1 or desc2) holds 中国, unless told not to wait. Prints the last line.
im_commit() { # window, "x,y", description, wait (yes/no)
  local after deadline=$((SECONDS + 30))
  typing_click "$1" "$2"
  xdotool sleep 0.3 key End
  xdotool type --delay "$typing_delay" zhongguo
  xdotool key space
  [ "$4" = yes ] || return 0
  while :; do
    after=$(typing_report "$1") || after=""
    [[ $(typing_value "$after" "$3") == *中国* ]] || [ $SECONDS -ge $deadline ] || { sleep 0.5; continue; }
    break
  done
  echo "$after"
}

# 中国 committed into the first description, then into the second after a click into it: right
# after the space, or once the first is in (wait yes). Each lands where it was typed.
im_commit_round() { # window, name, wait (yes/no)
  local window=$1 name=$2 wait=$3 before after when="right after the space"
  [ "$wait" = yes ] && when="once the first is in"
  before=$(typing_report "$window") || before=""
  if [[ $before != "e2e-typing rows="* ]] || [ "$(typing_value "$before" d2)" = none ]; then
    fail "$name: the descriptions are found" "$before"
    return
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null
  im_commit "$window" "$(typing_value "$before" d1)" desc1 "$wait" >/dev/null
  after=$(im_commit "$window" "$(typing_value "$before" d2)" desc2 yes)
  import -window root "$shots/input-method-$(tr ' ,' '--' <<<"$name")-commit.png"
  check "$name: zhongguo and a space commit 中国 into the first description ($(typing_value "$after" desc1))" \
    test "$(typing_value "$after" desc1)" = "$(typing_value "$before" desc1)中国"
  check "$name: after a click into the second description $when they commit 中国 there ($(typing_value "$after" desc2))" \
    test "$(typing_value "$after" desc2)" = "$(typing_value "$before" desc2)中国"
}

# Sets ibus's engine and waits (at most 10 s) until it is the one set.
ibus_engine() { # name
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    # Without an input context that has the focus this fails, yet sets the engine.
    ibus engine "$1" >/dev/null 2>&1
    [ "$(ibus engine 2>/dev/null)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# One start of the window under an input method, and the rounds given: draw, typing (typing.sh's
# round), commit (the second click right after the first space), commit-wait (once the first
# text is in), and us (typing.sh's round through ibus's US keyboard engine, then pinyin again).
im_run() { # name, rounds, settings…
  local name=$1 rounds=$2 main round
  shift 2
  im_start "$name" "$@" || return
  for round in $rounds; do
    case $round in
      draw) im_draw_round "$main" "$name" ;;
      typing | us)
        if [ $round = us ] && ! ibus_engine xkb:us::eng; then
          fail "$name: ibus takes its US keyboard engine" "$(ibus engine 2>&1)"
          continue
        fi
        # typing_round starts from a typing line in the title.
        typing_report "$main" >/dev/null
        if [ $round = us ]; then
          typing_round "$main" "$name, US keyboard engine"
          ibus_engine libpinyin
        else
          typing_round "$main" "$name"
        fi
        ;;
      commit) im_commit_round "$main" "$name" no ;;
      commit-wait) im_commit_round "$main" "$name" yes ;;
    esac
  done
  close_and_check "$main" "$name"
}

input_method_checks() {
  if [ -z "$real" ]; then
    fail "input methods: the real page's test build is needed"
    return
  fi
  if ! im_locale; then
    fail "input methods: localedef makes zh_CN.UTF-8" "$(tail -3 "$work/localedef.log")"
    return
  fi
  # ibus, where installed, offers its GTK module for Chinese first: XIM is asked for by name.
  im_home
  im_run "zh_CN, XIM" "draw typing" GTK_IM_MODULE=xim XMODIFIERS=@im=none
  im_home
  if ibus_start; then
    pass "ibus: the daemon runs in its own D-Bus session with the pinyin engine"
    im_run "zh_CN, ibus" "draw commit us" GTK_IM_MODULE=ibus
  else
    fail "ibus: the daemon runs in its own D-Bus session with the pinyin engine" "$(tail -3 "$work/ibus.log")"
  fi
  ibus_stop
  im_home
  if ibus_start --xim; then
    pass "ibus --xim: the daemon and its XIM server run with the pinyin engine"
    im_run "zh_CN, ibus through XIM" "draw commit-wait us" GTK_IM_MODULE=xim XMODIFIERS=@im=ibus
  else
    fail "ibus --xim: the daemon and its XIM server run with the pinyin engine" "$(tail -3 "$work/ibus.log")"
  fi
  ibus_stop
}

input_method_checks
