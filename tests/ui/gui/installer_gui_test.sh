#!/usr/bin/env bash
# The real installer under Xvfb, used as a person would, against the local HTTPS server and the stand-in
# emulator: install -> live progress -> finish page -> "Start Now" starts the emulator and the installer
# ends with 0; closing at the start -> exit confirmation -> "Yes" reports "userCancel" and ends, the box's
# close button returns to the window; closing during the download -> the slow-download prompt, whose
# browser button opens the installer address; a second start brings the first window forward (it takes
# the focus back) and ends at once; an installer address answering 404 -> the failed-download box, whose
# "Yes" opens that address in the browser, but never a file:// one; a campaign with a game package -> the game page fills its bar
# and the emulator starts with the game; a game from the app store named with a blank and quotes -> the
# window and the silent run start the emulator with the same single argument.
#   installer_gui_test.sh INSTALLER SERVER_PY FAKE_EMULATOR_PY
set -euo pipefail

source "$(dirname "$0")/../../support/gui_env.sh"
source "$(dirname "$0")/../../support/installer_gui.sh"
gui_reexec_under_xvfb "$0" "$@"

# On failure the installer's own log is shown with the programs' output.
log="$HOME/.local/state/downloader/downloader.log"
fail() {
  cp "$log" "$WORK/downloader.log.out" 2>/dev/null || true
  gui_fail "$@"
}

installer_gui_setup "$1" "$2" "$3"

# The message boxes' buttons, from the box window's left and bottom.
box_yes=(155 83)
box_no=(275 83)

# ---- 1: install, live progress, finish page, start the emulator; a second start in between ----
set_routes 60000
installer_start
click_at 320 262  # "installnowbtn"
gui_poll is_yellow 40 295 || fail "the progress bar did not start to fill"
# The focus goes elsewhere first, so only the second start can give it back to the first window.
xdotool windowfocus --sync "$(xdotool search --maxdepth 0 --name '')"  # the root window
[ "$(xdotool getwindowfocus)" != "$wid" ] || fail "the focus could not be moved off the main window"
"$tagged" >"$WORK/second.out" 2>&1 && second_status=0 || second_status=$?
[ "$second_status" = 0 ] || fail "the second start ended with $second_status"
kill -0 "$pid" || fail "the first installer ended when a second one started"
focused() { [ "$(xdotool getwindowfocus)" = "$wid" ]; }
gui_poll focused || fail "the second start did not bring the first window to the front"
gui_poll is_yellow 320 256 || fail "the finish page did not come"
click_at 320 256  # "tastenowbtn"
gui_wait_exit "$pid" "the installer after Start Now"
gui_poll test -s "$folder/qxplayer.args.jsonl" || fail "the emulator was not started"
# The installer turns GTK's GL off for itself only (this run starts it without a GDK_GL of its own).
grep -qx "GDK_GL=" "$folder/qxplayer.env" || fail "the emulator inherited $(cat "$folder/qxplayer.env")"
grep -q "onHandleWindowIPC, msg = 11123" "$log" || fail "the first installer did not hear the second start"
echo "install path passed"

# ---- 2: close at the start: the box's close button returns, then "Yes" ends ----
installer_start
click_at 622 17  # "closebtn"
gui_poll find_box || fail "the exit confirmation did not come"
xdotool mousemove --sync "$((bx + 401))" "$((by + 33))" click 1  # the box's own close button
no_box() { ! find_box; }
gui_poll no_box || fail "the box's close button left the box open"
kill -0 "$pid" || fail "the box's close button ended the installer"
click_at 622 17
click_box "${box_yes[@]}"
gui_wait_exit "$pid" "the installer after Yes"
gui_poll has_event userCancel || fail "userCancel was not reported"
echo "exit confirmation passed"

# ---- 3: close during the download, download by browser ----
set_routes 20000
installer_start
click_at 320 262
gui_poll is_yellow 40 295 || fail "the download did not start"
click_at 622 17
click_box 275 70  # "Download by browser"
gui_wait_exit "$pid" "the installer after Download by browser"
gui_poll test -s "$WORK/opened.txt" || fail "nothing was opened in the browser"
grep -qx "$base/setup" "$WORK/opened.txt" || fail "the browser got $(cat "$WORK/opened.txt")"
echo "slow-download prompt passed"

# ---- 4: the installer address answers 404 -> the failed-download box, "Yes" opens it in the browser ----
rm -f "$WORK/opened.txt"
set_routes 20000 404
installer_start
click_at 320 262
click_box "${box_yes[@]}"
gui_poll test -s "$WORK/opened.txt" || fail "nothing was opened in the browser"
grep -qx "$base/setup" "$WORK/opened.txt" || fail "the browser got $(cat "$WORK/opened.txt")"
installer_stop
echo "failed-download prompt passed"

# ---- 4b: an installer address that is no web address fails, and "Yes" keeps it from the browser ----
rm -f "$WORK/opened.txt"
set_routes 20000 200 "" "file:///etc/passwd"
installer_start
click_at 320 262
click_box "${box_yes[@]}"
gui_poll grep -q "openUrl refused: only http and https addresses go to the browser: file:///etc/passwd" "$log" ||
  fail "the refusal was not logged"
[ ! -e "$WORK/opened.txt" ] || fail "the browser got $(cat "$WORK/opened.txt")"
installer_stop
echo "no file address to the browser passed"

# ---- 5: a campaign with one game package: the game page fills its bar, the emulator starts the game ----
set_routes 200000 200 game
installer_start
click_at 320 262
gui_poll is_yellow 90 357 || fail "the game page did not come"
gui_poll is_yellow 300 357 || fail "the game page's bar did not fill"
gui_wait_exit "$pid" "the installer after the game package"
gui_poll test -s "$folder/qxplayer.args.jsonl" || fail "the emulator was not started"
grep -q '"package=com.example.demo"' "$folder/qxplayer.args.jsonl" ||
  fail "the emulator got $(cat "$folder/qxplayer.args.jsonl")"
echo "game package passed"

# ---- 6: a game from the app store whose name has a blank and quotes: the window and the silent run start
# the emulator with the same single argument ----
set_routes 200000 200 store
installer_start
click_at 320 262
gui_wait_exit "$pid" "the installer after the app-store game"
gui_poll test -s "$folder/qxplayer.args.jsonl" || fail "the window did not start the emulator"
windowed_args="$(tail -n 1 "$folder/qxplayer.args.jsonl")"
rm -rf "$HOME/Nimbaro"
"$tagged" 'silent=1' >"$WORK/silent.out" 2>&1 || fail "the silent run ended with $? ($(tail -n 3 "$WORK/silent.out"))"
gui_poll test -s "$folder/qxplayer.args.jsonl" || fail "the silent run did not start the emulator"
silent_args="$(tail -n 1 "$folder/qxplayer.args.jsonl")"
[ "$windowed_args" = "$silent_args" ] || fail "window: $windowed_args; silent run: $silent_args"
/usr/bin/python3 -c 'import json, sys
args = json.loads(sys.argv[1])
assert len(args) == 1 and "S.appname=My \"Store\" Gäme;" in args[0], args' "$windowed_args" ||
  fail "the emulator got $windowed_args"
echo "app-store game passed"
echo "installer GUI test passed"
