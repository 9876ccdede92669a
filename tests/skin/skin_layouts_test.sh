#!/usr/bin/env bash
# Where the installer's layouts (the embedded skin) place every control: skinui-render --dump of each window
# and of each state its code puts it in, against layouts.dump (checked by hand against the layouts).
# NIMBARO_UPDATE_REFERENCES=1 writes layouts.dump instead.
#   skin_layouts_test.sh SKINUI_RENDER LAYOUTS_DUMP
set -euo pipefail
render="$1"
expected="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_STATE_HOME="$work/.state" XDG_CACHE_HOME="$work/.cache"
unset DISPLAY WAYLAND_DISPLAY

# One section per window state: a title line, then the dump.
section() {
  echo "== $*"
  "$render" "$@" --dump
}
{
  section mainframe.xml
  section mainframe.xml --set userdefinitionsui:visible=true --set userdefinitionLayout:visible=false \
    --set backLayout:visible=true
  for page in 1 2 3 4 5; do section mainframe.xml --set maintab:selectedid=$page; done
  section mainframe.xml --set maintab:selectedid=2 --set progress_finish_label:visible=true
  section downloaderbox.xml
  section downloaderbox.xml --set bottombar:visible=false --set bottombar2:visible=true
  section common/xml_messagebox.xml
  # Right to left: every place reflected inside its parent.
  section mainframe.xml --lang ar_IL
  section mainframe.xml --lang ar_IL --set userdefinitionsui:visible=true --set userdefinitionLayout:visible=false \
    --set backLayout:visible=true
  section downloaderbox.xml --lang ar_IL
  section common/xml_messagebox.xml --lang ar_IL
} >"$work/layouts.dump"

if [ "${NIMBARO_UPDATE_REFERENCES:-}" = 1 ]; then
  cp "$work/layouts.dump" "$expected"
  echo "wrote $expected; read it against the layouts, then run again without NIMBARO_UPDATE_REFERENCES"
  exit 0
fi
diff -u "$expected" "$work/layouts.dump" || { echo "FAIL: the layouts place controls elsewhere" >&2; exit 1; }

# The hidden controls of a fresh main window, and what the code shows only later.
hidden() { awk -F'\t' -v n="$2" '$3 == n { print $4; exit }' "$1"; }
"$render" mainframe.xml --dump >"$work/main.txt"
for name in userdefinitionsui backLayout logoControl9 languageCombo; do
  [ "$(hidden "$work/main.txt" "$name")" = 0 ] || { echo "FAIL: $name shows at start" >&2; exit 1; }
done
[ "$(hidden "$work/main.txt" acceptprotocolopt)" = 1 ] || { echo "FAIL: no licence box" >&2; exit 1; }
echo "skin layouts test passed"
