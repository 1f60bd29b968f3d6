# The main road, end to end, in the real host (sourced by run.sh after the other sections; uses
# its helpers and the real page built with its test driver). One user's session as they meet it:
#
#   1. A first start shows the seed chain with its results, chart and diagram.
#   2. A nominal typed with real keys changes the verdict and the Cpk; a hole/shaft row is added,
#      its values typed and its alignment set; gasket mode is turned on and its data typed; the
#      project is renamed in Project Settings.
#   3. Ctrl+S saves through the native save dialog; the chain PDF (workspace button) and the
#      project PDF (File menu) are exported through their native dialogs and checked with
#      poppler's tools. The temporary home's default program for PDF files only records the
#      path it is given, so no viewer starts.
#   4. A second start restores all of it. After New Project, Ctrl+O first asks whether to save
#      the new project's changes; past Don't Save it brings the saved file back as the same
#      project, and saving it again unchanged writes the same bytes but for updatedAt.
#   5. Chinese from the View menu: the window title, the menus and a new PDF are in Chinese.
#
# The steps of ui/testing/mainRoadDriver.ts answer Ctrl+Alt+<letter>. A screenshot is taken at
# each step (road-*.png among the screenshots).
road_saved="$HOME/road-bracket.kestrane.json"
road_name="Road Bracket 7"
road_opened="$work/road-opened"

