#!/usr/bin/env bash
# Sets up, builds and runs the installer's main job against the local demo server (no network needed):
# in its window, clicked through by the demo itself, on the desktop or else under Xvfb, with a picture of
# each page; `--silent` runs it without a window (add `--keep` there to keep the demo home).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh "$root/build"
if [ "${1:-}" = "--silent" ]; then
  shift
  exec /usr/bin/python3 tools/demo/run_demo.py "$root/build/app/nimbaro-installer" "$@"
fi
exec bash tools/demo/window_demo.sh "$root/build/app/nimbaro-installer" "$@"
