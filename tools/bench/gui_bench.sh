#!/usr/bin/env bash
# The installer's window against `zenity --info` under Xvfb, interleaved (installer, zenity, installer,
# ...): time from exec to the first painted frame and peak RSS with the window open (medians of RUNS),
# then the CPU each uses over 10 s of an idle window. Prints a Markdown table. The installer also runs
# with GDK_GL=disable: GTK otherwise loads the GL driver at start only to pick a visual, which the
# installer never draws with (without a GPU that is Mesa's software renderer with LLVM).
#   tools/bench/gui_bench.sh INSTALLER WINDOW_PROBE [RUNS, default 10]
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
installer="$(realpath "$1")"
probe="$(realpath "$2")"
runs="${3:-10}"
source "$root/tests/support/gui_env.sh"
source "$root/tests/support/installer_gui.sh"
gui_reexec_under_xvfb "$0" "$installer" "$probe" "$runs"

command -v zenity >/dev/null || gui_fail "zenity is missing (scripts/setup.sh installs it)"
installer_gui_setup "$installer" "$root/tools/test_server/server.py" "$root/tests/fake_emulator/fake_emulator.py"
set_routes 20000

# probe NAME [--idle S] -- COMMAND...: one probe run, its key=value lines prefixed with NAME.
probe() {
  local name="$1"
  shift
  rm -rf "$HOME/Nimbaro"
  "$probe" "$@" >"$WORK/probe.out" 2>"$WORK/probe.err" || { cat "$WORK/probe.err" >&2; gui_fail "$name: no frame"; }
  sed "s/^/$name /" "$WORK/probe.out"
}

text="The installation has finished."
{
  # One untimed start each first, so that both find the fonts and libraries in the page cache.
  probe warmup -- "$tagged" >/dev/null
  probe warmup -- zenity --info --text "$text" >/dev/null
  for i in $(seq 1 "$runs"); do
    probe installer -- "$tagged"
    probe zenity -- zenity --info --text "$text"
    probe installer_nogl -- env GDK_GL=disable "$tagged"
    echo "run $i of $runs" >&2
  done
  probe installer --settle 2 --idle 10 -- "$tagged"
  probe zenity --settle 2 --idle 10 -- zenity --info --text "$text"
} >"$WORK/figures.txt"

/usr/bin/python3 - "$WORK/figures.txt" "$runs" <<'PY'
import statistics, sys
values = {}
idle = {}
for line in open(sys.argv[1]):
    name, pair = line.split()
    key, value = pair.split("=")
    if key == "idle_cpu_pct":
        idle[name] = float(value)
    else:
        values.setdefault((name, key), []).append(float(value))
runs = int(sys.argv[2])
def med(name, key):
    return statistics.median(values[(name, key)][:runs])
print("Installer window against `zenity --info`, Xvfb, %d interleaved runs, medians\n" % runs)
print("| | installer | zenity | ratio | installer, GDK_GL=disable | ratio |")
print("|---|---:|---:|---:|---:|---:|")
for key, label, scale, form in (("first_frame_ms", "exec to first painted frame, ms", 1, "%.0f"),
                                ("hwm_kb", "peak RSS with the window open, MiB", 1024, "%.1f")):
    a, b, c = (med(name, key) / scale for name in ("installer", "zenity", "installer_nogl"))
    print(("| %s | " + form + " | " + form + " | %.2f | " + form + " | %.2f |") % (label, a, b, a / b, c, c / b))
print("| CPU of the idle window over 10 s, %% of a core | %.2f | %.2f | | | |" % (idle["installer"], idle["zenity"]))
PY
