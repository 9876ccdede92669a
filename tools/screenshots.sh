#!/usr/bin/env bash
# Pictures of the installer's screens for the README: the real binary under Xvfb, clicked with xdotool
# against the local HTTPS server and the stand-in emulator, each screen cropped from the X screen.
#   tools/screenshots.sh [INSTALLER [OUT_DIR]]   (defaults: build/app/nimbaro-installer, docs/screens)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
installer="$(realpath "${1:-$root/build/app/nimbaro-installer}")"
out="$(realpath -m "${2:-$root/docs/screens}")"
source "$root/tests/support/gui_env.sh"
source "$root/tests/support/installer_gui.sh"
gui_reexec_under_xvfb "$0" "$installer" "$out"
mkdir -p "$out"

installer_gui_setup "$installer" "$root/tools/test_server/server.py" "$root/tests/fake_emulator/fake_emulator.py"
# Start page, then the exit confirmation.
set_routes 20000
installer_start
park
shot "$out" start
click_at 622 17
gui_poll find_box || gui_fail "the exit confirmation did not come"
park
shot "$out" exit-confirmation
installer_stop

# Custom folder with a path that cannot be used.
installer_start
click_at 560 372
sleep 0.5
click_at 500 318
xdotool key --delay 5 End $(printf 'BackSpace %.0s' $(seq 1 80))
xdotool type --delay 20 "/proc/Nimbaro"
click_at 320 200  # the folder is checked when the field loses the focus
park
shot "$out" custom-folder-invalid
installer_stop

# Download progress and the game page.
set_routes 60000 200 game
installer_start
click_at 320 262
gui_poll is_yellow 40 295 || gui_fail "the download did not start"
sleep 1
park
shot "$out" progress
gui_poll is_yellow 90 357 || gui_fail "the game page did not come"
sleep 0.5
shot "$out" game-page
installer_stop

# The finish page.
set_routes 200000
installer_start
click_at 320 262
gui_poll is_yellow 320 256 || gui_fail "the finish page did not come"
park
shot "$out" finish
installer_stop

# The failed-download prompt.
set_routes 20000 404
installer_start
click_at 320 262
gui_poll find_box || gui_fail "the failed-download box did not come"
park
shot "$out" download-failed
installer_stop
echo "screenshots written to $out"
