#!/usr/bin/env bash
# What a keystroke costs as the user sees it (no pass/fail): from a key sent through the X server
# to the first change of the window's pixels, timed from outside by bench/pixel_probe.c, in the
# real window under a private Xvfb, beside the floor measured the same way in the same run: a
# bare WebKitGTK window (policy never, as the product's) with one number field mirrored elsewhere
# on the page (bench/floor-page). Keys alternate a digit and BackSpace, so every key changes the
# value and the value stays near its own.
#
# For the seed project and chains of 300, 3,000 and 10,000 rows, each of ROUNDS rounds (default 3):
#   - a key in the first row's nominal, timed until the results summary's nominal result changes
#     ("figure": it changes on every such key) and, in a second run of keys, until the field does;
#   - a key in the same row's description, timed until the field changes (the text case);
#   - a key in the specification's lower limit and one in its upper limit (-1 and 1, a digit
#     making them -15 and 15), timed until the results summary's Cp, Cpk and target Cpk lines
#     change (the Cp line changes on every such key) and, in a second run of keys, until the field
#     does; a key in the target Cpk (1.5), timed until those lines change (its own line does); and,
#     the chain turned to gasket mode (thickness 2, tolerance 0.1, compression 10 % to 30 %), a key
#     in the gasket thickness, timed until those lines change;
#   - a key typed 0.3 s after a click into the first row's nominal, after a right-click on it
#     held 0.15 s and Escape (the menu takes the right button's release, which the page never
#     hears of), three times, each timed until the field changes;
#   - on the seed project, once a round, in windows started for it: a click into the first row's
#     nominal (the focus coming from its description) timed until the field changes, and in a
#     second run a key 0.3 s after such a click, KEYS/2 times each; in the C locale (C.UTF-8) and
#     in Chinese (zh_CN.UTF-8, made by localedef into the run's folder) with XIM, the input method
#     GTK takes there without an input method framework; beside the same in the floor's window
#     (a click into its field from the page around it);
#   - a Tab from the first row's nominal to its tolerance and a Shift+Tab back, and a Tab into
#     the nominal from the direction button before it, each timed until the chain table's pixels
#     in view change (the move back sent untimed between them), beside the description key of
#     the same run (×letter);
#   - with BENCH_DEBUG, the page's own time of a focus() between the first row's nominal and its
#     tolerance, with their texts selected (as a Tab leaves them) and with a caret, as a hint;
#   - the page's own marks of the nominal keys (bench/real_window.sh's stages) as a hint, from a
#     run of keys of their own (taking them asks for a frame and a layout on every key): they end
#     before WebKit paints.
# Each line gives p50/p95/max in ms and the ratio of p50 and p95 to the floor's (the mirror) of
# the same round, and a specification key's line the ratio of its p50 to the nominal key's to
# its results figure (×nominal); a longer chain's lines end with the ratios of the p50 of its
# nominal, description and limit keys to the same keys' on the seed project of the same round
# (×seed); the machine's load goes with every round.
#
#   bench/key_pixels.sh [build folder]     (needs make host first)
# KEYS (default 40) keys a measurement, ROWS (default "seed 300 3000 10000") picks the chains,
# WINDOW the window's size (default 1280x800; the screen grows to hold a larger one),
# KESTRANE_DISPLAYS the Xvfb display range ("first last", default "141 190"); BENCH_DEBUG=1
# prints the boxes watched and what the window reported as damaged on four keys of each kind
# (pixel_probe --damage: rectangles, the box around them, their pixels) and leaves a screenshot
# of each chain in <build>/bench/key-pixels-<rows>.png.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
keys=${KEYS:-40}
rounds=${ROUNDS:-3}
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
bench_window_size
bench_prepare_real

bench_session pixels floor_pid im_pid
export HOME="$work/home"
# A blinking caret would change a field's pixels between keys.
mkdir -p "$HOME/.config/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$HOME/.config/gtk-3.0/settings.ini"
probe="$build/start_probe"
pixels="$build/pixel_probe"

