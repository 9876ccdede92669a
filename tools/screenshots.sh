#!/usr/bin/env bash
# Pictures of the installer's screens for the README: the real binary under Xvfb, clicked with xdotool
# against the local HTTPS server and the stand-in emulator, each screen cropped from the X screen.
#   tools/screenshots.sh [INSTALLER [OUT_DIR]]   (defaults: build/app/nimbaro-installer, docs/screens)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
installer="$(realpath "${1:-$root/build/app/nimbaro-installer}")"
out="$(realpath -m "${2:-$root/docs/screens}")"
source "$root/tests/support/gui_env.sh"
gui_reexec_under_xvfb "$0" "$installer" "$out"
mkdir -p "$out"

mkdir -p "$WORK/served" "$WORK/bin"
{ cat "$root/tests/fake_emulator/fake_emulator.py"; printf '\n#'; head -c 200000 /dev/zero | tr '\0' 'x'; echo; } \
  >"$WORK/served/emulator-setup"
head -c 400000 /dev/zero >"$WORK/served/game.apk"
printf 'icon' >"$WORK/served/game.ico"
/usr/bin/python3 "$root/tools/test_server/server.py" --root "$WORK/served" --workdir "$WORK/server" \
  --log "$WORK/requests.jsonl" >"$WORK/server.out" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$WORK"' EXIT
gui_poll grep -q "^CA " "$WORK/server.out" || gui_fail "the test server did not start"
port="$(awk '/^PORT /{print $2}' "$WORK/server.out")"
ca="$(awk '/^CA /{print $2}' "$WORK/server.out")"
base="https://127.0.0.1:$port"
printf '[hosts]\nresource = %s\ncdn = %s\nanalytics = %s\n[tls]\nca_file = %s\n' "$base" "$base" "$base" "$ca" \
  >"$WORK/deployment.ini"
export NIMBARO_DEPLOYMENT="$WORK/deployment.ini" GIO_USE_PROXY_RESOLVER=dummy no_proxy=127.0.0.1,localhost
unset http_proxy https_proxy DO_NOT_TRACK
printf '#!/bin/sh\n' >"$WORK/bin/xdg-open" && chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"

# Routes: the installer's status and rate (bytes per second); with a third argument the campaign names one
# game package.
set_routes() {
  /usr/bin/python3 - "$base" "$ca" "$1" "$2" "${3:-}" <<'PY'
import json, ssl, sys, urllib.request
base, ca, status, rate, game = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
routes = {"/player_files/en/tavrel": {"json": {"kvr9": {"ver": "9.0.1", "url": base + "/setup"}}},
          "/setup": {"file": "emulator-setup", "rate": rate, "status": status},
          "/player_files/openidconfig/12345.data": {"json": {
              "title": "Nimbaro", "result": [{"app_download_url": base + "/game.apk", "app_package_name":
                                              "com.example.demo", "gamename": "Demo Game",
                                              "app_icon": base + "/game.ico"}]}},
          "/game.apk": {"file": "game.apk", "rate": 100000}}
if not game:
    del routes["/player_files/openidconfig/12345.data"]
request = urllib.request.Request(base + "/__control", data=json.dumps({"clear": True, "routes": routes}).encode(),
                                 method="POST", headers={"Content-Type": "application/json"})
urllib.request.urlopen(request, context=ssl.create_default_context(cafile=ca)).read()
PY
}

tagged="$WORK/nimbaro9_en_12345_x"
cp "$installer" "$tagged"

start() {
  rm -rf "$HOME/Nimbaro"
  "$tagged" >"$WORK/installer.out" 2>&1 &
  pid=$!
  wid="$(timeout 20 xdotool search --sync --onlyvisible --name "^Nimbaro Installer\$" | head -n 1 || true)"
  [ -n "$wid" ] || gui_fail "the main window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  wx=$X
  wy=$Y
  sleep 0.5
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
click_at() { xdotool mousemove --sync "$((wx + $1))" "$((wy + $2))" click 1; }
# Moves the pointer off the window so no button shows its hover look.
park() { xdotool mousemove --sync 1000 760; }
# Saves the main window's area of the screen (boxes open over it) as $1.png.
shot() {
  echo "$(date +%T) $1"
  sleep 0.4
  import -window root -crop "640x400+$wx+$wy" +repage "$out/$1.png"
  echo "$out/$1.png"
}
is_yellow() {
  local r g b
  IFS=, read -r r g b < <(import -window root -crop "1x1+$((wx + $1))+$((wy + $2))" -depth 8 txt:- | tail -n 1 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/')
  [ "$r" -gt 200 ] && [ "$g" -gt 150 ] && [ "$b" -lt 120 ]
}

# Start page, then the exit confirmation.
set_routes 200 20000
start
park
shot start
click_at 622 17
sleep 1
park
shot exit-confirmation
stop

# Custom folder with a path that cannot be used.
start
click_at 560 372
sleep 0.5
click_at 500 318
xdotool key --delay 5 End $(printf 'BackSpace %.0s' $(seq 1 80))
xdotool type --delay 20 "/proc/Nimbaro"
click_at 320 200  # the folder is checked when the field loses the focus
park
shot custom-folder-invalid
stop

# Download progress and the game page.
set_routes 200 60000 game
start
click_at 320 262
gui_poll is_yellow 40 295 || gui_fail "the download did not start"
sleep 1
park
shot progress
gui_poll is_yellow 90 357 || gui_fail "the game page did not come"
sleep 0.5
shot game-page
stop

# The finish page.
set_routes 200 200000
start
click_at 320 262
gui_poll is_yellow 320 256 || gui_fail "the finish page did not come"
park
shot finish
stop

# The failed-download prompt.
set_routes 404 20000
start
click_at 320 262
sleep 3
park
shot download-failed
stop
echo "screenshots written to $out"
