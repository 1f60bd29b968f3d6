#!/usr/bin/env bash
# Start-up and memory figures of the host next to a bare WebKitGTK window (figures only, no
# pass/fail). Every start is timed from outside by bench/start_probe.c, which waits on X events
# (no polling): it hears the window's title change that the page makes after its first painted
# frame, and notes the processor time the whole process tree has used until then (a figure that
# a busy machine distorts less than the wall-clock time). 5 s after the start (or 2 s after the
# first paint, when that is later) it sums the proportional set size over the program and every
# process below it: host UI, WebKit's network process, its web processes; beside it the private
# memory of the tree, which other programs that map the same libraries (another WebKit program
# started meanwhile on a shared machine) do not shift as they shift the proportional size.
#
# Subjects (SUBJECTS, default "real host-empty bare-empty"), each started with a fresh HOME:
#   real        the product: the real page, built with its benchmark probe (bench/real_window.sh's
#               build; the probe is one small chunk loaded after the page), which sets the title
#               "bench-painted" after its first frame showing the page
#   product     the product executable as built, the page of dist/ (memory only, sampled 5 s
#               after the start: it reports no paint, so on a busy machine, where the first paint
#               comes later than that, this figure catches a page that has not loaded yet)
#   host-empty  the host embedding bench/page, an empty page that sets the title "painted"
#   bare-empty  bench/bare_webview.cpp, a bare WebKitGTK window with the same empty page
#
# Rendering settings (SETTINGS, a list; default "always never always+nodmabuf"), the same for
# every subject: <policy>[+nodmabuf] with policy = default | on-demand | always | never (the web
# view's hardware acceleration policy; default keeps the program's own) and +nodmabuf adding
# WEBKIT_DISABLE_DMABUF_RENDERER=1. The bare window takes the policy as --acceleration=…, the
# hosts through bench/webview_settings_preload.c. The policy in effect is read back and printed.
#
# The runs are paired: one warm-up round (not counted), then RUNS rounds (default 5), each
# round starting every subject once under every setting in turn, so slow drift of the machine
# falls on all of them alike. Mesa's shader cache lives in a temporary folder for the whole
# run (the warm-up round fills it). Medians are printed.
#
#   bench/host_start.sh [build folder]     (needs make host first; HOLD=10 samples the memory 10 s
#                                          after the start instead)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
settings=${SETTINGS:-"always never always+nodmabuf"}
read -r -a subjects <<<"${SUBJECTS:-real host-empty bare-empty}"
hold=${HOLD:-5}
settle=2
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
product="$build/kestrane-calculator"
[ -x "$product" ] || { echo "bench: build the host first (make host)" >&2; exit 1; }

echo "building the benchmark programs and the two bench hosts (incremental) …" >&2
bench_build_tools || exit 1
bench_build_empty_host || { echo "bench: empty-page host build failed, see $empty_host.*.log" >&2; exit 1; }
bench_build_real_host || { echo "bench: real-page host build failed, see $bench_dir/real*.log" >&2; exit 1; }

bench_session bench
preload="$build/libwebview_settings_preload.so"

# One start of subject $1 under setting $2; appends the probe's line to $work/<setting>.<subject>.
run_once() {
  local subject=$1 setting=$2 policy=${2%+nodmabuf} title command
  local -a env=()
  [ "$setting" != "$policy" ] && env+=(WEBKIT_DISABLE_DMABUF_RENDERER=1)
  [ "$policy" != default ] && env+=(KESTRANE_BENCH_ACCELERATION="$policy")
  case $subject in
  product) title="" command=("$product") ;;
  real) title=bench-painted command=("$real_host/kestrane-calculator") ;;
  host-empty) title=painted command=("$empty_host/kestrane-calculator") ;;
  bare-empty)
    title=painted command=("$build/bare_webview")
    [ "$policy" != default ] && command+=("--acceleration=$policy")
    command+=("$root/bench/page/index.html")
    ;;
  esac
  [ "$subject" != bare-empty ] && env+=(LD_PRELOAD="$preload")
  export HOME="$work/home"
  rm -rf "$HOME" && mkdir -p "$HOME"
  env "${env[@]}" "$build/start_probe" ${title:+--title "$title"} --hold "$hold" --settle "$settle" --timeout 60 -- \
    "${command[@]}" 2>"$work/$setting.$subject.err" >>"$work/$setting.$subject"
}

