#!/usr/bin/env bash
# The installer's main job in its window, against the local demo server and the stand-in emulator, in a
# throw-away home: on the desktop when there is one (an X display, also XWayland), otherwise under Xvfb.
# It clicks through the pages itself, as a person would, and saves a picture of each page.
#   window_demo.sh INSTALLER [OUT_DIR]   (default OUT_DIR: build/demo/screens)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
installer="$(realpath "$1")"
out="$(realpath -m "${2:-$(dirname "$installer")/../demo/screens}")"
source "$root/tests/support/gui_env.sh"
source "$root/tests/support/installer_gui.sh"
if [ -n "${DISPLAY:-}" ] && [ "${NIMBARO_GUI_INNER:-}" != "1" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "on the desktop at $DISPLAY"
  gui_private_home
  export GDK_BACKEND=x11
else
  [ "${NIMBARO_GUI_INNER:-}" = "1" ] || echo "no desktop: under Xvfb"
  gui_reexec_under_xvfb "$0" "$installer" "$out"
fi
mkdir -p "$out"
installer_gui_setup "$installer" "$root/tools/test_server/server.py" "$root/tests/fake_emulator/fake_emulator.py"

step() { echo "$(date +%T) $*"; }

# A campaign without a game: start page, progress, finish page, then "Start Now".
set_routes 60000
installer_start
park
step "start page"
shot "$out" 1-start
click_at 320 262  # "installnowbtn"
gui_poll is_yellow 40 295 || gui_fail "the download did not start"
sleep 1
step "downloading"
shot "$out" 2-progress
gui_poll is_yellow 320 256 || gui_fail "the finish page did not come"
park
step "installed"
shot "$out" 3-finish
click_at 320 256  # "tastenowbtn"
gui_wait_exit "$pid" "the installer after Start Now"
gui_poll test -s "$folder/qxplayer.args.jsonl" || gui_fail "the emulator was not started"
step "the emulator started: $(cat "$folder/qxplayer.args.jsonl")"

# A campaign with a game package: the game page, then the emulator starts with the game.
set_routes 60000 200 game
installer_start
click_at 320 262
gui_poll is_yellow 90 357 || gui_fail "the game page did not come"
sleep 1
step "game package"
shot "$out" 4-game-page
gui_wait_exit "$pid" "the installer after the game package"
gui_poll test -s "$folder/qxplayer.args.jsonl" || gui_fail "the emulator was not started"
step "the emulator started with the game: $(cat "$folder/qxplayer.args.jsonl")"
echo "analytics events the demo server received:"
grep '"/mp/collect"' "$WORK/requests.jsonl" | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    event = json.loads(json.loads(line)["body"])["events"][0]
    print("   ", event["name"], event["params"]["event_label"])'
echo "pictures of the pages are in $out"