# Starts a program and waits for its window title; sets $started_pid and $started_window.
start() { # title, program…
  local title=$1
  shift
  "$probe" --title "$title" --timeout 60 --keep -- "$@" >"$work/start.txt" 2>>"$work/app.err"
  local line
  line=$(cat "$work/start.txt")
  started_pid=$(sed -n 's/.* pid=\([0-9]*\).*/\1/p' <<<"$line")
  started_window=$(sed -n 's/.* window=\(0x[0-9a-f]*\).*/\1/p' <<<"$line")
  [[ $line == paint_ms=[0-9]* ]]
}

# The page's answer to what "$@" does, waited on through the window title.
answer() { # window, title prefix, seconds, command…
  local window=$1 prefix=$2 seconds=$3
  shift 3
  "$probe" --watch "$window" --title "$prefix" --timeout "$seconds" -- "$@"
}

# Times KEYS keys (a digit, then BackSpace, …) until the area changes: "p50=… p95=… max=…".
time_keys() { # window, area, digit
  local out
  [ "$2" = none ] && { echo "n/a (not in view)"; return; }
  out=$("$pixels" --window "$1" --area "$2" --quiet --repeat $((keys / 2)) \
    "key:$3" sleep:60 key:BackSpace sleep:60 | tail -1)
  sed 's/^n=[0-9]* //' <<<"$out"
}
# With BENCH_DEBUG, what four such keys damaged, one "rectangles:x,y,w,h:pixels" a key.
damage_of_keys() { # window, area, digit
  [ -z "${BENCH_DEBUG:-}" ] || [ "$2" = none ] && return
  "$pixels" --window "$1" --area "$2" --damage --repeat 2 "key:$3" sleep:60 key:BackSpace sleep:60 |
    sed -n 's/.* damage=\([^ ]*\).*/\1/p' | tr "\n" " "
}

