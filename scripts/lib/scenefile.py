"""What every generator of scene and prefab files shares: the object builder, the one JSON layout
the committed files use, the languages of the labelled texts, and the --check mode.

With --check on the command line nothing is written: a file that differs from what would be
written is reported, and finish() fails the run. ctest runs every generator that way, so a
committed file is always what its generator writes.
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "data")

# The ten languages in the order of the saved "language" index, by the suffix their label sets use.
LANGS = ["ENG", "RU", "BRA", "ESP", "TUR", "POL", "ITA", "GER", "IND", "FRA"]

CHECK = "--check" in sys.argv[1:]
STALE = []


def r(v):
    return [round(float(x), 4) for x in v]


def obj(name, pos=None, components=None, children=None, *, rotation=None, scale=None, tag=None, active=None):
    """One object: a name, an optional tag and active flag, a transform (only what is set),
    components and children."""
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None:
        t["position"] = r(pos)
    if rotation is not None:
        t["rotation"] = r(rotation)
    if scale is not None:
        t["scale"] = r(scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def _scalar(v):
    return v is None or isinstance(v, (bool, int, float, str))


def dumps(value, depth=0):
    """Indented JSON (one space a level) with every array of plain values on one line."""
    pad, inner = " " * depth, " " * (depth + 1)
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [inner + json.dumps(k, ensure_ascii=False) + ": " + dumps(v, depth + 1) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(_scalar(v) for v in value):
            return json.dumps(value, ensure_ascii=False)
        return "[\n" + ",\n".join(inner + dumps(v, depth + 1) for v in value) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


def write_text(path, text):
    """Writes a generated file, or under --check notes it when the committed one differs."""
    if CHECK:
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            STALE.append(os.path.relpath(path, ROOT))
        return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write(path, data):
    write_text(path, dumps(data) + "\n")


def finish(generator):
    """Ends a generator: under --check, fails when a committed file is not what it would write."""
    if STALE:
        print(f"not what {generator} writes (run it again): " + ", ".join(STALE), file=sys.stderr)
        sys.exit(1)
