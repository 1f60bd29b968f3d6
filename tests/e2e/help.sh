# The help in the real host (sourced by run.sh): the lazily loaded help view typesets its
# formulas with KaTeX's fonts from the embedded table, and no request leaves the local origin.
if [ -n "$real" ]; then
  check "help: the KaTeX fonts are files of the page, referenced by path from its style sheet" \
    bash -c 'ls "$1"/assets/KaTeX_Main-Regular-*.woff2 >/dev/null &&
      grep -lq "url(/assets/KaTeX_Main-Regular-" "$1"/assets/*.css &&
      ! grep -Eq "url\((https?:)?//" "$1"/assets/*.css' _ "$real_page"
  start_app "$real"
  if main=$(wait_window "^Kestrane" 30); then
    step_check "$main" 0 \
      "^e2e-help formulas=[1-9][0-9]* errors=0 katex-loaded=[1-9][0-9]* font-requests=[0-9]+ foreign=0 origin=kestrane://localhost$" 30 \
      "help: the formulas are typeset, KaTeX's fonts load and every request stays on kestrane://localhost"
    sleep 2
    import -window root "$shots/real-help.png"
    n=$(colours "$shots/real-help.png")
    check "help: the help view paints ($n colours, $shots/real-help.png)" test "$n" -gt 8
    close_and_check "$main" help
  else
    no_window help
  fi
fi

