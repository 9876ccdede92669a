#!/usr/bin/env bash
# Builds the file people download: dist/nimbaro-installer (optimised, stripped, its skin inside) and its line
# in dist/SHA256SUMS. Fails, leaving no file, when it needs more at run time than every GTK 3 desktop has
# (tests/release/check_dependencies.py).
#   scripts/release.sh [extra cmake args, e.g. -DNIMBARO_RESOURCE_HOST=...]
# The public keys that sign the configuration documents come from NIMBARO_TRUST_KEYS (comma-separated) or
# the file NIMBARO_TRUST_KEYS_FILE (one per line, "#" comments); without either the build accepts unsigned
# documents, and says so.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh demo
dir="$root/build-release"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
trust_keys="${NIMBARO_TRUST_KEYS:-}"
if [ -n "${NIMBARO_TRUST_KEYS_FILE:-}" ]; then
  trust_keys="$(sed -e 's/#.*//' "$NIMBARO_TRUST_KEYS_FILE" | tr -s ' \t\n' ',' | sed -e 's/^,//' -e 's/,$//')"
fi
if [ -z "$trust_keys" ]; then
  echo "release.sh: no trust keys: this installer will accept unsigned configuration documents" >&2
fi
# Only this run's settings count: the deployment hosts of an earlier run must not stay in the cache.
rm -f "$dir/CMakeCache.txt"
# -O2, as the tested builds: GCC 12 at -O3 warns falsely inside std::string (-Wrestrict), and the code that
# ships is then the code the tests ran.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DNIMBARO_TESTS=OFF -DNIMBARO_SKIN_OVERRIDES=OFF "-DNIMBARO_TRUST_KEYS=$trust_keys" "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir" --target nimbaro-installer

mkdir -p dist
rm -f dist/nimbaro-installer dist/SHA256SUMS
strip --strip-all -o dist/nimbaro-installer.tmp "$dir/app/nimbaro-installer"
if ! /usr/bin/python3 tests/release/check_dependencies.py dist/nimbaro-installer.tmp; then
  rm -f dist/nimbaro-installer.tmp
  exit 1
fi
mv dist/nimbaro-installer.tmp dist/nimbaro-installer
(cd dist && sha256sum nimbaro-installer >SHA256SUMS)
echo "dist/nimbaro-installer: $(stat -c %s dist/nimbaro-installer) bytes"
cat dist/SHA256SUMS
