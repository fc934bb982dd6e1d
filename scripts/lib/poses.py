"""Keyframe poses for the animator graphs in data/animators: small builders for the "tracks" of a
state (keys per part and channel) and the graph file itself.

A track's keys are offsets from the part's rest pose: position offsets in metres, rotations in
Euler degrees turned after the rest rotation, scale factors. Keys are [time, [x, y, z]].
"""
import math
import os

from scenefile import DATA, write


def _r(v):
    return [round(float(x), 3) for x in v]


def wave(length, amp, cycles=1, phase=0.0, base=(0, 0, 0), steps=8):
    """Keys of a sine about `base` with amplitude `amp` (per axis), `cycles` whole cycles over a
    looping state of `length` seconds, starting `phase` of a cycle late. The last key falls short
    of the loop's end, so the loop joins the first key again without a seam."""
    keys = []
    n = steps * cycles
    for i in range(n):
        t = length * i / n
        s = math.sin(2 * math.pi * (cycles * t / length + phase))
        keys.append([round(t, 4), _r([b + a * s for a, b in zip(amp, base)])])
    return keys


def ramp(*points):
    """Keys through (time, [x, y, z]) points, held between them by the animator's easing."""
    return [[round(t, 4), _r(v)] for t, v in points]


def hold(v):
    return [[0, _r(v)]]


def track(**channels):
    """One part's channels: position=, rotation=, scale= (keys each)."""
    return {k: v for k, v in channels.items() if v}


def state(name, length, loop, tracks=None, **extra):
    s = {"name": name, "length": length, "loop": loop}
    s.update(extra)
    if tracks:
        s["tracks"] = dict(sorted(tracks.items()))
    return s


def graph(name, parameters, states, transitions, default):
    """Writes data/animators/NAME.json: one base layer."""
    write(os.path.join(DATA, "animators", name + ".json"), {
        "parameters": parameters,
        "layers": [{"name": "Base", "default": default, "states": states, "transitions": transitions}],
    })
