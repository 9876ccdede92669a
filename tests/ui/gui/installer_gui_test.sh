#!/usr/bin/env bash
# The real installer under Xvfb, used as a person would, against the local HTTPS server and the stand-in
# emulator: install -> live progress -> finish page -> "Start Now" starts the emulator and the installer
# ends with 0; closing at the start -> exit confirmation -> "Yes" reports "userCancel" and ends; closing
# during the download -> the slow-download prompt, whose browser button opens the installer address; a
# second start brings the first window forward (it takes the focus back) and ends at once; an installer
# address answering 404 -> the failed-download box, whose "Yes" opens that address in the browser.
#   installer_gui_test.sh INSTALLER SERVER_PY FAKE_EMULATOR_PY
set -euo pipefail

installer="$1"
server_py="$2"
fake_emulator="$3"
source "$(dirname "$0")/../../support/gui_env.sh"
gui_reexec_under_xvfb "$0" "$installer" "$server_py" "$fake_emulator"

# On failure the installer's own log is shown with the programs' output.
fail() {
  cp "$HOME/.local/state/downloader/downloader.log" "$WORK/downloader.log.out" 2>/dev/null || true
  gui_fail "$@"
}

# ---- the local server: the stand-in installer, padded so a throttled download takes a few seconds ----
mkdir -p "$WORK/served" "$WORK/bin"
{ cat "$fake_emulator"; printf '\n#'; head -c 200000 /dev/zero | tr '\0' 'x'; echo; } >"$WORK/served/emulator-setup"
/usr/bin/python3 "$server_py" --root "$WORK/served" --workdir "$WORK/server" --log "$WORK/requests.jsonl" \
  >"$WORK/server.out" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$WORK"' EXIT
gui_poll grep -q "^CA " "$WORK/server.out" || fail "the test server did not start"
port="$(awk '/^PORT /{print $2}' "$WORK/server.out")"
ca="$(awk '/^CA /{print $2}' "$WORK/server.out")"
base="https://127.0.0.1:$port"
printf '[hosts]\nresource = %s\ncdn = %s\nanalytics = %s\n[tls]\nca_file = %s\n' "$base" "$base" "$base" "$ca" \
  >"$WORK/deployment.ini"
export NIMBARO_DEPLOYMENT="$WORK/deployment.ini" GIO_USE_PROXY_RESOLVER=dummy no_proxy=127.0.0.1,localhost
unset http_proxy https_proxy DO_NOT_TRACK

# The browser: a stand-in that writes down what it was asked to open.
cat >"$WORK/bin/xdg-open" <<'SH'
#!/bin/sh
echo "$1" >>"$NIMBARO_OPENED"
SH
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH" NIMBARO_OPENED="$WORK/opened.txt"

# Routes: the variant document names the installer; `rate` throttles it (bytes per second); `status`
# (default 200) is the installer address's answer.
set_routes() {
  local rate="$1"
  /usr/bin/python3 - "$base" "$ca" "$rate" "${2:-200}" <<'PY'
import json, ssl, sys, urllib.request
base, ca, rate, status = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
routes = {"/player_files/en/tavrel": {"json": {"kvr9": {"ver": "9.0.1", "url": base + "/slow-setup"}}},
          "/slow-setup": {"file": "emulator-setup", "rate": rate, "status": status}}
request = urllib.request.Request(base + "/__control", data=json.dumps({"clear": True, "routes": routes}).encode(),
                                 method="POST", headers={"Content-Type": "application/json"})
urllib.request.urlopen(request, context=ssl.create_default_context(cafile=ca)).read()
PY
}

tagged="$WORK/nimbaro9_en_12345_x"
cp "$installer" "$tagged"
folder="$HOME/Nimbaro/Nimbaro9"

# Starts the installer; sets pid, wid and the window's screen position wx, wy.
start() {
  "$tagged" >"$WORK/installer.out" 2>&1 &
  pid=$!
  wid="$(timeout 20 xdotool search --sync --onlyvisible --name "^Nimbaro Installer\$" | head -n 1 || true)"
  [ -n "$wid" ] || fail "the main window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  wx=$X
  wy=$Y
  sleep 0.5
}
# A click at a point of the main window (client coordinates).
click_at() { xdotool mousemove --sync "$((wx + $1))" "$((wy + $2))" click 1; }
# A click at a point of a box of size $1 x $2 centred over the main window.
click_in_box() { click_at "$(((640 - $1) / 2 + $3))" "$(((400 - $2) / 2 + $4))"; }
# The colour of a pixel of the screen, as "r,g,b".
pixel() {
  import -window root "$WORK/screen.png"
  /usr/bin/convert "$WORK/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}
# Whether a pixel of the main window is the buttons' and bars' yellow.
is_yellow() {
  local rgb r g b
  rgb="$(pixel "$((wx + $1))" "$((wy + $2))")"
  IFS=, read -r r g b <<<"$rgb"
  [ "$r" -gt 200 ] && [ "$g" -gt 150 ] && [ "$b" -lt 120 ]
}
# Whether the analytics endpoint received the event $1 (bodies are recorded as escaped JSON text).
has_event() { grep '"/mp/collect"' "$WORK/requests.jsonl" 2>/dev/null | grep -q "name[^,]*$1"; }

# ---- 1: install, live progress, finish page, start the emulator ----
set_routes 60000
start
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
grep -q "onHandleWindowIPC, msg = 11123" "$HOME/.local/state/downloader/downloader.log" ||
  fail "the first installer did not hear the second start"
echo "install path passed"

# ---- 2: close at the start, confirm ----
rm -rf "$folder"
start
click_at 622 17  # "closebtn"
sleep 1
click_in_box 436 236 156 168  # "btnLeft" (Yes)
gui_wait_exit "$pid" "the installer after Yes"
gui_poll has_event userCancel || fail "userCancel was not reported"
echo "exit confirmation passed"

# ---- 3: close during the download, download by browser ----
set_routes 20000
start
click_at 320 262
gui_poll is_yellow 40 295 || fail "the download did not start"
click_at 622 17
sleep 1
click_in_box 436 266 275 196  # "Download by browser"
gui_wait_exit "$pid" "the installer after Download by browser"
gui_poll test -s "$WORK/opened.txt" || fail "nothing was opened in the browser"
grep -qx "$base/slow-setup" "$WORK/opened.txt" || fail "the browser got $(cat "$WORK/opened.txt")"
echo "slow-download prompt passed"

# ---- 4: the installer address answers 404 -> the failed-download box, "Yes" opens it in the browser ----
rm -rf "$folder" "$WORK/opened.txt"
set_routes 20000 404
start
click_at 320 262
gui_poll is_yellow 225 263 || fail "the failed-download box did not come"  # its "Yes", left of the text
click_in_box 400 230 138 180
gui_poll test -s "$WORK/opened.txt" || fail "nothing was opened in the browser"
grep -qx "$base/slow-setup" "$WORK/opened.txt" || fail "the browser got $(cat "$WORK/opened.txt")"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "failed-download prompt passed"
echo "installer GUI test passed"
