# Sourced by the scripts that drive the real installer window (the GUI test, the screenshots, the demo),
# after gui_env.sh and inside its X session. `installer_gui_setup INSTALLER SERVER_PY FAKE_EMULATOR_PY`
# starts the local HTTPS server with the stand-in emulator installer and a game package, points every
# host of the installer at it, puts a stand-in browser on PATH that writes down what it is asked to open
# ($WORK/opened.txt), and copies the installer under a campaign's file name ($tagged).

installer_gui_setup() {
  local installer="$1" server_py="$2" fake_emulator="$3"
  mkdir -p "$WORK/served" "$WORK/bin"
  # Padded, so that a throttled download takes a few seconds.
  { cat "$fake_emulator"; printf '\n#'; head -c 200000 /dev/zero | tr '\0' 'x'; echo; } >"$WORK/served/emulator-setup"
  head -c 400000 /dev/zero >"$WORK/served/game.apk"
  printf 'icon' >"$WORK/served/game.ico"
  # The documents are signed with the first test key, which the installer is given below.
  local keys
  keys="$(dirname "$server_py")"
  printf '{"signing_keys": {"1": "%s/test-signing-key-1.pem"}, "sign_with": "1"}\n' "$keys" >"$WORK/server.json"
  /usr/bin/python3 "$server_py" --root "$WORK/served" --workdir "$WORK/server" --log "$WORK/requests.jsonl" \
    --config "$WORK/server.json" >"$WORK/server.out" 2>&1 &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null || true; rm -rf "$WORK"' EXIT
  gui_poll grep -q "^CA " "$WORK/server.out" || gui_fail "the test server did not start"
  local port
  port="$(awk '/^PORT /{print $2}' "$WORK/server.out")"
  ca="$(awk '/^CA /{print $2}' "$WORK/server.out")"
  base="https://127.0.0.1:$port"
  printf '[hosts]\nresource = %s\ncdn = %s\nanalytics = %s\n[tls]\nca_file = %s\n[trust]\nkeys = %s\n' \
    "$base" "$base" "$base" "$ca" "$(cat "$keys/test-signing-key-1.pub")" >"$WORK/deployment.ini"
  export NIMBARO_DEPLOYMENT="$WORK/deployment.ini" GIO_USE_PROXY_RESOLVER=dummy no_proxy=127.0.0.1,localhost
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY DO_NOT_TRACK GDK_GL

  cat >"$WORK/bin/xdg-open" <<'SH'
#!/bin/sh
echo "$1" >>"$NIMBARO_OPENED"
SH
  chmod +x "$WORK/bin/xdg-open"
  export PATH="$WORK/bin:$PATH" NIMBARO_OPENED="$WORK/opened.txt"

  tagged="$WORK/nimbaro9_en_12345_x"
  cp "$installer" "$tagged"
  folder="$HOME/Nimbaro/Nimbaro9"
}

# set_routes RATE [STATUS [game|store [ADDRESS]]]: the variant document names the installer at $base/setup
# (or ADDRESS), sent at RATE bytes per second with STATUS (default 200); with "game" the campaign's open-id
# document names one game package, com.example.demo; with "store" one game the emulator fetches from its app
# store, whose name holds a blank, quotes and a non-ASCII letter.
set_routes() {
  /usr/bin/python3 - "$base" "$ca" "$1" "${2:-200}" "${3:-}" "${4:-}" <<'PY'
import hashlib, json, os, ssl, sys, urllib.request
base, ca, rate, status, game, address = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
served = os.path.join(os.environ["WORK"], "served")
def sha256(name):
    with open(os.path.join(served, name), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
routes = {"/player_files/en/tavrel": {"json": {"kvr9": {"ver": "9.0.1", "url": address or base + "/setup",
                                                        "sha256": sha256("emulator-setup")}}},
          "/setup": {"file": "emulator-setup", "rate": rate, "status": status}}
if game:
    routes["/player_files/openidconfig/12345.data"] = {"json": {
        "title": "Nimbaro", "result": [{"app_download_url": base + "/game.apk", "app_package_name": "com.example.demo",
                                        "gamename": "Demo Game", "app_icon": base + "/game.ico",
                                        "sha256": sha256("game.apk")}]}}
    routes["/game.apk"] = {"file": "game.apk", "rate": 100000}
if game == "store":
    routes["/player_files/openidconfig/12345.data"]["json"]["result"] = [{
        "app_download_url": base + "/game.apk", "app_package_name": "com.example.store",
        "gamename": 'My "Store" Gäme', "from_appstore": "1", "sha256": sha256("game.apk")}]
request = urllib.request.Request(base + "/__control", data=json.dumps({"clear": True, "routes": routes}).encode(),
                                 method="POST", headers={"Content-Type": "application/json"})
urllib.request.urlopen(request, context=ssl.create_default_context(cafile=ca)).read()
PY
}

# Starts the installer with its install folder removed; sets pid, wid and the window's screen position
# wx, wy. Output goes to $WORK/installer.out.
installer_start() {
  rm -rf "$HOME/Nimbaro"
  "$tagged" >"$WORK/installer.out" 2>&1 &
  pid=$!
  wid="$(timeout 20 xdotool search --sync --onlyvisible --name "^Nimbaro Installer\$" | head -n 1 || true)"
  [ -n "$wid" ] || gui_fail "the main window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  wx=$X
  wy=$Y
  # Painted: the start page's install button shows (yellow while a default folder is usable).
  gui_poll is_yellow 320 262 || true
}

installer_stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# A click at a point of the main window (client coordinates).
click_at() { xdotool mousemove --sync "$((wx + $1))" "$((wy + $2))" click 1; }
# A click at ($3, $4) inside a box of size $1 x $2 centred over the main window.
click_in_box() { click_at "$(((640 - $1) / 2 + $3))" "$(((400 - $2) / 2 + $4))"; }
# Moves the pointer off the window, so that no button shows its hover look.
park() { xdotool mousemove --sync 1000 760; }

# The colour of a point of the main window, as "r,g,b".
pixel() {
  import -window root -crop "1x1+$((wx + $1))+$((wy + $2))" -depth 8 txt:- | tail -n 1 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}
# Whether a point of the main window is the buttons' and bars' yellow.
is_yellow() {
  local r g b
  IFS=, read -r r g b <<<"$(pixel "$1" "$2")"
  [ "$r" -gt 200 ] && [ "$g" -gt 150 ] && [ "$b" -lt 120 ]
}
# Whether the analytics endpoint received the event $1 (bodies are recorded as escaped JSON text).
has_event() { grep '"/mp/collect"' "$WORK/requests.jsonl" 2>/dev/null | grep -q "name[^,]*$1"; }

# Saves the main window's area of the screen (boxes open over it) as $1/$2.png and prints the path.
shot() {
  sleep 0.4
  import -window root -crop "640x400+$wx+$wy" +repage "$1/$2.png"
  echo "$1/$2.png"
}

# The installer's newest visible window other than the main window (a message box), as box_wid with its
# screen geometry bx, by, bw, bh; false while there is none.
find_box() {
  local w
  box_wid=""
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$w" != "$wid" ] && box_wid="$w"
  done
  [ -n "$box_wid" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$box_wid")"
  bx=$X by=$Y bw=$WIDTH bh=$HEIGHT
}
# Waits for a message box and clicks at $1 from its window's left and $2 above its bottom (a box grows
# downwards with its text, its buttons keep their distance to the bottom).
click_box() {
  gui_poll find_box || gui_fail "no message box came"
  sleep 0.3
  xdotool mousemove --sync "$((bx + $1))" "$((by + bh - $2))" click 1
}
