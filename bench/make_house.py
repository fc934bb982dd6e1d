#!/usr/bin/env python3
"""Writes bench/house/scenes/house.json: a furnished house of 4 x 4 rooms for the frame benchmark.

About 450 static colliders (floors, ceilings, walls with doorways and thresholds, furniture),
80 dynamic props resting on tables, shelves and floors, 40 triggers (a zone per room and one per
doorway), 200 repeating timers and a walker that loops through the outer ring of rooms. Props and
furniture keep clear of the walker's path, which runs through the room centres and doorways.

Run it again after changing it; the benchmark loads the committed file.
"""
import json
import os

ROOMS = 4
ROOM = 6.0           # metres, wall centre to wall centre
WALL = 0.2
HEIGHT = 3.0
DOOR = 1.6           # doorway width
DOOR_TOP = 2.5
THRESHOLD = 0.08     # a low step the walker climbs at each interior doorway
TIMERS = 200


def obj(name, pos, components=None, children=None, rotation=None):
    o = {"name": name, "transform": {"position": [round(v, 4) for v in pos]}}
    if rotation:
        o["transform"]["rotation"] = rotation
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def box(name, pos, size, trigger=False):
    c = {"type": "BoxCollider", "size": [round(v, 4) for v in size]}
    if trigger:
        c["isTrigger"] = True
    return obj(name, pos, [c])


def centre(i):
    return -ROOMS * ROOM / 2 + ROOM * (i + 0.5)


def wall_segment(name, along_x, fixed, lo, hi, door):
    """A wall along x (at z = fixed) or along z (at x = fixed) from lo to hi, with an optional
    doorway in its middle: two pieces, a lintel and a threshold."""
    out = []

    def piece(n, a0, a1, y0, y1, thick=WALL):
        mid, length = (a0 + a1) / 2, a1 - a0
        pos = (mid, (y0 + y1) / 2, fixed) if along_x else (fixed, (y0 + y1) / 2, mid)
        size = (length, y1 - y0, thick) if along_x else (thick, y1 - y0, length)
        out.append(box(n, pos, size))

    if not door:
        piece(name, lo, hi, 0, HEIGHT)
        return out, None
    mid = (lo + hi) / 2
    piece(name + " L", lo, mid - DOOR / 2, 0, HEIGHT)
    piece(name + " R", mid + DOOR / 2, hi, 0, HEIGHT)
    piece(name + " Lintel", mid - DOOR / 2, mid + DOOR / 2, DOOR_TOP, HEIGHT)
    piece(name + " Threshold", mid - DOOR / 2, mid + DOOR / 2, 0, THRESHOLD, 0.4)
    door_pos = (mid, 1.0, fixed) if along_x else (fixed, 1.0, mid)
    door_size = (DOOR, 2.0, 0.6) if along_x else (0.6, 2.0, DOOR)
    return out, box(name + " Doorway", door_pos, door_size, trigger=True)


def furniture(cx, cz, tag):
    """Nineteen colliders in the four corners of a room, clear of its centre cross."""
    out = []
    # A table in the (+x, +z) corner: top and four legs.
    tx, tz = cx + 1.9, cz + 1.9
    out.append(box(f"Table {tag}", (tx, 0.72, tz), (1.2, 0.06, 1.2)))
    for k, (dx, dz) in enumerate([(-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5), (0.5, 0.5)]):
        out.append(box(f"Table {tag} Leg {k}", (tx + dx, 0.345, tz + dz), (0.08, 0.69, 0.08)))
    # Two chairs in the (-x, +z) corner: seat, back and two legs each.
    for k, dx in enumerate([-2.3, -1.4]):
        x, z = cx + dx, cz + 2.0
        out.append(box(f"Chair {tag}.{k}", (x, 0.45, z), (0.45, 0.05, 0.45)))
        out.append(box(f"Chair {tag}.{k} Back", (x, 0.75, z + 0.2), (0.45, 0.55, 0.05)))
        out.append(box(f"Chair {tag}.{k} Leg A", (x - 0.18, 0.21, z), (0.05, 0.42, 0.4)))
        out.append(box(f"Chair {tag}.{k} Leg B", (x + 0.18, 0.21, z), (0.05, 0.42, 0.4)))
    # A shelf against the wall in the (+x, -z) corner: two sides and three boards.
    sx, sz = cx + 2.0, cz - 2.55
    out.append(box(f"Shelf {tag} Side A", (sx - 0.6, 0.9, sz), (0.05, 1.8, 0.4)))
    out.append(box(f"Shelf {tag} Side B", (sx + 0.6, 0.9, sz), (0.05, 1.8, 0.4)))
    for k, y in enumerate([0.4, 0.9, 1.4]):
        out.append(box(f"Shelf {tag} Board {k}", (sx, y, sz), (1.15, 0.04, 0.4)))
    # A bed in the (-x, -z) corner.
    out.append(box(f"Bed {tag}", (cx - 2.0, 0.25, cz - 1.9), (1.4, 0.5, 1.8)))
    return out


