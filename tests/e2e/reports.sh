# The chain report from the real page in the real host (sourced by run.sh, which provides the
# display, the home folder, $real and the helpers). The export button is pressed with the
# pointer, the native save dialog is answered, and the written file must be a PDF with the
# chain's label in its text that the host handed to the default PDF program: here a desktop
# entry of the temporary home whose command only records the path it gets. A cancelled dialog
# writes and opens nothing.

# The default application for PDF files: records each path in $opened.
opened="$work/opened-pdfs.txt"
recorder="$work/record-opened-pdf"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$opened" >"$recorder"
chmod +x "$recorder"
mkdir -p "$HOME/.local/share/applications" "$HOME/.config"
cat >"$HOME/.local/share/applications/e2e-pdf-recorder.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=PDF recorder
Exec=$recorder %f
MimeType=application/pdf;
NoDisplay=true
EOF
printf '[Default Applications]\napplication/pdf=e2e-pdf-recorder.desktop\n' >"$HOME/.config/mimeapps.list"

# Presses the export button with the pointer where the driver says it is.
click_export() { # window
  local where x y
  driver_step "$1" 6 "^e2e-export-button x=[0-9]+ y=[0-9]+ busy=false$" 15 || return 1
  where=$(title_of "$1")
  x=$(sed -E 's/.* x=([0-9]+).*/\1/' <<<"$where")
  y=$(sed -E 's/.* y=([0-9]+).*/\1/' <<<"$where")
  xdotool mousemove --window "$1" "$x" "$y" click 1
}

report_file="$HOME/e2e-report.pdf"
if [ -n "$real" ]; then
  start_app "$real"
  if main=$(wait_window "^$english\$" 30); then
    if click_export "$main" && dialog=$(wait_window "^Export PDF\$" 20); then
      pass "report: the export button opens the native save dialog titled Export PDF"
      sleep 0.5
      import -window root "$shots/report-save-dialog.png"
      xdotool windowfocus --sync "$dialog" 2>/dev/null
      xdotool key --window "$dialog" ctrl+a
      xdotool type --window "$dialog" --delay 5 "$HOME/e2e-report"
      xdotool key --window "$dialog" Return
      deadline=$((SECONDS + 30))
      while [ ! -s "$opened" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
      check "report: the typed name gets .pdf and the file is a PDF" \
        bash -c 'head -c 5 "$1" | grep -qF "%PDF-"' _ "$report_file"
      check "report: the file is an A4 document" \
        bash -c 'pdfinfo "$1" | grep -Eq "Page size: +595.28 x 841.89 pts \(A4\)"' _ "$report_file"
      check "report: the chain's label is in its text" \
        bash -c 'pdftotext "$1" - | grep -qF "Project：e2e-bracket-2 · ID 1"' _ "$report_file"
      check "report: the host asked the default PDF program to open it ($(tr '\n' ' ' <"$opened" 2>/dev/null))" \
        grep -qxF "$report_file" "$opened"
      pdftoppm -r 50 -png -f 1 -l 1 "$report_file" "$shots/report-page" 2>/dev/null
    else
      fail "report: the save dialog appears" "$(title_of "$main")"
    fi

    # Cancelled: nothing is written or opened, and the button is ready again.
    before=$(find "$HOME" -name '*.pdf' | wc -l)
    if click_export "$main" && dialog=$(wait_window "^Export PDF\$" 20); then
      xdotool windowfocus --sync "$dialog" 2>/dev/null
      xdotool key --window "$dialog" Escape
      if window_gone "^Export PDF\$" 10; then
        pass "report: Escape closes the save dialog"
      else
        fail "report: Escape closes the save dialog"
      fi
      step_check "$main" 6 "^e2e-export-button x=[0-9]+ y=[0-9]+ busy=false$" 15 \
        "report: after the cancelled dialog the button is ready again"
      check "report: a cancelled dialog writes no file" test "$(find "$HOME" -name '*.pdf' | wc -l)" = "$before"
      check "report: a cancelled dialog opens nothing" test "$(wc -l <"$opened")" = 1
    else
      fail "report: the save dialog appears a second time" "$(title_of "$main")"
    fi
    close_and_check "$main" "report"
  else
    no_window "report"
  fi
fi
