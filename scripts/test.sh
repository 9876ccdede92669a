#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test; then every test again under ASan + UBSan, and the
# tests of the modules with threads of their own (model, network, HTTP, runtime, analytics) under
# ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="${NIMBARO_JOBS:-$(nproc)}"

# Line tables are all a failing test's stack needs; full debug info doubles the compile time.
lines_only=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1")
bash scripts/build.sh "$root/build" "${lines_only[@]}"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)

# A ctest -R pattern naming the tests in build folder $1 whose program is one of the targets $2...: a partly
# built tree also lists placeholders and scripts for what it did not build. By name, not by number: ctest's
# numbering of a partly built tree need not match its own listing.
tests_of_targets() {
  local dir="$1"
  shift
  (cd "$dir" && ctest --show-only=json-v1) | python3 -c '
import json, os, sys
wanted = set(sys.argv[1:])
tests = json.load(sys.stdin)["tests"]
names = [t["name"] for t in tests if os.path.basename((t.get("command") or [""])[0]) in wanted]
escape = lambda n: "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in n)
print("^(" + "|".join(escape(n) for n in names) + ")$")' "$@"
}

if [ "${NIMBARO_SKIP_SANITIZERS:-0}" != "1" ]; then
  bash scripts/build.sh "$root/build-asan" -DNIMBARO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "${lines_only[@]}"
  (
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 600
  )

  tsan_targets=(model_tests model_net_tests net_tests http_tests utility_tests analytics_tests)
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DNIMBARO_TSAN=ON "${lines_only[@]}" >/dev/null
  cmake --build "$root/build-tsan" --target "${tsan_targets[@]}"
  (
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
    # A death test forked from a process with threads hangs under ThreadSanitizer: re-run the binary instead.
    export GTEST_DEATH_TEST_STYLE=threadsafe
    selection="$(tests_of_targets "$root/build-tsan" "${tsan_targets[@]}")"
    cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 600 -R "$selection"
  )
fi
echo "all tests passed"
