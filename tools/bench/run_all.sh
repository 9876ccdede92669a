#!/usr/bin/env bash
# Every benchmark of the installer against its reference, each measured side by side in one run, printed
# as the Markdown tables of the README's "Performance" section. Builds what it needs in a Release build
# folder first (default build-bench). Takes about ten minutes; keep the machine otherwise as it is.
#   tools/bench/run_all.sh [BUILD_DIR]
#   BENCH_MIB=512 BENCH_ROUNDS=3 BENCH_GUI_RUNS=10 tools/bench/run_all.sh   (the defaults)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build-bench}")"
bench="$root/tools/bench"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" --target nimbaro-installer http_fetch window_probe skin_bench >&2

echo "Machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')),"\
     "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo

echo "## Download"
echo
/usr/bin/python3 "$bench/download_bench.py" "$build/tools/bench/http_fetch" \
  --mib "${BENCH_MIB:-512}" --rounds "${BENCH_ROUNDS:-3}"
echo

echo "## Window"
echo
env -u DISPLAY bash "$bench/gui_bench.sh" "$build/app/nimbaro-installer" "$build/tools/bench/window_probe" \
  "${BENCH_GUI_RUNS:-10}"
echo

echo "## Skin extraction and the start page's first layout and paint"
echo
echo '```'
"$build/tools/bench/skin_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null
echo '```'
echo

echo "## Size"
echo
stripped="$(mktemp)"
trap 'rm -f "$stripped"' EXIT
strip -o "$stripped" "$build/app/nimbaro-installer"
echo "| | bytes | MiB |"
echo "|---|---:|---:|"
for row in "stripped executable (skin included):$stripped" \
           "the skin archive inside it:$build/tools/skin_packer/skin.7z"; do
  size="$(stat -c %s "${row#*:}")"
  awk -v name="${row%%:*}" -v size="$size" 'BEGIN { printf "| %s | %d | %.2f |\n", name, size, size / 1048576 }'
done
