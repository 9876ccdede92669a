#!/usr/bin/env bash
# Long fuzz runs (not part of CI): builds the libFuzzer programs in build-fuzz (clang, NIMBARO_FUZZ=ON) and
# runs each target for SECONDS (default 600), two at a time, each on a scratch copy of its corpus. At the end
# of each run the scratch corpus is merged, minimised, back into tests/fuzz/corpus/<name>; findings are
# left in the scratch folder's artifacts/ and named in the summary.
#
#   tools/fuzz/run_all.sh [-t SECONDS] [--no-build] [--keep-going] [target...]     (default: every target)
#
# --keep-going: a crash does not end the run (libFuzzer's fork mode), so one known open fault does not
# hide the others; every crashing input is kept.
#
# Logs and scratch folders: build-fuzz/fuzz-runs/<name>/ (log, corpus/, artifacts/).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"
seconds=600
do_build=1
keep_going=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) seconds="$2"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --keep-going) keep_going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1); shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=(json_documents markup dialog_builder xml_reader language_bundle formatted_text image_description
           string_table command_line)
fi

# Targets that share another's dictionary.
dict_of() {
  case "$1" in
    dialog_builder) echo markup ;;
    language_bundle) echo xml_reader ;;
    *) echo "$1" ;;
  esac
}

if [ "$do_build" = 1 ]; then
  export CCACHE_DIR="${CCACHE_DIR:-$root/../.ccache}" CCACHE_BASEDIR="$root"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DNIMBARO_FUZZ=ON "${launcher[@]}" >/dev/null || exit 1
  fi
  cmake --build "$build" --target "${targets[@]/%/_fuzz}" || exit 1
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local name="$1" work="$build/fuzz-runs/$1"
  local program="$build/tests/fuzz/${name}_fuzz" seeds="$root/tests/fuzz/corpus/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts" "$work/merged"
  cp "$seeds"/* "$work/corpus/" 2>/dev/null
  local dict=()
  [ -f "$root/tests/fuzz/$(dict_of "$name").dict" ] && dict=(-dict="$root/tests/fuzz/$(dict_of "$name").dict")
  "$program" "$work/corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${keep_going[@]}" >"$work/log" 2>&1
  echo $? >"$work/status"
  # Minimised back into the committed corpus: only inputs that reach new edges (hit counts are not kept, so
  # the corpus stays a few hundred small files), none over 8 KiB.
  if "$program" -merge=1 -use_counters=0 -max_len=8192 "$work/merged" "$work/corpus" >"$work/merge.log" 2>&1 &&
     [ -n "$(ls -A "$work/merged")" ]; then
    rm -f "$seeds"/*
    cp "$work/merged"/* "$seeds/"
  fi
}

summary() {
  local name="$1" work="$build/fuzz-runs/$1"
  local execs rate findings
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)"
  findings="$(ls "$work/artifacts" | tr '\n' ' ')"
  printf '%-18s exit %-3s %10s execs %7s execs/s  corpus %4s files %8s bytes  %s\n' "$name" "$(cat "$work/status")" \
    "${execs:-?}" "${rate:-?}" "$(ls "$root/tests/fuzz/corpus/$name" | wc -l)" \
    "$(cat "$root/tests/fuzz/corpus/$name"/* | wc -c)" "${findings:+findings: $findings}"
}

# Two at a time: the machine is shared.
running=()
for name in "${targets[@]}"; do
  if [ ! -x "$build/tests/fuzz/${name}_fuzz" ]; then
    echo "$name: not built" >&2
    exit 1
  fi
  if [ ${#running[@]} -ge 2 ]; then
    wait -n
    still=()
    for pid in "${running[@]}"; do kill -0 "$pid" 2>/dev/null && still+=("$pid"); done
    running=("${still[@]}")
  fi
  echo "$(date +%T) fuzzing $name for ${seconds}s" >&2
  run_one "$name" &
  running+=($!)
done
wait
status=0
for name in "${targets[@]}"; do
  summary "$name"
  [ "$(cat "$build/fuzz-runs/$name/status")" = 0 ] || status=1
done
exit $status