round() {
  local setting subject
  for setting in $settings; do
    for subject in "${subjects[@]}"; do run_once "$subject" "$setting"; done
  done
}

total=$(((runs + 1) * $(wc -w <<<"$settings") * ${#subjects[@]}))
echo "starting $total programs of about ${hold} s each …" >&2
round
for setting in $settings; do for subject in "${subjects[@]}"; do : >"$work/$setting.$subject"; done; done
for r in $(seq "$runs"); do
  echo "round $r of $runs" >&2
  round
done

# The median of field $2 over the lines of file $1 (numbers only).
median() {
  sed -n "s/.*\b$2=\([0-9.]*\)\( .*\)\?$/\1/p" "$1" | grep -E '^[0-9.]+$' | sort -n |
    awk '{a[NR]=$1} END {if (NR == 0) print "-"; else print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'
}
mb() { [ "$1" = - ] && echo - || awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
ratio() { [ "$1" = - ] || [ "$2" = - ] && echo - || awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
label() {
  case $1 in
  product) echo "the product as built (dist/)" ;;
  real) echo "the product (real page + probe)" ;;
  host-empty) echo "the host, empty page" ;;
  bare-empty) echo "bare WebKitGTK, empty page" ;;
  esac
}

echo
echo "Start-up and memory, $runs paired rounds after a warm-up; medians; PSS ${hold} s after the start"
echo "(or ${settle} s after the first paint when later); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
for setting in $settings; do
  in_effect=$(sed -n 's/^bench-settings: hardware-acceleration-policy=//p' "$work/$setting.bare-empty.err" | head -1)
  echo
  echo "setting $setting (policy in effect: ${in_effect:-?}$([ "${setting%+nodmabuf}" != "$setting" ] && echo ", WEBKIT_DISABLE_DMABUF_RENDERER=1"))"
  printf '  %-30s %12s %9s %9s %9s %9s %9s %7s %8s  %s\n' subject "first paint" "CPU" "PSS MB" "host UI" network web other private "paint runs (ms)"
  for subject in "${subjects[@]}"; do
    f="$work/$setting.$subject"
    paint=$(median "$f" paint_ms)
    cpu=$(median "$f" cpu_ms)
    printf '  %-30s %12s %9s %9s %9s %9s %9s %7s %8s  %s\n' "$(label "$subject")" \
      "$([ "$paint" = - ] && echo - || echo "$paint ms")" "$([ "$cpu" = - ] && echo - || echo "$cpu ms")" \
      "$(mb "$(median "$f" pss_total)")" \
      "$(mb "$(median "$f" pss_host)")" "$(mb "$(median "$f" pss_network)")" \
      "$(mb "$(median "$f" pss_web)")" "$(mb "$(median "$f" pss_other)")" "$(mb "$(median "$f" private)")" \
      "$(sed -n 's/^paint_ms=\([^ ]*\).*/\1/p' "$f" | grep -v '^-$' | tr '\n' ' ')"
  done
  bare=$work/$setting.bare-empty
  product_file=$work/$setting.real
  [ -s "$product_file" ] || product_file=$work/$setting.product
  echo "  to the bare window: product PSS $(ratio "$(median "$product_file" pss_total)" "$(median "$bare" pss_total)") (target <= 1.10)," \
    "private $(ratio "$(median "$product_file" private)" "$(median "$bare" private)")," \
    "real page first paint $(ratio "$(median "$work/$setting.real" paint_ms)" "$(median "$bare" paint_ms)") (target <= 1.10)," \
    "its CPU time $(ratio "$(median "$work/$setting.real" cpu_ms)" "$(median "$bare" cpu_ms)");" \
    "host on the empty page: PSS $(ratio "$(median "$work/$setting.host-empty" pss_total)" "$(median "$bare" pss_total)")," \
    "first paint $(ratio "$(median "$work/$setting.host-empty" paint_ms)" "$(median "$bare" paint_ms)")," \
    "CPU time $(ratio "$(median "$work/$setting.host-empty" cpu_ms)" "$(median "$bare" cpu_ms)")"
done

echo
size=$(stat -c %s "$product")
strip -o "$work/stripped" "$product" && stripped=$(stat -c %s "$work/stripped")
echo "executable size: $size bytes as built, ${stripped:-?} bytes stripped"
"$build/asset_serve_bench"
