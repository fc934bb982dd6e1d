#!/usr/bin/env python3
"""Start to first frame: the time from just before the game is started to the end of its first
frame, as the game logs it with `launch.report_first_frame` (both on the monotonic clock).

    bench/first_frame.py [--runs N] [--window] [--scene S] BINARY [BINARY...]

Each binary is started N times in turn (interleaved, so that the machine's load weighs on all of
them alike); the median and range in milliseconds are printed per binary. With --window the game
opens its window (it needs DISPLAY; GALLIUM_NOOP=1 in the environment times Mesa's no-op driver).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

FIRST = re.compile(r"first frame done at ([0-9.]+) s")


def once(binary, window, scene, prefs):
    args = [binary, "--scene", scene, "--frames", "1", "--seed", "1", "--prefs", prefs,
            "--set", "launch.report_first_frame=true"]
    if not window:
        args.append("--headless")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    done = subprocess.run(args, capture_output=True, text=True, env=env, check=False)
    found = FIRST.search(done.stdout + done.stderr)
    if done.returncode != 0 or not found:
        sys.exit(f"{binary} exited with {done.returncode} and no first frame:\n{done.stderr[-2000:]}")
    return (float(found.group(1)) - start) * 1000


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=31)
    p.add_argument("--window", action="store_true")
    p.add_argument("--scene", default="dum1")
    p.add_argument("binaries", nargs="+")
    a = p.parse_args()
    times = {b: [] for b in a.binaries}
    with tempfile.TemporaryDirectory() as tmp:
        prefs = os.path.join(tmp, "prefs.sqlite")
        for b in a.binaries:  # a first run each for the page cache and the font atlas
            once(b, a.window, a.scene, prefs)
        for _ in range(a.runs):
            for b in a.binaries:
                times[b].append(once(b, a.window, a.scene, prefs))
    print(f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}")
    for b, t in times.items():
        print(f"{b}: median {statistics.median(t):.1f} ms [{min(t):.1f}-{max(t):.1f}] over {len(t)} runs")


if __name__ == "__main__":
    main()
