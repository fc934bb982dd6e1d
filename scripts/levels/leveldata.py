"""Building blocks for level and prop files: objects, primitives, colliders and bodies.

Every level generator and the prop prefab generator write their JSON through these, so that a
prop or a piece of furniture reads the same in every file. Units are metres; y is up.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from scenefile import DATA, ROOT, finish, obj, r, write  # noqa: E402,F401  (re-exported to the generators)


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
