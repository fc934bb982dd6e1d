#!/usr/bin/env python3
"""The window's CPU per frame as the game itself spends it: the game is run in its window for a
short and a long number of frames, and the difference in the process's CPU time (user and
system, its threads included) is divided by the difference in frames, which leaves start-up and
shutdown out.

    GALLIUM_NOOP=1 DISPLAY=:N bench/window_cpu.py [--runs N] [--scene S] BINARY [BINARY...]

Binaries are run in turn (interleaved, so that the machine's load weighs on all of them alike);
the median and range in microseconds a frame are printed per binary.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile

SHORT, LONG = 30, 330


def cpu_of(binary, scene, frames, prefs):
    args = [binary, "--scene", scene, "--frames", str(frames), "--seed", "1", "--prefs", prefs]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(args, capture_output=True, text=True, env=env, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{binary} exited with {done.returncode}:\n{done.stderr[-2000:]}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--scene", default="dum1")
    p.add_argument("binaries", nargs="+")
    a = p.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("needs DISPLAY (run under Xvfb)")
    per_frame = {b: [] for b in a.binaries}
    with tempfile.TemporaryDirectory() as tmp:
        prefs = os.path.join(tmp, "prefs.sqlite")
        for _ in range(a.runs):
            for b in a.binaries:
                short = cpu_of(b, a.scene, SHORT, prefs)
                long = cpu_of(b, a.scene, LONG, prefs)
                per_frame[b].append((long - short) / (LONG - SHORT) * 1e6)
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; driver: "
          f"{'no-op' if os.environ.get('GALLIUM_NOOP') not in (None, '', '0') else 'default'}")
    for b, t in per_frame.items():
        print(f"{b}: median {statistics.median(t):.0f} us a frame [{min(t):.0f}-{max(t):.0f}] over {len(t)} runs")


if __name__ == "__main__":
    main()
