"""What every generator of scene and prefab files shares: the object builders (objects, prefab
instances, primitives, colliders, bodies, button bindings), the one JSON layout the committed files
use, the languages of the labelled texts, and the --check mode.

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


def transform(pos=None, rotation=None, scale=None):
    """An object's transform: only what is set."""
    t = {}
    for key, v in (("position", pos), ("rotation", rotation), ("scale", scale)):
        if v is not None:
            t[key] = r(v)
    return t


def obj(name, pos=None, components=None, children=None, *, rotation=None, scale=None, tag=None, active=None):
    """One object: a name, an optional tag and active flag, a transform (only what is set),
    components and children."""
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = transform(pos, rotation, scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def instance(prefab, name, pos=None, rotation=None, overrides=None, tag=None, scale=None):
    """An instance of data/prefabs/<prefab>.json, renamed, placed and optionally overridden
    ("PATH:Type.field": value)."""
    o = {"prefab": prefab, "name": name}
    t = transform(pos, rotation, scale)
    if t:
        o["transform"] = t
    if tag:
        o["tag"] = tag
    if overrides:
        o["overrides"] = overrides
    return o


def mesh(color, shape="Box", material=None):
    m = {"type": "MeshRenderer", "shape": shape}
    if material:
        m["material"] = material
    else:
        m["color"] = color
    return m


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


# ---- button bindings ---------------------------------------------------------------------------
# data/operations.txt lists every operation the component registry holds, one "Type.operation" a
# line; a test of the registry keeps it current. A binding to anything else is refused here, so
# that a renamed or missing operation stops the generator instead of leaving a button dead.

OPERATIONS_FILE = os.path.join(DATA, "operations.txt")


class UnknownOperation(ValueError):
    pass


def registered_operations():
    with open(OPERATIONS_FILE, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


_OPERATIONS = None


def binding(target, component, operation, argument=None):
    """One button binding: `component`.`operation` on the object `target`; refused when the
    registry holds no such operation."""
    global _OPERATIONS
    if _OPERATIONS is None:
        _OPERATIONS = registered_operations()
    if f"{component}.{operation}" not in _OPERATIONS:
        raise UnknownOperation(f"binding to {component}.{operation}: no such operation is registered "
                               f"(see {os.path.relpath(OPERATIONS_FILE, ROOT)})")
    b = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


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
