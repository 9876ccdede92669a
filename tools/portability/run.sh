#!/usr/bin/env bash
# Runs the release executable in clean Debian 12 and Debian 13 root file systems that hold only what a GTK 3
# desktop brings (no -dev package, nothing of ours), and prints: system | starts | silent install | first frame.
#   tools/portability/run.sh [INSTALLER]     (default dist/nimbaro-installer; root needed: debootstrap, chroot)
#   tools/portability/run.sh --prepare       (only makes the root file systems)
# In each system: the loader must find every library, a `silent=1` run against the local HTTPS test server on
# the host's loopback (a chroot shares the network) must finish with exit code 0 and start the stand-in
# emulator, and the window must paint its start page on the host's Xvfb (its X socket bind-mounted), which is
# saved as $NIMBARO_PORTABILITY_OUT/<system>.png (default build/portability).
# The root file systems are made once with debootstrap from the mirror apt uses here and kept in
# $NIMBARO_PORTABILITY_CACHE (default /var/cache/nimbaro-portability); delete a folder there to make it anew.
# python3 is in them only because the stand-in emulator and the programs it installs are Python scripts.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
prepare=0
[ "${1:-}" != "--prepare" ] || { prepare=1 && shift; }
installer="$(realpath -m "${1:-$root/dist/nimbaro-installer}")"
cache="${NIMBARO_PORTABILITY_CACHE:-/var/cache/nimbaro-portability}"
out="$(realpath -m "${NIMBARO_PORTABILITY_OUT:-$root/build/portability}")"
systems=(${NIMBARO_PORTABILITY_SYSTEMS:-bookworm trixie})
uid=4242 # the desktop user inside the systems
chroot="$(command -v chroot)"

[ "$prepare" = 1 ] || [ -x "$installer" ] || { echo "no installer at $installer (scripts/release.sh writes it)" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "run.sh needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
for tool in debootstrap:debootstrap Xvfb:xvfb xdotool:xdotool import:imagemagick openssl:openssl; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${tool##*:}" >/dev/null
  fi
done

# The Debian mirror apt is configured with here (deb822 .sources or one-line lists), unless one is given.
mirror="${NIMBARO_PORTABILITY_MIRROR:-}"
if [ -z "$mirror" ]; then
  mirror="$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's,^URIs: *\([^ ]*/debian\)/\?$,\1,p' | head -n 1)"
fi
if [ -z "$mirror" ]; then
  mirror="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's,^deb \(\[[^]]*\] \)\?\([^ ]*/debian\)/\? .*,\2,p' | head -n 1)"
fi
[ -n "$mirror" ] || { echo "no Debian mirror found in /etc/apt; set NIMBARO_PORTABILITY_MIRROR" >&2; exit 2; }

# The run-time libraries of a GTK 3 desktop (Debian 13 renamed some for 64-bit time), and for the test only
# ca-certificates, dbus (with dbus-x11 for the session bus dconf asks for) and python3.
packages_of() {
  case "$1" in
    bookworm) echo libgtk-3-0,libcurl4,libsoup-3.0-0,libarchive13,libssl3,ca-certificates,dbus,dbus-x11,python3 ;;
    *) echo libgtk-3-0t64,libcurl4t64,libsoup-3.0-0,libarchive13t64,libssl3t64,ca-certificates,dbus,dbus-x11,python3 ;;
  esac
}

bootstrap() {
  local suite="$1" dir="$cache/$1" packages
  packages="$(packages_of "$suite")"
  if [ -f "$dir/.nimbaro-ready" ] && [ "$(cat "$dir/.nimbaro-ready")" = "$packages" ]; then return 0; fi
  echo "making a $suite root file system in $dir from $mirror (once)"
  mkdir -p "$cache"
  local attempt
  # A folder still mounted into (an earlier run that was killed) would take the host's /dev with it.
  if grep -qF " $dir/" /proc/self/mountinfo; then
    echo "$dir has mounts left from an earlier run; unmount them first" >&2
    return 1
  fi
  for attempt in 1 2 3; do # a mirror may answer a file with an error now and then
    rm -rf "$dir"
    if debootstrap --variant=minbase --include="$packages" "$suite" "$dir" "$mirror" >"$cache/$suite.log" 2>&1; then
      break
    fi
    tail -n 5 "$cache/$suite.log" >&2
    [ "$attempt" -lt 3 ] || return 1
  done
  chroot "$dir" groupadd -g "$uid" desk
  chroot "$dir" useradd -u "$uid" -g "$uid" -M -d /nonexistent desk
  chroot "$dir" apt-get clean
  echo "$packages" >"$dir/.nimbaro-ready"
}