field() { sed -n "s/.*\b$2=\([^ ]*\).*/\1/p" <<<"$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'; }
# "p50=… p95=… max=… timeouts=…" with the ratios of p50 and p95 to the floor's.
with_ratios() { # figures, floor figures
  local p50 p95
  p50=$(ratio "$(field "$1" p50)" "$(field "$2" p50)")
  p95=$(ratio "$(field "$1" p95)" "$(field "$2" p95)")
  echo "$1   ×floor p50 $p50 p95 $p95"
}
# A specification key's figures with the ratios to the floor's ($floor) and of p50 to the nominal
# key's to its results figure ($to_figure) of the same round.
spec_line() { # figures
  echo "$(with_ratios "$1" "$floor")   ×nominal p50 $(ratio "$(field "$1" p50)" "$(field "$to_figure" p50)")"
}
# The centre of an "X,Y,W,H" box.
centre() { awk -F, '{ printf "%d,%d", $1 + $3 / 2, $2 + $4 / 2 }' <<<"$1"; }
# A key 0.3 s after a click into the field of a box, each of three times after a right-click on
# it and Escape: the three times in ms.
key_after_right_click() { # window, box
  local i at out
  [ "$2" = none ] && { echo "n/a (not in view)"; return; }
  at=$(centre "$2")
  for i in 1 2 3; do
    xdotool mousemove --window "$1" "${at%,*}" "${at#*,}" mousedown 3 sleep 0.15 mouseup 3 \
      sleep 0.3 key Escape sleep 1
    out=$("$pixels" --window "$1" --area "$2" --quiet "free:click:$at" sleep:300 key:5 \
      free:key:BackSpace sleep:300 | tail -1)
    printf '%s ' "$(field "$out" max)"
  done
}
# A Tab from the focused field and a Shift+Tab back, each timed until the area changes (the
# other one sent untimed between them): "<Tab figures>|<Shift+Tab figures>".
time_focus_moves() { # window, area
  local tab back button
  [ "$2" = none ] && { echo "n/a (not in view)|n/a (not in view)|n/a (not in view)"; return; }
  tab=$("$pixels" --window "$1" --area "$2" --quiet --repeat $((keys / 2)) \
    key:Tab sleep:150 free:key:shift+Tab sleep:150 | tail -1)
  back=$("$pixels" --window "$1" --area "$2" --quiet --repeat $((keys / 2)) \
    free:key:Tab sleep:150 key:shift+Tab sleep:150 | tail -1)
  button=$("$pixels" --window "$1" --area "$2" --quiet --repeat $((keys / 2)) \
    free:key:shift+Tab sleep:150 key:Tab sleep:150 | tail -1)
  echo "$(sed 's/^n=[0-9]* //' <<<"$tab")|$(sed 's/^n=[0-9]* //' <<<"$back")|$(sed 's/^n=[0-9]* //' <<<"$button")"
}
# With BENCH_DEBUG, what four focus moves (two Tabs, two Shift+Tabs) damaged.
damage_of_focus_moves() { # window, area
  [ -z "${BENCH_DEBUG:-}" ] || [ "$2" = none ] && return
  "$pixels" --window "$1" --area "$2" --damage --repeat 2 key:Tab sleep:150 key:shift+Tab \
    sleep:150 | sed -n 's/.* damage=\([^ ]*\).*/\1/p' | tr "\n" " "
}
# A focus move's figures with the ratios to the floor's and of p50 and p95 to the description
# key's ($text) of the same round.
focus_line() { # figures
  echo "$(with_ratios "$1" "$floor")   ×letter p50 $(ratio "$(field "$1" p50)" "$(field "$text" p50)") p95 $(ratio "$(field "$1" p95)" "$(field "$text" p95)")"
}
# A click into the field of box A, the focus coming from the field of box B (or the page there),
# KEYS/2 times, timed until A changes, and in a second run a key 0.3 s after each such click:
# "<click figures>|<key figures>".
click_then_key() { # window, box A, box B
  local a b click key
  [ "$2" = none ] || [ "$3" = none ] && { echo "n/a (not in view)|n/a (not in view)"; return; }
  a=$(centre "$2")
  b=$(centre "$3")
  click=$("$pixels" --window "$1" --area "$2" --quiet --repeat $((keys / 2)) --first "free:click:$b" \
    sleep:300 "click:$a" sleep:300 free:key:5 sleep:150 free:key:BackSpace sleep:150 "free:click:$b" | tail -1)
  key=$("$pixels" --window "$1" --area "$2" --quiet --repeat $((keys / 2)) --first "free:click:$b" \
    sleep:300 "free:click:$a" sleep:300 key:5 sleep:150 free:key:BackSpace sleep:150 "free:click:$b" | tail -1)
  echo "$(sed 's/^n=[0-9]* //' <<<"$click")|$(sed 's/^n=[0-9]* //' <<<"$key")"
}
# click_then_key on the seed project in a window of the probe page's host started for it with a
# HOME of its own and the environment's further settings given; ended after.
click_then_key_in() { # settings…
  local home="$work/home-input" ready
  rm -rf "$home" && mkdir -p "$home/.config/gtk-3.0"
  cp "$HOME/.config/gtk-3.0/settings.ini" "$home/.config/gtk-3.0/"
  if ! start bench-painted env HOME="$home" "$@" LD_PRELOAD="$build/libwebview_settings_preload.so" \
    "$real_host/kestrane-calculator"; then
    [ -n "$started_pid" ] && kill "$started_pid" 2>/dev/null
    echo "n/a (the window did not start)|n/a"
    return
  fi
  im_pid=$started_pid
  xdotool windowsize --sync "$started_window" "$width" "$height" 2>/dev/null
  xdotool windowfocus --sync "$started_window" 2>/dev/null
  sleep 2
  ready=$(answer "$started_window" bench-pixels 120 xdotool key alt+q)
  if [[ $ready == bench-pixels* ]]; then
    sleep 0.5
    click_then_key "$started_window" "$(field "$ready" nominal)" "$(field "$ready" description)"
  else
    echo "n/a ($ready)|n/a"
  fi
  kill "$im_pid" 2>/dev/null
  wait "$im_pid" 2>/dev/null
  im_pid=""
}
# A click_then_key figure pair as two lines, with the ratios to the floor's pair ($floor_click).
click_key_lines() { # label, figures
  local click key floor_c floor_k
  IFS='|' read -r click key <<<"$2"
  IFS='|' read -r floor_c floor_k <<<"$floor_click"
  printf '  %-36s %s\n' "$1, click:" "$(with_ratios "$click" "$floor_c")"
  printf '  %-36s %s\n' "$1, key 0.3 s after:" "$(with_ratios "$key" "$floor_k")"
}
# Chinese made by localedef into the run's folder, as a machine without it needs.
locales="$work/locale"
mkdir -p "$locales"
chinese=yes
localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8" >"$work/localedef.log" 2>&1 || chinese=no

# Into the field of a box with a click, caret at its end.
enter() { # window, box
  [ "$2" = none ] && return
  "$pixels" --window "$1" --area "$2" --quiet "free:click:$(centre "$2")" sleep:100 free:key:End \
    sleep:300 >/dev/null
}

start bench-painted env LD_PRELOAD="$build/libwebview_settings_preload.so" \
  "$real_host/kestrane-calculator" || {
  echo "bench: the probe page did not report its first paint" >&2
  tail -5 "$work/app.err" >&2
  exit 1
}
app_pid=$started_pid
app_window=$started_window
# A window of the screen's size by default, as a user working in it has: the table and the
# results panel side by side without scrolling sideways.
xdotool windowsize --sync "$app_window" "$width" "$height" 2>/dev/null
sleep 2
echo "keystroke to changed pixels, ms ($keys keys a line, window ${width}x$height; ×floor: the" \
  "ratio to the floor's mirror, ×nominal: to the nominal key's to its results figure)"
for round in $(seq "$rounds"); do
  echo
  echo "round $round, load $(uptime | sed 's/.*load average: //')"
  start floor-ready "$build/bare_webview" --acceleration=never "$root/bench/floor-page/index.html" || {
    echo "  floor: the bare window did not start" >&2
    exit 1
  }
  floor_pid=$started_pid
  xdotool windowfocus --sync "$started_window" 2>/dev/null
  sleep 0.5
  floor=$(time_keys "$started_window" 10,55,300,40 5)
  floor_field=$(time_keys "$started_window" 16,16,120,32 5)
  floor_click=$(click_then_key "$started_window" 16,16,120,32 400,300,10,10)
  kill "$floor_pid" 2>/dev/null
  wait "$floor_pid" 2>/dev/null
  floor_pid=""
  echo "  floor, key to mirror:               $floor"
  echo "  floor, key to field:                $floor_field"
  click_key_lines "floor" "$floor_click"
  click_key_lines "C.UTF-8" "$(click_then_key_in LANG=C.UTF-8 LC_ALL=C.UTF-8)"
  if [ "$chinese" = yes ]; then
    click_key_lines "zh_CN.UTF-8, XIM" "$(click_then_key_in LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 \
      LOCPATH="$locales" GTK_IM_MODULE=xim XMODIFIERS=@im=none)"
  else
    echo "  zh_CN.UTF-8, XIM: n/a (localedef: $(tail -1 "$work/localedef.log"))"
  fi
  xdotool windowfocus --sync "$app_window" 2>/dev/null
  seed_keys=()
  for rows in ${ROWS:-seed 300 3000 10000}; do
    case $rows in seed) step=q ;; 300) step=w ;; 3000) step=r ;; 10000) step=u ;; *) continue ;; esac
    ready=$(answer "$app_window" bench- 120 xdotool key "alt+$step")
    if [[ $ready != bench-pixels* ]]; then
      echo "  $rows rows: n/a ($ready)"
      continue
    fi
    [ -n "${BENCH_DEBUG:-}" ] && echo "  $ready; window $(xdotool getwindowgeometry "$app_window" | tr "\n" " ")"
    label="$(field "$ready" rows) rows"
    [ "$rows" = seed ] && label="seed ($label)"
    nominal=$(field "$ready" nominal)
    figure=$(field "$ready" figure)
    description=$(field "$ready" description)
    sleep 0.5
    to_figure=$(time_keys "$app_window" "$figure" 5)
    to_field=$(time_keys "$app_window" "$nominal" 5)
    after_right_click=$(key_after_right_click "$app_window" "$nominal")
    # From the nominal, focused by the clicks above, to its tolerance and back.
    focus_moves=$(time_focus_moves "$app_window" "$(field "$ready" table)")
    focus_damage=$(damage_of_focus_moves "$app_window" "$(field "$ready" table)")
    [ -n "${BENCH_DEBUG:-}" ] && focus_in_page=$(answer "$app_window" bench-focus 20 xdotool key alt+f)
    # The page's marks in a run of their own: sampling asks for a frame and a layout on every
    # key, which the runs timed above must not pay for.
    answer "$app_window" bench-sampling 10 xdotool key alt+s >/dev/null
    time_keys "$app_window" "$nominal" 5 >/dev/null
    marks=$(answer "$app_window" bench-keys 10 xdotool key alt+5)
    nominal_damage=$(damage_of_keys "$app_window" "$figure" 5)
    # Into the description, caret at its end, and the text case.
    enter "$app_window" "$description"
    text=$(time_keys "$app_window" "$description" a)
    # The specification's fields, each entered as the description was.
    capability=$(field "$ready" capability)
    for part in lower upper; do
      box=$(field "$ready" "$part")
      enter "$app_window" "$box"
      printf -v "${part}_figure" '%s' "$(time_keys "$app_window" "$capability" 5)"
      printf -v "${part}_field" '%s' "$(time_keys "$app_window" "$box" 5)"
      printf -v "${part}_damage" '%s' "$(damage_of_keys "$app_window" "$capability" 5)"
    done
    enter "$app_window" "$(field "$ready" target)"
    target=$(time_keys "$app_window" "$capability" 5)
    target_damage=$(damage_of_keys "$app_window" "$capability" 5)
    gasket_mode=$(answer "$app_window" bench-gasket 10 xdotool key alt+g)
    if [[ $gasket_mode == bench-gasket* ]]; then
      gasket=$(time_keys "$app_window" "$(field "$gasket_mode" capability)" 5)
      gasket_damage=$(damage_of_keys "$app_window" "$(field "$gasket_mode" capability)" 5)
    else
      gasket="n/a ($gasket_mode)"
      gasket_damage=""
    fi
    [ -n "${BENCH_DEBUG:-}" ] && import -window root "$bench_dir/key-pixels-$rows.png"
    echo "  $label"
    echo "    nominal key to results figure:    $(with_ratios "$to_figure" "$floor")"
    echo "    nominal key to its field:         $(with_ratios "$to_field" "$floor")"
    echo "    description key to its field:     $(with_ratios "$text" "$floor")"
    echo "    key 0.3 s after a click, after a right-click, to its field: ${after_right_click}ms"
    IFS='|' read -r tab_move back_move button_move <<<"$focus_moves"
    echo "    Tab to the table's pixels:        $(focus_line "$tab_move")"
    echo "    Shift+Tab to the table's pixels:  $(focus_line "$back_move")"
    echo "    Tab from the direction button:    $(focus_line "$button_move")"
    echo "    lower limit key to Cp/Cpk lines:  $(spec_line "$lower_figure")"
    echo "    lower limit key to its field:     $(spec_line "$lower_field")"
    echo "    upper limit key to Cp/Cpk lines:  $(spec_line "$upper_figure")"
    echo "    upper limit key to its field:     $(spec_line "$upper_field")"
    echo "    target Cpk key to its line:       $(spec_line "$target")"
    echo "    gasket key to Cp/Cpk lines:       $(spec_line "$gasket")"
    echo "    page marks (hint): $(sed 's/^bench-keys rows=[0-9]* //; s/ writes=.*//' <<<"$marks")"
    # The same keys on the seed project of this round, by their p50.
    keys_now=("$to_figure" "$to_field" "$text" "$lower_figure" "$lower_field" "$upper_figure" "$upper_field")
    if [ "$rows" = seed ]; then
      seed_keys=("${keys_now[@]}")
    elif [ ${#seed_keys[@]} -gt 0 ]; then
      by_seed=()
      for i in "${!keys_now[@]}"; do
        by_seed+=("$(ratio "$(field "${keys_now[$i]}" p50)" "$(field "${seed_keys[$i]}" p50)")")
      done
      printf '    ×seed p50: nominal (figure, field) %s %s; description %s; %s %s %s; %s %s %s\n' \
        "${by_seed[@]:0:3}" "lower limit (Cp/Cpk, field)" "${by_seed[@]:3:2}" \
        "upper limit (Cp/Cpk, field)" "${by_seed[@]:5:2}"
    fi
    if [ -n "${BENCH_DEBUG:-}" ]; then
      echo "    damage, nominal: $nominal_damage"
      echo "    damage, lower:   $lower_damage"
      echo "    damage, upper:   $upper_damage"
      echo "    damage, target:  $target_damage"
      echo "    damage, gasket:  $gasket_damage"
      echo "    damage, Tab and Shift+Tab: $focus_damage"
      echo "    focus() in the page (hint), ms: $(sed 's/^bench-focus //' <<<"$focus_in_page")"
    fi
  done
done
