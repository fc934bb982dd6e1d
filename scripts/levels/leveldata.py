"""Building blocks for level and prop files: objects, primitives, colliders and bodies.

Every level generator and the prop prefab generator write their JSON through these, so that a
prop or a piece of furniture reads the same in every file. Units are metres; y is up.
"""
import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "data")


def r(v):
    return [round(float(x), 4) for x in v]


def obj(name, pos=None, components=None, children=None, rotation=None, scale=None, tag=None, active=None):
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


def instance(prefab, name, pos, rotation=None, overrides=None, tag=None):
    o = {"prefab": prefab, "name": name, "transform": {"position": r(pos)}}
    if rotation is not None:
        o["transform"]["rotation"] = r(rotation)
    if tag:
        o["tag"] = tag
    if overrides:
        o["overrides"] = overrides
    return o


def mesh(color, shape="Box"):
    return {"type": "MeshRenderer", "shape": shape, "color": color}


def box_collider(size=(1, 1, 1), center=None, trigger=False):
    c = {"type": "BoxCollider", "size": r(size)}
    if center is not None:
        c["center"] = r(center)
    if trigger:
        c["isTrigger"] = True
    return c


def sphere_collider(radius, center=None, trigger=False):
    c = {"type": "SphereCollider", "radius": round(radius, 4)}
    if center is not None:
        c["center"] = r(center)
    if trigger:
        c["isTrigger"] = True
    return c


def body(mass, **extra):
    b = {"type": "Rigidbody", "mass": mass}
    b.update(extra)
    return b


def visual(name, pos, size, color, shape="Box", rotation=None):
    """A drawn part without a collider: a unit primitive scaled to `size`."""
    return obj(name, pos, [mesh(color, shape)], rotation=rotation, scale=size)


def solid(name, pos, size, color, shape="Box", rotation=None, tag=None, collider=True):
    """A static part: drawn and, unless told otherwise, solid (a box the size of the part)."""
    comps = [mesh(color, shape)]
    if collider:
        comps.append(box_collider())
    return obj(name, pos, comps, rotation=rotation, scale=size, tag=tag)


def trigger(name, pos, size, tag=None, components=None):
    return obj(name, pos, [box_collider(size, trigger=True)] + (components or []), tag=tag)


# With --check on the command line nothing is written: a file that differs from what would be
# written is reported, and finish() fails the run.
CHECK = "--check" in sys.argv[1:]
STALE = []

FLAT_ARRAY = re.compile(r"\[\s*([^\[\]{}]*?)\s*\]")


def write(path, data):
    """Indented JSON with arrays of plain values on one line each."""
    text = json.dumps(data, indent=1)
    text = FLAT_ARRAY.sub(lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    text += "\n"
    if CHECK:
        try:
            with open(path) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            STALE.append(os.path.relpath(path, ROOT))
        return
    with open(path, "w") as f:
        f.write(text)


def finish():
    """Ends a generator: under --check, fails when a committed file is not what it would write."""
    if STALE:
        print("not what the generator writes (run it again): " + ", ".join(STALE), file=sys.stderr)
        sys.exit(1)