if [ "$prepare" = 1 ]; then
  for suite in "${systems[@]}"; do bootstrap "$suite"; done
  exit 0
fi

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount --lazy "${mounted[$i]}" ||
      echo "could not unmount ${mounted[$i]}" >&2
  done
  mounted=()
}
mount_into() { # mount_into TARGET mount-arguments...
  local target="$1"
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mount --make-private "$target"
  mounted+=("$target")
}

server_pid=""
xvfb_pid=""
window_pid=""
work=""
cleanup() {
  [ -z "$window_pid" ] || kill "$window_pid" 2>/dev/null || true
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  unmount_all
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

poll() { # poll SECONDS command...: true once the command succeeds
  local deadline=$((SECONDS + $1))
  shift
  until "$@" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# The host side: the HTTPS test server with the stand-in emulator installer, and an X server.
work="$(mktemp -d /tmp/nimbaro-portability.XXXXXX)"
mkdir -p "$work/served" "$out"
cp "$root/tests/fake_emulator/fake_emulator.py" "$work/served/emulator-setup"
/usr/bin/python3 "$root/tools/test_server/server.py" --root "$work/served" --workdir "$work/server" \
  --log "$work/requests.jsonl" >"$work/server.out" 2>&1 &
server_pid=$!
poll 30 grep -q "^CA " "$work/server.out" || { cat "$work/server.out" >&2; exit 1; }
port="$(awk '/^PORT /{print $2}' "$work/server.out")"
ca="$(awk '/^CA /{print $2}' "$work/server.out")"
base="https://127.0.0.1:$port"
/usr/bin/python3 - "$base" "$ca" <<'PY'
import json, ssl, sys, urllib.request
base, ca = sys.argv[1], sys.argv[2]
routes = {"/player_files/en/tavrel": {"json": {"kvr9": {"ver": "9.0.1", "url": base + "/emulator-setup"}}}}
request = urllib.request.Request(base + "/__control", data=json.dumps({"routes": routes}).encode(), method="POST",
                                 headers={"Content-Type": "application/json"})
urllib.request.urlopen(request, context=ssl.create_default_context(cafile=ca)).read()
PY

display=""
for n in $(seq 70 99); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n" && break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
poll 30 env DISPLAY="$display" xdotool getdisplaygeometry >/dev/null || { echo "Xvfb did not start" >&2; exit 1; }

# The colour of a screen point as "r g b".
pixel() {
  DISPLAY="$display" import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'
}
# The start page is painted: its install button shows the skin's yellow.
start_page_painted() {
  local r g b
  read -r r g b <<<"$(pixel "$((wx + 320))" "$((wy + 262))")"
  [ "$r" -gt 200 ] && [ "$g" -gt 150 ] && [ "$b" -lt 120 ]
}

# run_in SYSTEM_DIR HOME command...: as the desktop user inside the system, with a fresh home in $HOME.
# The programs run under dbus-run-session, as in a desktop session: without a bus, GIO would start one through
# X11 that outlives the run and holds the system's /dev.
run_in() {
  local dir="$1" home="$2"
  shift 2
  env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_STATE_HOME="$home/.local/state" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$home/run" NIMBARO_DEPLOYMENT=/nimbaro/deployment.ini GIO_USE_PROXY_RESOLVER=dummy \
    no_proxy=127.0.0.1,localhost ${DISPLAY_IN:+DISPLAY=$DISPLAY_IN} \
    "$chroot" --userspec="$uid:$uid" "$dir" "$@"
}
fresh_home() { # fresh_home SYSTEM_DIR NAME: a new home folder inside the system, printed as seen inside
  local inside="/nimbaro/$2"
  rm -rf "$1$inside"
  mkdir -p "$1$inside/run"
  chmod 700 "$1$inside/run"
  chown -R "$uid:$uid" "$1$inside"
  echo "$inside"
}

declare -A starts silent frame
for suite in "${systems[@]}"; do
  starts[$suite]="no" silent[$suite]="no" frame[$suite]="no"
  if ! bootstrap "$suite"; then
    echo "$suite: the root file system could not be made" >&2
    continue
  fi
  dir="$cache/$suite"
  echo "== $suite ($(cat "$dir/etc/debian_version"))"
  mount_into "$dir/proc" -t proc proc
  mount_into "$dir/dev" --bind /dev
  mount_into "$dir/tmp/.X11-unix" --bind /tmp/.X11-unix
  rm -rf "$dir/nimbaro"
  mkdir -p "$dir/nimbaro"
  cp "$ca" "$dir/nimbaro/ca.pem"
  printf '[hosts]\nresource = %s\ncdn = %s\nanalytics = %s\n[tls]\nca_file = /nimbaro/ca.pem\n' \
    "$base" "$base" "$base" >"$dir/nimbaro/deployment.ini"
  # A campaign's file name, as the browser saves it (the executable bit is set as the README says).
  install -m 0755 "$installer" "$dir/nimbaro/nimbaro9_en_12345_x"
  chmod 0755 "$dir/nimbaro"

  # Starts: the loader finds every library and symbol version.
  home="$(fresh_home "$dir" home-load)"
  if run_in "$dir" "$home" env LD_TRACE_LOADED_OBJECTS=1 /nimbaro/nimbaro9_en_12345_x >"$work/$suite-ldd.out" 2>&1 &&
    ! grep -q "not found" "$work/$suite-ldd.out"; then
    starts[$suite]="yes"
  else
    grep "not found" "$work/$suite-ldd.out" >&2 || cat "$work/$suite-ldd.out" >&2
  fi

  # Silent install: exit code 0 and the stand-in emulator started.
  home="$(fresh_home "$dir" home-silent)"
  code=0
  run_in "$dir" "$home" timeout 300 dbus-run-session -- /nimbaro/nimbaro9_en_12345_x 'silent=1' \
    >"$work/$suite-silent.out" 2>&1 || code=$?
  # The emulator is started detached: the stand-in writes down its arguments after the installer ended.
  if [ "$code" -eq 0 ] && poll 30 test -s "$dir$home/Nimbaro/Nimbaro9/qxplayer.args.jsonl"; then
    silent[$suite]="yes"
  else
    silent[$suite]="no (exit $code)"
    tail -n 20 "$work/$suite-silent.out" >&2
  fi

  # First frame: the window shows its painted start page on the host's X server.
  home="$(fresh_home "$dir" home-window)"
  DISPLAY_IN="$display" run_in "$dir" "$home" dbus-run-session -- \
    /bin/sh -c 'echo $$ >"$1"; exec /nimbaro/nimbaro9_en_12345_x' \
    sh "$home/window.pid" >"$work/$suite-window.out" 2>&1 &
  window_job=$!
  poll 10 test -s "$dir$home/window.pid" && window_pid="$(cat "$dir$home/window.pid")"
  wid="$(DISPLAY="$display" timeout 30 xdotool search --sync --onlyvisible --name '^Nimbaro Installer$' 2>/dev/null |
    head -n 1 || true)"
  if [ -n "$wid" ]; then
    eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$wid")"
    wx=$X wy=$Y
    if poll 30 start_page_painted; then
      frame[$suite]="yes"
    else
      frame[$suite]="no (not painted)"
    fi
    DISPLAY="$display" import -window root "$out/$suite.png"
  else
    frame[$suite]="no (no window)"
    tail -n 20 "$work/$suite-window.out" >&2
  fi
  [ -z "$window_pid" ] || kill "$window_pid" 2>/dev/null || true
  wait "$window_job" 2>/dev/null || true
  window_pid=""
  unmount_all
  rm -rf "$dir/nimbaro"
done

echo
echo "| system | starts | silent install | first frame |"
echo "|---|---|---|---|"
failed=0
for suite in "${systems[@]}"; do
  name="$suite"
  [ -f "$cache/$suite/etc/debian_version" ] && name="Debian $(cat "$cache/$suite/etc/debian_version") ($suite)"
  echo "| $name | ${starts[$suite]} | ${silent[$suite]} | ${frame[$suite]} |"
  [ "${starts[$suite]}${silent[$suite]}${frame[$suite]}" = "yesyesyes" ] || failed=1
done
echo "screenshots: $out/<system>.png"
exit "$failed"
