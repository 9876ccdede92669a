#!/usr/bin/python3
"""Downloads one large file over loopback HTTPS from the local test server with each of the installer's
HTTP clients and with the curl command-line tool, interleaved (platform, libcurl, curl, platform, ...),
and prints the medians side by side: throughput, CPU seconds per MiB, peak RSS, and the RSS sampled
during the download (first sample after 1 s and the largest: a streamed download stays flat).

Throughput is measured twice: over the transfer (request to closed file, as each program times it
itself: curl's %{time_total}, http_fetch's transfer_s), which is what the installer's download sees in
its running process, and over the whole process, which adds starting the program (libraries, TLS
set-up). CPU is the whole process's. curl trusts what the installer's clients trust: the system's CA
bundle and the test server's CA, so both sides load the same trust store.

    download_bench.py HTTP_FETCH [--mib 512] [--rounds 3]

HTTP_FETCH is the build's tools/bench/http_fetch. Output is a Markdown table.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "test_server", "server.py")
PAGE = os.sysconf("SC_PAGE_SIZE")
SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"


def rss_kb(pid):
    try:
        with open("/proc/%d/statm" % pid) as f:
            return int(f.read().split()[1]) * PAGE // 1024
    except (OSError, IndexError, ValueError):
        return None


def run_once(command, env, errors, output):
    """Wall seconds, CPU seconds, peak RSS (KiB), RSS samples (KiB), exit status and the transfer seconds
    the program printed of one download."""
    start = time.monotonic()
    with open(errors, "w") as stderr, open(output, "w") as stdout:
        child = subprocess.Popen(command, env=env, stdout=stdout, stderr=stderr)
    samples = []
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() - start >= 1.0:
            kb = rss_kb(child.pid)
            if kb:
                samples.append(kb)
        time.sleep(0.1)
    wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    transfer = None
    with open(output) as f:
        for line in f:
            if line.startswith("transfer_s="):
                transfer = float(line.split("=", 1)[1])
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, samples, child.returncode, transfer


def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("http_fetch")
    parser.add_argument("--mib", type=int, default=512)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="download-bench-")
    server = None
    try:
        served = os.path.join(work, "served")
        os.makedirs(served)
        # Incompressible, so that nothing on the way gains from the content.
        with open(os.path.join(served, "large.bin"), "wb") as f:
            for _ in range(args.mib):
                f.write(os.urandom(1 << 20))
        server = subprocess.Popen(["/usr/bin/python3", SERVER, "--root", served, "--workdir",
                                   os.path.join(work, "server"), "--log", os.devnull],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = int(server.stdout.readline().split()[1])
        ca = server.stdout.readline().split(None, 1)[1].strip()
        url = "https://127.0.0.1:%d/large.bin" % port
        deployment = os.path.join(work, "deployment.ini")
        with open(deployment, "w") as f:
            f.write("[tls]\nca_file = %s\n" % ca)
        env = dict(os.environ, NIMBARO_DEPLOYMENT=deployment, GIO_USE_PROXY_RESOLVER="dummy",
                   HOME=work, XDG_STATE_HOME=os.path.join(work, "state"), no_proxy="127.0.0.1")
        for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"):
            env.pop(name, None)
        out = os.path.join(work, "out.bin")
        curl = shutil.which("curl") or "/usr/bin/curl"
        trust = os.path.join(work, "trust.pem")
        with open(trust, "wb") as f:
            for part in (SYSTEM_BUNDLE, ca):
                if os.path.exists(part):
                    with open(part, "rb") as source:
                        f.write(source.read() + b"\n")
        clients = [
            ("platform client", [args.http_fetch, "platform", url, out]),
            ("libcurl path (capped at 20 MiB/s)", [args.http_fetch, "libcurl", url, out]),
            ("curl command-line tool", [curl, "-s", "-f", "--noproxy", "*", "--cacert", trust, "-o", out,
                                        "-w", "transfer_s=%{time_total}\n", url]),
        ]
        results = {name: [] for name, _ in clients}
        for round_ in range(args.rounds):
            for name, command in clients:
                errors = os.path.join(work, "errors.txt")
                wall, cpu, peak, samples, status, transfer = run_once(command, env, errors,
                                                                      os.path.join(work, "output.txt"))
                size = os.path.getsize(out) if os.path.exists(out) else 0
                if status != 0 or size != args.mib << 20 or not transfer:
                    print("%s failed (exit %d, %d bytes)" % (name, status, size), file=sys.stderr)
                    with open(errors) as f:
                        sys.stderr.write(f.read()[-2000:])
                    return 1
                os.remove(out)
                results[name].append((wall, cpu, peak, samples, transfer))
                print("round %d  %-34s %6.2f s (transfer %6.2f s)  %6.2f s CPU  %7d KiB peak" % (
                    round_ + 1, name, wall, transfer, cpu, peak), file=sys.stderr)

        def figures(name):
            runs = results[name]
            return {
                "transfer": median([args.mib / r[4] for r in runs]),
                "mibs": median([args.mib / r[0] for r in runs]),
                "cpu": median([r[1] / args.mib for r in runs]),
                "peak": median([r[2] for r in runs]),
                "first": median([r[3][0] for r in runs if r[3]] or [0]),
                "largest": median([max(r[3]) for r in runs if r[3]] or [0]),
            }

        curl_figures = figures(clients[2][0])
        print("%d MiB over loopback HTTPS, %d interleaved rounds, medians\n" % (args.mib, args.rounds))
        print("| client | MiB/s, transfer | × curl | MiB/s, whole process | × curl | CPU ms/MiB | × curl "
              "| peak RSS MiB | RSS at 1 s → largest, MiB |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
        for name, _ in clients:
            f = figures(name)
            print("| %s | %.1f | %.2f | %.1f | %.2f | %.2f | %.2f | %.1f | %.1f → %.1f |" % (
                name, f["transfer"], f["transfer"] / curl_figures["transfer"], f["mibs"],
                f["mibs"] / curl_figures["mibs"], f["cpu"] * 1000, f["cpu"] / curl_figures["cpu"],
                f["peak"] / 1024, f["first"] / 1024, f["largest"] / 1024))
        return 0
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
