#!/usr/bin/env python3
"""How far a remote pet is drawn from its owner's true path: a room server, an owner game that
walks its pet along a square and an observer game, both paced in real time at 60 frames a second
and streaming at the default rate, over loopback (see bench/netpet_path.cpp).

    bench/netpet_path.py [--runs N] [--seconds S] [--speed M_PER_S] [--turn DEG_PER_S] SERVER_EXE PATH_EXE

The corners are turned at --turn degrees a second (default 110, the pet's stick at full tilt);
0 makes them sharp, a worst case no pet walks. For each frame of the observer while the pet walks, the distance from the drawn position to the
owner's true position at that moment (interpolated between the owner's frames). Prints the
median, 95th percentile and worst of each run, then of all runs together. Pin it with taskset:
the three processes inherit the affinity.
"""
import argparse
import bisect
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

STILL = 1.0  # the owner stands this long before walking (netpet_path.cpp)


def read(path):
    samples = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4:
                samples.append(tuple(float(p) for p in parts))
    return samples


def true_at(owner, times, t):
    i = bisect.bisect_left(times, t)
    if i <= 0 or i >= len(owner):
        return None
    (t0, *a), (t1, *b) = owner[i - 1], owner[i]
    f = (t - t0) / (t1 - t0) if t1 > t0 else 0
    return [a[k] + (b[k] - a[k]) * f for k in range(3)]


def once(server, exe, seconds, speed, turn, tmp):
    log = open(os.path.join(tmp, "server.log"), "w+")
    srv = subprocess.Popen([server, "--host", "127.0.0.1", "--port", "0", "--stats-interval", "0"],
                           stderr=log, text=True)
    port = None
    for _ in range(200):
        log.seek(0)
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", log.read())
        if m:
            port = m.group(1)
            break
        time.sleep(0.05)
    if not port:
        srv.terminate()
        sys.exit("netpet_path: the server did not start")
    paths = [os.path.join(tmp, n) for n in ("owner.txt", "observer.txt")]
    procs = [subprocess.Popen([exe, role, port, str(seconds), str(speed), str(turn), p])
             for role, p in zip(("owner", "observer"), paths)]
    codes = [p.wait() for p in procs]
    srv.terminate()
    srv.wait()
    if any(codes):
        sys.exit(f"netpet_path: the games exited {codes}")
    owner, observer = read(paths[0]), read(paths[1])
    times = [s[0] for s in owner]
    start = owner[0][0] + STILL + 0.2  # walking, past the first step out of standing still
    end = owner[-1][0]
    errors = []
    for t, *drawn in observer:
        if t < start or t > end:
            continue
        p = true_at(owner, times, t)
        if p is not None:
            errors.append(math.dist(p, drawn))
    return errors


def figures(errors):
    e = sorted(errors)
    return statistics.median(e), e[min(len(e) - 1, int(0.95 * len(e)))], e[-1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=12)
    ap.add_argument("--speed", type=float, default=1.2)
    ap.add_argument("--turn", type=float, default=110)
    ap.add_argument("server")
    ap.add_argument("exe")
    a = ap.parse_args()
    everything = []
    per_run = []
    for r in range(a.runs):
        with tempfile.TemporaryDirectory() as tmp:
            errors = once(a.server, a.exe, a.seconds, a.speed, a.turn, tmp)
        if not errors:
            sys.exit("netpet_path: no samples while walking")
        m, p95, worst = figures(errors)
        per_run.append((m, p95, worst))
        everything += errors
        print(f"run {r + 1}: {len(errors)} frames  median {m:.3f} m  p95 {p95:.3f} m  worst {worst:.3f} m")
    m, p95, worst = figures(everything)
    meds = [x[0] for x in per_run]
    print(f"all {a.runs} runs at {a.speed} m/s, turning {a.turn} deg/s: median {m:.3f} m (runs {min(meds):.3f}-{max(meds):.3f})  "
          f"p95 {p95:.3f} m  worst {worst:.3f} m")


if __name__ == "__main__":
    main()
