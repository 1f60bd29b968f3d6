# shellcheck shell=bash disable=SC2154
# Shared by bench/host_start.sh and bench/real_window.sh (sourced, not run): the builds they
# need and a private X display. Expects $root (the checkout) and $build (the host build).

bench_dir="$build/bench"
empty_host="$bench_dir/empty"     # the host embedding bench/page (an empty page)
real_page="$bench_dir/real-page"  # the real page built with its benchmark probe
real_host="$bench_dir/real"       # the host embedding that page

# The helper programs of bench/ in the host build: the bare window, the start and pixel probes
# and the settings library.
bench_build_tools() {
  cmake -S "$root" -B "$build" >/dev/null &&
  cmake --build "$build" -j"$(nproc)" \
    --target bare_webview start_probe pixel_probe webview_settings_preload asset_serve_bench >/dev/null
}

# A host build of the folder $2 into $1 (incremental).
bench_build_host() {
  mkdir -p "$1"
  cmake -S "$root" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANE_DIST_DIR="$2" >"$1.configure.log" 2>&1 &&
    cmake --build "$1" -j"$(nproc)" --target kestrane-calculator >"$1.build.log" 2>&1
}

bench_build_empty_host() { bench_build_host "$empty_host" "$root/bench/page"; }

# The real page with its probe (VITE_KESTRANE_BENCH=1) and a host embedding it.
bench_build_real_host() {
  mkdir -p "$bench_dir"
  (cd "$root/ui" && VITE_KESTRANE_BENCH=1 npx --no-install vite build --outDir "$real_page" \
    --emptyOutDir) >"$real_page.log" 2>&1 && bench_build_host "$real_host" "$real_page"
}

# The window's size of a real-window benchmark, WINDOW ("WIDTHxHEIGHT", default 1280x800): sets
# width and height, and the screen (bench_screen) to one that holds the window.
bench_window_size() {
  local size=${WINDOW:-1280x800}
  [[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "bench: WINDOW is WIDTHxHEIGHT, not $size" >&2; exit 2; }
  width=${BASH_REMATCH[1]}
  height=${BASH_REMATCH[2]}
  bench_screen="$((width > 1280 ? width : 1280))x$((height > 800 ? height : 800))"
}

# Starts a private Xvfb and exports DISPLAY; its process id lands in $xvfb_pid. The display is
# the first free one of 141 … 190, or of KESTRANE_DISPLAYS ("first last") where given; its
# screen is 1280 × 800, or $bench_screen ("WxH") where set.
bench_start_display() {
  local n
  for n in $(seq ${KESTRANE_DISPLAYS:-141 190}); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: a host started while the server resets after its last client left finds no
    # display.
    Xvfb ":$n" -screen 0 "${bench_screen:-1280x800}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    # Xvfb tells its parent it is ready with SIGUSR1 when started with it ignored; the socket is
    # simpler to wait on and appears at the same moment.
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null
  done
  return 1
}

# The private session of a real-window benchmark: a work folder in $work (removed at the exit), a
# private Xvfb and the environment of bench_environment. At the exit the processes whose ids stand
# in the variables named, then in app_pid and xvfb_pid, are ended (all start empty).
bench_session() { # name, further process-id variables…
  work=$(mktemp -d "/tmp/kestrane-$1.XXXXXX")
  shift
  bench_pids="$* app_pid xvfb_pid"
  local name
  for name in $bench_pids; do printf -v "$name" '%s' ""; done
  trap bench_end_session EXIT
  bench_start_display || { echo "bench: no Xvfb display" >&2; exit 1; }
  bench_environment "$work"
}
bench_end_session() {
  local name
  for name in $bench_pids; do [ -n "${!name}" ] && kill "${!name}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}

# The real page with its probe and its host, and the benchmark programs, built for a script of
# bench/ (the product's host must be built already, by make host).
bench_prepare_real() {
  [ -x "$build/kestrane-calculator" ] || { echo "bench: build the host first (make host)" >&2; exit 1; }
  echo "building the benchmark programs, the probe page and its host (incremental) …" >&2
  bench_build_tools || exit 1
  bench_build_real_host || { echo "bench: real-page host build failed, see $bench_dir/real*.log" >&2; exit 1; }
}

# Starts the command under the start probe and waits for the window title $1 (the page's sign
# that it has painted); sets app_pid and window, and start_line to what the probe said. Fails
# when the title did not come (the program is ended then).
bench_launch() { # title, command…
  local title=$1
  shift
  "$build/start_probe" --title "$title" --timeout 60 --keep -- "$@" >"$work/start.txt" 2>>"$work/app.err"
  start_line=$(cat "$work/start.txt")
  app_pid=$(sed -nE 's/.* pid=([0-9]+).*/\1/p' <<<"$start_line")
  window=$(sed -nE 's/.* window=(0x[0-9a-f]+).*/\1/p' <<<"$start_line")
  [[ $start_line == paint_ms=[0-9]* ]] && return 0
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  app_pid=""
  return 1
}

# Starts the command (the real page's host) with a fresh HOME and waits until its page has
# painted, as bench_launch does.
bench_start_real() { # command…
  rm -rf "$HOME" && mkdir -p "$HOME"
  : >"$work/app.err"
  bench_launch bench-painted env LD_PRELOAD="$build/libwebview_settings_preload.so" "$@"
}

# The floor of a real-window benchmark, the same machine at the same time: keys typed into a bare
# WebKitGTK window's field (bench/floor-page), each timed until the text that mirrors it changes;
# prints one line. Uses the session's app_pid (ended at the exit) and the programs of $build.
bench_floor() {
  local line window start_line keys=()
  if ! bench_launch floor-ready env LD_PRELOAD= "$build/bare_webview" "$root/bench/floor-page/index.html"; then
    echo "  floor: the bare window did not start ($start_line)"
    return
  fi
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null
  for _ in $(seq 20); do keys+=(key:1 key:BackSpace); done
  line=$("$build/pixel_probe" --window "$window" --area 16,60,200,24 --every 250 --timeout 5000 --quiet "${keys[@]}")
  echo "  floor (key into a bare WebKitGTK window) $line load=$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' /)"
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

# "lo–hi" of the figures "<name>=<number>" over the lines of a file ("-" for none; a ">" before
# the number, as a timeout prints it, is passed over).
bench_range() { # name, file
  sed -nE "s/.* $1=>?([0-9.]+)([@ ].*|$)/\\1/p" "$2" | sort -n |
    awk 'NR == 1 {lo = $1} {hi = $1} END {if (NR == 0) print "-"; else if (lo == hi) print lo; else print lo "–" hi}'
}

# Escape to the top-level window named $1 (a dialog), then waits until it is gone (at most 10 s).
bench_dismiss() { # title
  local dialog
  dialog=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$dialog" ] || return
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key Escape
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return
    sleep 0.1
  done
}

# The environment of every measured program: a private runtime folder, no session services.
bench_environment() { # work folder
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 XDG_RUNTIME_DIR="$1/run"
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  # Mesa keeps compiled shaders here instead of in the real home; warm-up runs fill it.
  export MESA_SHADER_CACHE_DIR="$1/mesa-shader-cache"
  mkdir -p "$MESA_SHADER_CACHE_DIR"
}
