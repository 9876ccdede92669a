#!/usr/bin/env bash
# The installer as a screen reader finds it: AT-SPI on a private D-Bus session under Xvfb, walked with
# pyatspi (atspi_walk.py). The start page lists "Quick Install" (push button), the licence box (a checked
# check box named by the licence sentence), the "User Agreement" link and the named minimise and close
# buttons; pressing the install button's action starts the download, whose progress bar reports a rising
# value; the slow-download prompt is a dialog named by its caption with its message and buttons. Started
# under a German campaign name, the start page and the exit confirmation carry the German table's names.
#   installer_atspi_test.sh INSTALLER SERVER_PY FAKE_EMULATOR_PY
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../support/gui_env.sh"
source "$here/../../support/installer_gui.sh"
gui_reexec_under_xvfb "$0" "$@"
# The accessibility bus comes with a session bus of its own, started for this run alone.
if [ -z "${NIMBARO_DBUS_INNER:-}" ]; then
  NIMBARO_DBUS_INNER=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset NO_AT_BRIDGE

log="$HOME/.local/state/downloader/downloader.log"
fail() {
  cp "$log" "$WORK/downloader.log.out" 2>/dev/null || true
  gui_fail "$@"
}
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi2-core is missing (scripts/setup.sh installs it)"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || fail "python3-pyatspi is missing (scripts/setup.sh installs it)"
walk() { /usr/bin/python3 "$here/atspi_walk.py" "$@"; }
table="$here/../../../skin/multi_language.tsv"
# text ID CODE: the string table's text for the identifier in the language CODE (de_DE ...), markup dropped.
text() {
  awk -F'\t' -v id="$1" -v code="$2" '
    $2 == "language_code" { for (i = 3; i <= NF; i++) if ($i == code) col = i }
    $2 == id { print $col }' "$table" | sed -E 's/<[^>]*>//g'
}

installer_gui_setup "$1" "$2" "$3"

# has TITLE LINE: the window's tree has a line starting with LINE (role, name, then the states).
has() { walk tree "$1" >"$WORK/tree.txt" && grep -qF -- "$2" "$WORK/tree.txt"; }
expect() { gui_poll has "$1" "$2" || fail "no '$2' in $1: $(cat "$WORK/tree.txt" 2>/dev/null)"; }

for code in en_US de_DE; do
  title="$(text Title_wndTitle "$code")"
  set_routes 20000
  # The file name's market chooses the language.
  named="$WORK/nimbaro9_${code%_*}_12345_x"
  [ -e "$named" ] || cp "$tagged" "$named"
  installer_start_titled() {
    rm -rf "$HOME/Nimbaro"
    "$named" >"$WORK/installer.out" 2>&1 &
    pid=$!
    wid="$(timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1 || true)"
    [ -n "$wid" ] || fail "the main window ($title) did not appear"
  }
  installer_start_titled
  expect "$title" "frame	$title"
  install="$(text Button_install_fast "$code")"
  expect "$title" "push button	$install	"
  expect "$title" "check box	$(text protocol_accept "$code") $(text protocol_accept_btn "$code")	checkable,checked,enabled,focusable"
  expect "$title" "link	$(text protocol_accept_btn "$code")	"
  expect "$title" "push button	$(text minimize_tip "$code")	"
  expect "$title" "push button	$(text download_close "$code")	"
  grep -F "push button	$install	" "$WORK/tree.txt" | grep -q focused || fail "the install button has not the focus"

  if [ "$code" != en_US ]; then
    walk press "$title" "$(text download_close "$code")" || fail "the close button's action was refused"
    prompt="$(text MSGBox_noice "$code")"
    expect "$prompt" "dialog	$prompt"
    expect "$prompt" "label	$(text MsgBox_exit "$code")"
    expect "$prompt" "push button	$(text Yes "$code")	"
    expect "$prompt" "push button	$(text No "$code")	enabled,focusable,focused"
    installer_stop
    echo "$code passed"
    continue
  fi

  walk press "$title" "$install" || fail "the install button's action was refused"
  expect "$title" "progress bar	"
  bar() { walk tree "$title" | awk -F'\t' '$1 == "progress bar" { print $4 }'; }
  first="$(bar)"
  rises() { [ "$(bar)" -gt "${first:-0}" ]; }
  gui_poll rises || fail "the progress bar stayed at $first"

  walk press "$title" "$(text download_close "$code")" || fail "the close button's action was refused"
  prompt="$(text MSGBox_noice "$code")"
  expect "$prompt" "dialog	$prompt"
  expect "$prompt" "label	$(text download_slowtip "$code")"
  expect "$prompt" "push button	$(text downloadBybrowser "$code")	"
  expect "$prompt" "push button	$(text download_close "$code")	"
  installer_stop
  echo "$code passed"
done
echo "installer AT-SPI test passed"
