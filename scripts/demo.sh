#!/usr/bin/env bash
# Sets up, builds and runs the installer's main job against the local demo server (no network needed):
# in its window, clicked through by the demo itself, on the desktop or else under Xvfb, with a picture of
# each page; `--silent` runs it without a window (add `--keep` there to keep the demo home).
# Only what the demo runs is installed and built (the installer and the skin packer it needs, in build-demo/);
# the tests' packages and programs come with scripts/test.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh demo
dir="$root/build-demo"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" -G Ninja -DNIMBARO_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$dir" --target nimbaro-installer
if [ "${1:-}" = "--silent" ]; then
  shift
  exec /usr/bin/python3 tools/demo/run_demo.py "$dir/app/nimbaro-installer" "$@"
fi
exec bash tools/demo/window_demo.sh "$dir/app/nimbaro-installer" "$@"
