#!/usr/bin/env bash
# Start-up figures of the host (no pass/fail):
#   - cold start to first paint: the host built against bench/page (which reports its first
#     painted frame through plugin:window|set_title) next to a bare WebKitGTK window loading
#     the same page from a custom scheme, median of RUNS starts each, and their ratio;
#   - the size of the product executable (as built and stripped);
#   - resident memory of the product host and its web processes after start;
#   - the time to serve the main script from the embedded table.
#   bench/host_start.sh [build folder]     (RUNS=5 by default; needs make host first)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
bench_build="$build/bench"
product="$build/kestrane-calculator"
[ -x "$product" ] || { echo "bench: build the host first (make host)" >&2; exit 1; }

cmake --build "$build" --target asset_serve_bench bare_webview -j"$(nproc)" >/dev/null || exit 1
cmake -S "$root" -B "$bench_build" -DKESTRANE_DIST_DIR="$root/bench/page" >/dev/null &&
  cmake --build "$bench_build" --target kestrane-calculator -j"$(nproc)" >/dev/null || exit 1

work=$(mktemp -d /tmp/kestrane-bench.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for n in $(seq 141 190); do
  [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$n" ] && export DISPLAY=":$n" && break
done
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

now_ms() { date +%s%3N; }
# Starts "$@" with a fresh HOME and prints the milliseconds until a window titled "painted".
time_to_paint() {
  export HOME="$work/home-$RANDOM"
  mkdir -p "$HOME"
  local start end id
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --name "^painted$" 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.005
  done
  end=$(now_ms)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -n "$id" ] && echo $((end - start)) || echo "timeout"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

host_times=()
bare_times=()
for _ in $(seq "$runs"); do
  host_times+=("$(time_to_paint "$bench_build/kestrane-calculator")")
  bare_times+=("$(time_to_paint "$build/bare_webview" "$root/bench/page/index.html")")
done
host_ms=$(printf '%s\n' "${host_times[@]}" | grep -v timeout | median)
bare_ms=$(printf '%s\n' "${bare_times[@]}" | grep -v timeout | median)
echo "cold start to first paint, host: ${host_ms} ms (runs: ${host_times[*]})"
echo "cold start to first paint, bare WebKitGTK window: ${bare_ms} ms (runs: ${bare_times[*]})"
if [ -n "$host_ms" ] && [ -n "$bare_ms" ] && [ "$bare_ms" -gt 0 ]; then
  awk -v h="$host_ms" -v b="$bare_ms" 'BEGIN {printf "ratio host / bare: %.2f\n", h / b}'
fi

size=$(stat -c %s "$product")
strip -o "$work/stripped" "$product" && stripped=$(stat -c %s "$work/stripped")
echo "executable size: $size bytes as built, ${stripped:-?} bytes stripped"

export HOME="$work/home-rss"
mkdir -p "$HOME"
"$product" >/dev/null 2>&1 &
host_pid=$!
pids+=("$host_pid")
sleep 5
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
host_rss=$(rss "$host_pid")
children=$(pgrep -P "$host_pid" | tr '\n' ' ')
child_rss=0
for c in $children; do child_rss=$((child_rss + $(rss "$c"))); done
echo "resident memory after start: host ${host_rss} KiB, web processes ${child_rss} KiB" \
  "($(echo "$children" | wc -w) processes), total $((host_rss + child_rss)) KiB"
kill "$host_pid" 2>/dev/null

"$build/asset_serve_bench"
