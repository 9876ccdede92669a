#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [build-dir] [extra cmake args...]
# Uses ccache when the machine has it (paths relative to the checkout, so every clone shares the cache).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root"
  # The build folder's path only names the compile directory in the debug info: share objects across checkouts.
  export CCACHE_NOHASHDIR=1
  # Without these ccache compiles every file that uses a precompiled header (the tests') anew.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
# NIMBARO_BUILD_TARGETS (blank-separated) builds only those targets.
# shellcheck disable=SC2086
cmake --build "$dir" ${NIMBARO_BUILD_TARGETS:+--target $NIMBARO_BUILD_TARGETS}
