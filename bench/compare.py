#!/usr/bin/env python3
"""Two (or more) builds of the benchmarks side by side in one run: each binary runs the filtered
benchmarks in turn for several rounds (interleaved, so that the machine's load weighs on all of
them alike), and the median and range of each benchmark's CPU time over all repetitions is
printed per binary, with the load average.

    bench/compare.py [--rounds N] [--reps N] [--min-time S] --filter REGEX BINARY [BINARY...]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys


def run(binary, flt, reps, min_time):
    args = [binary, f"--benchmark_filter={flt}", f"--benchmark_repetitions={reps}",
            f"--benchmark_min_time={min_time}", "--benchmark_format=json"]
    done = subprocess.run(args, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{binary} exited with {done.returncode}:\n{done.stderr[-2000:]}")
    out = {}
    for b in json.loads(done.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        out.setdefault(b["run_name"], []).append(b["cpu_time"] * scale)
    return out


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--reps", type=int, default=3)
    p.add_argument("--min-time", default="0.5")
    p.add_argument("--filter", required=True)
    p.add_argument("binaries", nargs="+")
    a = p.parse_args()
    times = {b: {} for b in a.binaries}
    for _ in range(a.rounds):
        for b in a.binaries:
            for name, t in run(b, a.filter, a.reps, a.min_time).items():
                times[b].setdefault(name, []).extend(t)
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; CPU time in us, median [range]")
    names = sorted({n for t in times.values() for n in t})
    for n in names:
        cells = []
        for b in a.binaries:
            t = times[b].get(n)
            cells.append(f"{statistics.median(t):8.1f} [{min(t):.1f}-{max(t):.1f}]" if t else "-")
        print(f"{n:32} " + "   ".join(cells))


if __name__ == "__main__":
    main()