def props(cx, cz, tag):
    """Five dynamic props laid at rest: two on the table, two on the shelf, one by the bed."""
    def prop(name, pos, shape, mass):
        return obj(name, pos, [shape, {"type": "Rigidbody", "mass": mass}])

    tx, tz = cx + 1.9, cz + 1.9
    sx, sz = cx + 2.0, cz - 2.55
    return [
        prop(f"Crate {tag}", (tx - 0.25, 0.75 + 0.15, tz), {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, 2),
        prop(f"Ball {tag}", (tx + 0.3, 0.75 + 0.12, tz + 0.2), {"type": "SphereCollider", "radius": 0.12}, 0.5),
        prop(f"Bottle {tag}", (sx - 0.3, 0.92 + 0.15, sz), {"type": "CapsuleCollider", "radius": 0.06, "height": 0.3}, 0.4),
        prop(f"Book {tag}", (sx + 0.25, 0.42 + 0.04, sz), {"type": "BoxCollider", "size": [0.25, 0.08, 0.3]}, 0.6),
        prop(f"Football {tag}", (cx - 2.0, 0.16, cz - 0.7), {"type": "SphereCollider", "radius": 0.16}, 0.45),
    ]


def build():
    objects = []
    doorways = []
    span = ROOMS * ROOM / 2
    rooms = []
    for i in range(ROOMS):
        for j in range(ROOMS):
            cx, cz = centre(i), centre(j)
            tag = f"{i}{j}"
            children = [
                box("Floor", (0, -0.1, 0), (ROOM, 0.2, ROOM)),
                box("Ceiling", (0, HEIGHT + 0.1, 0), (ROOM, 0.2, ROOM)),
                box("Zone", (0, 1.25, 0), (ROOM - 0.4, 2.5, ROOM - 0.4), trigger=True),
            ]
            room = obj(f"Room {tag}", (cx, 0, cz), children=children)
            # Floor, ceiling and zone are placed in the room's frame; everything else in the
            # house's, so furniture and props are written in world coordinates below.
            rooms.append(room)
            objects.extend(furniture(cx, cz, tag))
            objects.extend(props(cx, cz, tag))
    # Walls: the outer ones whole, the inner ones with a doorway in each room's stretch.
    for line in range(ROOMS + 1):
        fixed = -span + ROOM * line
        outer = line in (0, ROOMS)
        for k in range(ROOMS):
            lo, hi = -span + ROOM * k, -span + ROOM * (k + 1)
            for along_x in (True, False):
                name = f"Wall {'X' if along_x else 'Z'}{line}.{k}"
                pieces, doorway = wall_segment(name, along_x, fixed, lo, hi, not outer)
                objects.extend(pieces)
                if doorway:
                    doorways.append(doorway)
    objects = rooms + objects + doorways

    # The timers: lamps that flicker on their own clocks.
    lamps = []
    for n in range(TIMERS):
        rate = 0.25 + 0.05 * (n % 36)
        lamps.append({"name": f"Lamp {n}", "components": [
            {"type": "Ticker", "rate": round(rate, 3), "delay": round(0.01 * (n % 50), 3)}]})
    objects.append({"name": "Lamps", "children": lamps})

    corner = centre(ROOMS - 1)
    objects.append(obj("Walker", (centre(0), 0.02, centre(0)), [
        {"type": "CharacterController", "center": [0, 1, 0], "height": 2, "radius": 0.4},
        {"type": "HouseWalker", "speed": 2, "corner": corner},
    ]))
    return {"objects": objects}


def count(objects, pred):
    n = 0
    for o in objects:
        n += sum(1 for c in o.get("components", []) if pred(c, o))
        n += count(o.get("children", []), pred)
    return n


def main():
    scene = build()
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "house", "scenes")
    os.makedirs(here, exist_ok=True)
    with open(os.path.join(here, "house.json"), "w") as f:
        json.dump(scene, f, indent=None, separators=(",", ":"))
        f.write("\n")
    with open(os.path.join(here, "catalogue.json"), "w") as f:
        f.write('{"scenes": ["house", "empty"]}\n')
    with open(os.path.join(here, "empty.json"), "w") as f:
        f.write('{"objects": []}\n')
    objs = scene["objects"]
    has_body = lambda o: any(c["type"] == "Rigidbody" for c in o.get("components", []))
    collider = lambda c: c["type"].endswith("Collider")
    print("static", count(objs, lambda c, o: collider(c) and not c.get("isTrigger") and not has_body(o)))
    print("dynamic", count(objs, lambda c, o: c["type"] == "Rigidbody"))
    print("triggers", count(objs, lambda c, o: collider(c) and c.get("isTrigger", False)))
    print("timers", count(objs, lambda c, o: c["type"] == "Ticker"))


if __name__ == "__main__":
    main()
