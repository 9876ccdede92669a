#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test; then every test again under ASan + UBSan, and the
# tests of the modules with threads of their own (model, network, HTTP, runtime, analytics) under
# ThreadSanitizer.
#
# `scripts/test.sh --quick` is the inner loop: no setup, an incremental build of build/, every unit test and
# the integration tests whose program changed since the last quick run that passed; no GUI tests, no
# sanitizers. Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
quick=0
if [ "${1:-}" = "--quick" ]; then
  quick=1
  shift
fi
jobs="${NIMBARO_JOBS:-$(nproc)}"
# Tests mostly wait on sockets and child processes: more of them than cores keeps the cores busy.
test_jobs="${NIMBARO_TEST_JOBS:-$((jobs * 2))}"

# Line tables are all a failing test's stack needs; full debug info doubles the compile time.
lines_only=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1")
# The ThreadSanitizer build keeps assertions on: the UI-thread checks are what it is there to exercise. At -O1
# (ThreadSanitizer needs at least that) it compiles in less time than at -O2.
tsan_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1")

if [ "$quick" = 1 ]; then
  [ -f build/build.ninja ] || bash scripts/setup.sh
  bash scripts/build.sh "$root/build" "${lines_only[@]}" -DNIMBARO_UNITY_TESTS=OFF
  stamp="$root/build/.quick-passed"
  selection="$root/build/.quick-selection"
  (cd build && ctest --show-only=json-v1) | python3 "$root/scripts/quick_tests.py" "$root/build" "$stamp" >"$selection"
  started="$(date +%s.%N)"
  (cd build && ctest --output-on-failure -j "$test_jobs" --timeout 600 --no-tests=error -I "$selection" "$@")
  touch -d "@$started" "$stamp"
  echo "quick tests passed"
  exit 0
fi

bash scripts/setup.sh
phase_started=$(date +%s)
# Where the time goes: one line per phase, printed again at the end.
timings=()
phase_done() {
  local now
  now=$(date +%s)
  timings+=("$(printf '%-34s %4d s' "$1" $((now - phase_started)))")
  phase_started=$now
}

bash scripts/build.sh "$root/build" "${lines_only[@]}"
phase_done "build (RelWithDebInfo)"

# A ctest -R pattern naming the tests in build folder $1 whose program is one of the targets $4... and whose
# name matches the regular expression $2 and not $3 (either may be empty): a partly built tree also lists
# placeholders and scripts for what it did not build. By name, not by number: ctest's numbering of a partly
# built tree need not match its own listing.
tests_of_targets() {
  local dir="$1"
  shift
  (cd "$dir" && ctest --show-only=json-v1) | python3 -c '
import json, os, re, sys
include, exclude, wanted = sys.argv[1], sys.argv[2], set(sys.argv[3:])
tests = json.load(sys.stdin)["tests"]
# Any word of the command: a test may run under a launcher (its own PID namespace).
names = [t["name"] for t in tests if any(os.path.basename(a) in wanted for a in t.get("command") or [])]
names = [n for n in names if re.search(include, n) and not (exclude and re.search(exclude, n))]
escape = lambda n: "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in n)
print("^(" + "|".join(escape(n) for n in names) + ")$")' "$@"
}

# The ASan tree builds at low priority while the uninstrumented tests run: those mostly wait. A failed build
# shows its log and ends the run.
background_build() {
  local log="$1"
  shift
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    "$@"
  ) >"$log" 2>&1 &
  background_pid=$!
}
kill_tree() {
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
# A failing test ends the run: the build behind it goes too.
trap '[ -z "${background_pid:-}" ] || kill_tree "$background_pid"' EXIT
join_background_build() {
  local log="$1"
  if ! wait "$background_pid"; then
    cat "$log"
    echo "build failed" >&2
    exit 1
  fi
  tail -n 1 "$log"
  background_pid=""
}

sanitizers=1
[ "${NIMBARO_SKIP_SANITIZERS:-0}" = "1" ] && sanitizers=0
# Tests that bound an instrumented program's start, stop or shutdown in seconds. In the sanitizer passes the
# others run at two per core; these run after them, one per core, with nothing beside them.
timing_tests='^(Startup\.|InstallerRun\.(TaggedNameIsRead|SilentRunEndsWithin|SilentRunDeliversItsLastEvent)|IconTheme\.AHugeDeclared|InstallStep\.ModelDestroyed|ModelShutdown\.|AnalyticsReporter\.Shutdown|Processes\.ExecuteWithoutWaiting)'
# Clang compiles the instrumented trees in less than half of GCC's time (the setup installs it).
sanitizer_compiler=()
if command -v clang++ >/dev/null 2>&1; then
  sanitizer_compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
tsan_targets=(model_tests model_net_tests net_tests http_tests utility_tests analytics_tests)
if [ "$sanitizers" = 1 ]; then
  background_build "$root/build-asan.log" bash scripts/build.sh "$root/build-asan" -DNIMBARO_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=Debug "${lines_only[@]}" "${sanitizer_compiler[@]}"
fi
(cd build && ctest --output-on-failure -j "$test_jobs" --timeout 600)
phase_done "tests (RelWithDebInfo)"
if [ "$sanitizers" = 0 ]; then
  printf '%s\n' "${timings[@]}"
  echo "all tests passed (sanitizers skipped)"
  exit 0
fi

join_background_build "$root/build-asan.log"
phase_done "rest of the ASan+UBSan build"

# ctest starts the longest tests first when it knows their times: a fresh sanitizer tree takes the
# uninstrumented run's, so that no long test starts last.
seed_test_times() {
  local times="$root/build/Testing/Temporary/CTestCostData.txt"
  if [ -f "$times" ] && [ ! -f "$1/Testing/Temporary/CTestCostData.txt" ]; then
    mkdir -p "$1/Testing/Temporary"
    cp "$times" "$1/Testing/Temporary/"
  fi
}
seed_test_times "$root/build-asan"
asan_tests() {
  (
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    cd build-asan && ctest --output-on-failure --timeout 600 "$@"
  )
}
# The TSan tree builds at low priority behind the ASan tests that bound nothing in seconds.
background_build "$root/build-tsan.log" env NIMBARO_BUILD_TARGETS="${tsan_targets[*]}" \
  bash scripts/build.sh "$root/build-tsan" -DNIMBARO_TSAN=ON "${tsan_flags[@]}" "${sanitizer_compiler[@]}"
asan_tests -j "$test_jobs" -E "$timing_tests"
phase_done "tests (ASan+UBSan), TSan building"
join_background_build "$root/build-tsan.log"
phase_done "rest of the TSan build"
asan_tests -j "$jobs" -R "$timing_tests"
phase_done "timed tests (ASan+UBSan)"

seed_test_times "$root/build-tsan"
(
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
  # A death test forked from a process with threads hangs under ThreadSanitizer: re-run the binary instead.
  export GTEST_DEATH_TEST_STYLE=threadsafe
  others="$(tests_of_targets "$root/build-tsan" "" "$timing_tests" "${tsan_targets[@]}")"
  timed="$(tests_of_targets "$root/build-tsan" "$timing_tests" "" "${tsan_targets[@]}")"
  cd build-tsan
  ctest --output-on-failure -j "$test_jobs" --timeout 600 -R "$others"
  ctest --output-on-failure -j "$jobs" --timeout 600 -R "$timed" --no-tests=ignore
)
phase_done "tests (TSan)"
printf '%s\n' "${timings[@]}"
echo "all tests passed"