# Reports (Ctrl+Alt+R) until the title matches $2; the first report also waits for the driver.
road_report() { # window, regex, seconds
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -lt $deadline ]; do
    press "$1" ctrl+alt+r
    wait_title "$1" "$2" 2 && return 0
  done
  return 1
}
road_check() { # window, regex, seconds, name
  if road_report "$1" "$2" "$3"; then pass "main road: $4"; else fail "main road: $4" "$(title_of "$1")"; fi
}
# One press of a step's key, then its report.
road_step() { # window, letter, regex, name
  press "$1" "ctrl+alt+$2"
  road_check "$1" "$3" 10 "$4"
}
# Real key events into the focused field of the page: text, then keys ("Tab" …) and texts in turn.
road_type() { # window, text [key text …]
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool type --window "$window" --delay 30 "$1"
  shift
  while [ $# -ge 2 ]; do
    xdotool key --window "$window" "$1"
    xdotool type --window "$window" --delay 30 "$2"
    shift 2
  done
}
road_shot() { # name
  sleep 0.7
  import -window root "$shots/road-$1.png"
}
# The value of one key of the last report.
road_value() { # window, key
  title_of "$1" | sed -nE "s/.* $2=([^ ]*) .*/\\1/p"
}
# The project as the window shows it: every report value up to the file path, and the name.
road_project() { # window
  title_of "$1" | sed -nE 's/^e2e-road (verdict=.* path=[^ ]*) menus=.* (name=.*) title=.*$/\1 \2/p'
}
# Answers a native file dialog titled $1: for a save dialog the typed path replaces the
# proposed name; for an open dialog (ctrl+l) it goes into the location field.
road_dialog() { # title regex, path, shot name, [ctrl+l]
  local dialog
  dialog=$(wait_window "$1" 120) || return 1
  sleep 0.5
  import -window root "$shots/road-$3.png"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key --window "$dialog" "${4:-ctrl+a}"
  xdotool type --window "$dialog" --delay 5 "$2"
  xdotool key --window "$dialog" Return
}
road_wait_file() { # path, seconds
  local deadline=$((SECONDS + $2))
  while [ ! -s "$1" ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  [ -s "$1" ]
}
# Every page of the PDF is A4 and its text holds each of the given texts.
road_pdf() { # path, texts …
  local file=$1 text
  shift
  local sizes
  sizes=$(pdfinfo -f 1 -l 1000 "$file" 2>/dev/null | grep -E '^Page +[0-9]+ size:') || return 1
  if echo "$sizes" | grep -vq '(A4)'; then
    echo "road: not every page is A4: $sizes" >&2
    return 1
  fi
  pdftotext -layout "$file" "$file.txt" || return 1
  for text in "$@"; do
    if ! grep -qF -- "$text" "$file.txt"; then
      echo "road: \"$text\" is not in $file" >&2
      return 1
    fi
  done
}
road_viewer_got() { # path: the recorded default program was handed the file
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    grep -qxF "$1" "$road_opened" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Exports through a dialog titled $2 after the step key $1 and checks the file.
road_export() { # window, title regex, path, shot name, check name, texts …
  local window=$1 title=$2 file=$3 shot=$4 name=$5
  shift 5
  if road_dialog "$title" "$file" "$shot"; then
    pass "main road: $name: the native dialog opens"
    if road_wait_file "$file" 30; then
      check "main road: $name: A4 pages with the report's title, chain label and headings" road_pdf "$file" "$@"
      check "main road: $name: handed to the default PDF program" road_viewer_got "$file"
    else
      fail "main road: $name: the file is written" "$(title_of "$window")"
    fi
  else
    fail "main road: $name: the native dialog opens" "$(title_of "$window")"
  fi
}
# The chain PDF through the workspace's export button: pressed with the pointer where the
# driver says it is (reports.sh's click_export), else clicked by the driver; a note when the
# page has no such button.
road_chain_pdf() { # window, dialog title regex, path, shot name, check name, texts …
  if [ "$(road_value "$1" export-button)" != yes ]; then
    echo "NOTE main road: $5: skipped: no export button"
  elif declare -F click_export >/dev/null; then
    if click_export "$1"; then road_export "$@"; else fail "main road: $5: the export button is pressed"; fi
  else
    press "$1" ctrl+alt+e
    road_export "$@"
  fi
}
# Keeps the road's files (project, PDFs, their text) beside the screenshots.
road_keep() {
  mkdir -p "$e2e_build/road"
  cp -f "$HOME"/road-* "$work"/road-before.json "$e2e_build/road/" 2>/dev/null
}
# Cancels any window left open beside the main one (a late file dialog), then closes the main one.
road_close() { # window, name
  local other
  for other in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$other" = "$1" ] || xdotool key --window "$other" Escape 2>/dev/null
  done
  road_keep
  close_and_check "$1" "$2"
}

# The two files are byte for byte the same once their updatedAt values are blanked, except that
# a specification read from a file lists targetCpk before objectiveType (a new one lists them the
# other way round; readers never depend on key order): those two lines may change places and
# nothing else may change. Else the difference goes to the error stream.
road_same_but_updated_at() { # before, after
  local blank='s/("updatedAt": )"[^"]*"/\1""/' a b
  a=$(sed -E "$blank" "$1")
  b=$(sed -E "$blank" "$2")
  [ "$a" = "$b" ] && return 0
  if [ "$(sed -E 's/,$//' <<<"$a" | sort)" = "$(sed -E 's/,$//' <<<"$b" | sort)" ] &&
    ! diff <(echo "$a") <(echo "$b") | grep '^[<>]' |
    grep -qvE '^[<>] +"(targetCpk|objectiveType)": '; then
    return 0
  fi
  diff <(echo "$a") <(echo "$b") | head -20 >&2
  return 1
}

road_setup_home() {
  rm -rf "$HOME" && mkdir -p "$HOME/.local/share/applications" "$HOME/.config"
  rm -f "$road_opened"
  rm -rf "$e2e_build/road"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$road_opened" >"$work/road-viewer"
  chmod +x "$work/road-viewer"
  printf '[Desktop Entry]\nType=Application\nName=PDF recorder\nExec=%s %%f\nMimeType=application/pdf;\nNoDisplay=true\n' \
    "$work/road-viewer" >"$HOME/.local/share/applications/road-pdf-recorder.desktop"
  printf '[Default Applications]\napplication/pdf=road-pdf-recorder.desktop\n' >"$HOME/.config/mimeapps.list"
}

main_road() {
  if [ -z "$real" ]; then
    fail "main road: the real page's test build is needed"
    return
  fi
  local started=$SECONDS main seed_verdict seed_cpk
  road_setup_home

  # 1. The seed chain.
  start_app "$real"
  if ! main=$(wait_window "^$english\$" 30); then
    no_window "main road: first start"
    return
  fi
  road_check "$main" "^e2e-road verdict=(OK|NOK) cpk=[0-9.]+ rows=3 fits=1 nominal=8 .* chart=yes diagram=yes .* locale=en-US dirty=[a-z]+ path=none menus=File,View,Help dialogs=none " 30 \
    "a first start shows the seed chain with its verdict, Cpk, chart and diagram"
  seed_verdict=$(road_value "$main" verdict)
  seed_cpk=$(road_value "$main" cpk)
  road_shot 01-seed

  # 2. Editing with real keys.
  road_step "$main" n "focus=Nominal dimension value=8 " "the first row's nominal field takes the focus"
  road_type "$main" 9.5
  road_check "$main" " nominal=9\\.5 " 10 "the typed nominal 9.5 reaches the row"
  check "main road: the verdict changes with the nominal ($seed_verdict -> $(road_value "$main" verdict))" \
    test "$(road_value "$main" verdict)" != "$seed_verdict"
  check "main road: the Cpk changes with the nominal ($seed_cpk -> $(road_value "$main" cpk))" \
    test "$(road_value "$main" cpk)" != "$seed_cpk"
  road_shot 02-nominal

  road_step "$main" a " rows=4 fits=1 " "Add Dimension Row adds a row"
  road_step "$main" f " rows=4 fits=2 .* align=center " "the type button makes it a hole/shaft row, centred"
  road_step "$main" h "focus=Hole nominal " "the new row's hole nominal takes the focus"
  road_type "$main" 5 Tab 0.02
  road_step "$main" k "focus=Shaft nominal " "the new row's shaft nominal takes the focus"
  road_type "$main" 4.9 Tab 0.02
  road_step "$main" l " rows=4 fits=2 .* align=left " "the alignment menu sets Left align"
  road_shot 03-fit-row

  road_step "$main" g " gasket=on gasket-lines=yes " "gasket mode turns on and the summary shows the compression"
  road_step "$main" t "focus=.*-gasketNominalGap " "the gasket thickness field takes the focus"
  road_type "$main" 2 Tab 0.05 Tab 10 Tab 60
  road_check "$main" "^e2e-road verdict=(OK|NOK) cpk=[0-9.]+ .* gasket=on gasket-lines=yes chart=yes " 10 \
    "the gasket data give a verdict and a chart"
  road_shot 04-gasket

  road_step "$main" p "dialogs=Project Settings focus=project-settings-name " "File > Project Settings opens on its name field"
  xdotool key --window "$main" ctrl+a
  road_type "$main" "$road_name"
  xdotool key --window "$main" Return
  road_check "$main" " dialogs=none .* name=$road_name title=$english\$" 10 "the project is renamed"
  road_shot 05-renamed

  # 3. Save and the two reports.
  press "$main" ctrl+s
  if road_dialog "^Save Project\$" "$HOME/road-bracket" 06-save-dialog; then
    pass "main road: Ctrl+S opens the native save dialog"
    road_check "$main" " dirty=false path=$road_saved " 15 "the project is saved to the typed path and is clean"
    check "main road: the file has the project-file layout and the name" \
      bash -c 'grep -qF "\"projectName\": \"$2\"," "$1"' _ "$road_saved" "$road_name"
    file_layout "$road_saved" || fail "main road: the saved file's layout"
  else
    fail "main road: Ctrl+S opens the native save dialog" "$(title_of "$main")"
  fi
  local before_reports
  before_reports=$(road_project "$main")

  road_report "$main" "^e2e-road " 10
  road_chain_pdf "$main" "^Export PDF\$" "$HOME/road-chain.pdf" 07-chain-pdf-dialog "the chain PDF" \
    "Tolerance Analysis Report" "$road_name" "ID 1" "Tolerance Chain Information" \
    "Specification & Targets" "Chain Inputs" "Tolerance Chain Diagram" "Analysis Results"
  press "$main" ctrl+alt+j
  road_export "$main" "^Export Project PDF\$" "$HOME/road-project.pdf" 08-project-pdf-dialog "the project PDF" \
    "Project Tolerance Analysis Report" "$road_name" "Project Summary" "ID 1" "Chain Inputs" \
    "Analysis Results"
  road_report "$main" "^e2e-road " 10
  check "main road: the exports leave the project as it was" test "$(road_project "$main")" = "$before_reports"
  road_shot 09-after-reports
  road_close "$main" "main road: first start"

  # 4. Everything comes back.
  start_app "$real"
  if ! main=$(wait_window "^$english\$" 30); then
    no_window "main road: second start"
    return
  fi
  # The chart and the diagram are drawn once the restored chain has settled: waited for, as the
  # project line below holds them.
  road_check "$main" "^e2e-road .* chart=yes diagram=yes .* dirty=false path=$road_saved .* name=$road_name title=$english\$" 30 \
    "a second start restores the project, its file path, the clean flag and the language"
  check "main road: the restored chain is the one left ($(road_project "$main"))" \
    test "$(road_project "$main")" = "$before_reports"
  road_shot 10-restored

  road_step "$main" w "dialogs=New Project focus=new-project-name " "File > New Project opens on its name field"
  road_type "$main" Scratch
  xdotool key --window "$main" Return
  road_check "$main" " path=none .* dialogs=none .* name=Scratch title=" 10 "New Project replaces the project"
  road_shot 11-new-project
  press "$main" ctrl+o
  road_check "$main" " dirty=true path=none .* dialogs=Unsaved Changes .* name=Scratch " 10 \
    "Ctrl+O first asks whether to save the new project's changes"
  road_shot 12-unsaved-question
  local tries
  for tries in 1 2 3; do
    press "$main" ctrl+alt+d
    wait_window "^Open Project\$" 10 >/dev/null && break
  done
  if road_dialog "^Open Project\$" "$road_saved" 12-open-dialog ctrl+l; then
    pass "main road: Ctrl+O opens the native open dialog"
    road_check "$main" " dirty=false path=$road_saved .* name=$road_name " 15 "the saved file is opened"
    check "main road: it is the same project ($(road_project "$main"))" \
      test "$(road_project "$main")" = "$before_reports"
  else
    fail "main road: Ctrl+O opens the native open dialog" "$(title_of "$main")"
  fi
  road_shot 13-opened

  cp "$road_saved" "$work/road-before.json"
  press "$main" ctrl+s
  local deadline=$((SECONDS + 10))
  while cmp -s "$road_saved" "$work/road-before.json" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  check "main road: saving again unchanged writes without a dialog" \
    test -z "$(xdotool search --onlyvisible --name '^Save Project$' 2>/dev/null)"
  check "main road: ... the same bytes but for updatedAt" road_same_but_updated_at "$work/road-before.json" "$road_saved"

  # 5. Chinese.
  press "$main" ctrl+alt+c
  check "main road: View > Language > Chinese sets the window title $chinese" wait_title "$main" "^$chinese\$" 10
  road_shot 14-chinese
  road_check "$main" " locale=zh-CN .* menus=文件,视图,帮助 .* title=$chinese\$" 10 "the menus are in Chinese"
  local zh_texts=("$road_name" "编号 1" "尺寸链输入" "分析结果")
  if [ "$(road_value "$main" export-button)" = yes ]; then
    road_chain_pdf "$main" "^导出 PDF\$" "$HOME/road-chain-zh.pdf" 15-chain-pdf-zh "a chain PDF in Chinese" \
      "公差分析报告" "公差链项目信息" "规格与目标" "${zh_texts[@]}"
  else
    echo "NOTE main road: no export button; the Chinese PDF is the project report"
    press "$main" ctrl+alt+j
    road_export "$main" "^导出项目 PDF\$" "$HOME/road-project-zh.pdf" 15-project-pdf-zh \
      "a project PDF in Chinese" "项目公差分析报告" "项目汇总" "${zh_texts[@]}"
  fi
  road_shot 16-end
  road_close "$main" "main road: second start"
  echo "main road: $((SECONDS - started)) s"
}

main_road
