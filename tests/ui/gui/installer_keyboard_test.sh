#!/usr/bin/env bash
# The real installer under Xvfb with a window manager (openbox), used with the keyboard only: not one
# pointer event. Tab to the licence box, Space twice, back to "Quick Install", Return; at the finish page
# Return on "Start Now" starts the emulator. A second run opens the custom folder row, types a folder,
# Return, and installs there. A third presses Escape during the download: the slow-download prompt (a
# modal dialog titled with its caption) comes, Escape there returns to the download; the window manager's
# close (Alt+F4) asks the same; the download finishes. Pictures of the focus ring on the start page and in
# the box go to SHOTS_DIR.
#   installer_keyboard_test.sh INSTALLER SERVER_PY FAKE_EMULATOR_PY SHOTS_DIR
set -euo pipefail

source "$(dirname "$0")/../../support/gui_env.sh"
source "$(dirname "$0")/../../support/installer_gui.sh"
gui_reexec_under_xvfb "$0" "$@"

log="$HOME/.local/state/downloader/downloader.log"
fail() {
  cp "$log" "$WORK/downloader.log.out" 2>/dev/null || true
  gui_fail "$@"
}
shots="$4"
mkdir -p "$shots"

command -v openbox >/dev/null || fail "openbox is missing (scripts/setup.sh installs it)"
command -v xprop >/dev/null || fail "xprop is missing (scripts/setup.sh installs x11-utils)"
openbox --sm-disable >"$WORK/openbox.out" 2>&1 &
wm_pid=$!
cleanup() {
  kill "$wm_pid" 2>/dev/null || true
  kill "${server_pid:-}" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
gui_poll wm_running || fail "the window manager did not start"

installer_gui_setup "$1" "$2" "$3"
trap cleanup EXIT

# Keys go to the window that has the focus, as a person's would; the window manager gave it to ours.
focused() { [ "$(xdotool getwindowfocus)" = "$wid" ]; }
keys() { xdotool key --delay 150 "$@"; }
# The pointer stays parked in the screen's corner the whole time.
xdotool mousemove --sync 1020 764
pointer_parked() { xdotool getmouselocation | grep -q "^x:1020 y:764 "; }
not_yellow() { ! is_yellow "$1" "$2"; }
is_red() {
  local r g b
  IFS=, read -r r g b <<<"$(pixel "$1" "$2")"
  [ "$r" -gt 180 ] && [ "$g" -lt 120 ]
}
no_box() { ! find_box; }

# ---- 1: licence box, Quick Install, Start Now ----
set_routes 200000
installer_start
gui_poll focused || fail "the window manager did not give the installer the focus"
keys Tab
shot "$shots" keyboard-start-focus >/dev/null
keys space
gui_poll not_yellow 320 262 || fail "Space did not untick the licence box (Quick Install stays yellow)"
keys space
gui_poll is_yellow 320 262 || fail "Space did not tick the licence box again"
keys shift+Tab Return
gui_poll is_yellow 40 295 || fail "Return on Quick Install did not start the download"
gui_poll is_yellow 320 256 || fail "the finish page did not come"
keys Return
gui_wait_exit "$pid" "the installer after Return on Start Now"
gui_poll test -s "$folder/qxplayer.args.jsonl" || fail "the emulator was not started"
echo "keyboard install passed"

# ---- 2: the custom folder, typed ----
custom="$HOME/Chosen by keys"
installer_start
gui_poll focused || fail "the second window did not get the focus"
# Quick Install, the licence box, its link, then the switch to the custom folder row.
keys Tab Tab Tab Return
# The switch is gone with its row: Tab starts again at the page, Quick Install, then the path field.
keys Tab Tab ctrl+a
# A folder that cannot be used, applied by Return while the field keeps the focus: the error row shows.
xdotool type --delay 30 "/proc/by-keys"
keys Return
gui_poll is_red 19 347 || fail "Return in the path field did not apply the folder (no error shown)"
keys ctrl+a
xdotool type --delay 30 "$custom"
keys Return
no_error() { ! is_red 19 347; }
gui_poll no_error || fail "Return did not apply the usable folder"
keys shift+Tab Return
gui_poll is_yellow 320 256 || fail "the finish page did not come after installing into the typed folder"
keys Return
gui_wait_exit "$pid" "the installer after the custom folder"
installed="$(find "$custom" -name qxplayer.args.jsonl 2>/dev/null | head -n 1)"
[ -n "$installed" ] || fail "nothing was installed under $custom"
echo "custom folder by keyboard passed"

# ---- 3: Escape and Alt+F4 during the download ask first; the download goes on ----
set_routes 15000
installer_start
gui_poll focused || fail "the third window did not get the focus"
keys Return
gui_poll is_yellow 40 295 || fail "the download did not start"
keys Escape
gui_poll find_box || fail "Escape did not bring the slow-download prompt"
[ "$(xdotool getwindowname "$box_wid")" = "Prompt" ] || fail "the box is titled '$(xdotool getwindowname "$box_wid")'"
xprop -id "$box_wid" _NET_WM_WINDOW_TYPE | grep -q DIALOG || fail "the box is no dialog: $(xprop -id "$box_wid" _NET_WM_WINDOW_TYPE)"
xprop -id "$box_wid" WM_TRANSIENT_FOR | grep -q "window id" || fail "the box is not transient for the window"
xprop -id "$box_wid" _NET_WM_STATE | grep -q MODAL || fail "the box is not modal: $(xprop -id "$box_wid" _NET_WM_STATE)"
keys Left Right
sleep 0.4
import -window root -crop "${bw}x${bh}+${bx}+${by}" +repage "$shots/keyboard-box-focus.png"
keys Escape
gui_poll no_box || fail "Escape in the box left it open"
kill -0 "$pid" || fail "the installer ended"
gui_poll focused || fail "the focus did not come back to the window"
keys alt+F4
gui_poll find_box || fail "the window manager's close did not bring the prompt"
keys Escape
gui_poll no_box || fail "Escape in the second box left it open"
gui_poll is_yellow 320 256 || fail "the download did not finish after the prompts"
xprop -id "$wid" WM_CLASS | grep -q '"nimbaro-installer", "nimbaro-installer"' ||
  fail "WM_CLASS is $(xprop -id "$wid" WM_CLASS)"
xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS | grep -qE "MAXIMIZE|RESIZE" &&
  fail "the fixed window offers $(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)"
keys Return
gui_wait_exit "$pid" "the installer after the prompts"
pointer_parked || fail "the pointer moved: $(xdotool getmouselocation)"
echo "Escape and Alt+F4 during the download passed"
echo "installer keyboard test passed"
