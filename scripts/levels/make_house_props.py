#!/usr/bin/env python3
"""Writes the prop prefabs of the houses into data/prefabs/: breakables and their pieces, food,
carpets, mice, armchairs and couches, trash cans, squeaky toys, loose objects, the garden gnome,
the television, a balloon and a person; and the furniture library's pieces (furniture.py) as
data/prefabs/furniture_<piece>.json.

The names and tags are the ones the pet's contacts match: a carpet's trigger is named "carpet...",
a mouse's "GIANT...", an armchair's "arm..." / "couch..." / "chair...", food bowls are tagged
"meal", loose objects "ObjectZem", squeaky toys are named "Pisk1" / "Pisk2", a person "M_...".
Instances rename the root and keep the prefix.

Run it again after changing it; the levels load the committed files. With --check it writes
nothing and fails when a committed file differs from what it would write.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from scenefile import DATA, body, box_collider, finish, mesh, obj, solid, sphere_collider, visual, write  # noqa: E402
from poses import graph, hold, ramp, state, track, wave  # noqa: E402

import furniture  # noqa: E402

PREFABS = os.path.join(DATA, "prefabs")

VASE_BLUE = "#2f6fe0"
FOOD_RED = "#e0452a"
MOUSE_GREY = "#9a9a9a"
ARMCHAIR_GREEN = "#2e9e5b"
CARPET_MAGENTA = "#c02a78"


def pieces(name, color, count, size, spread, mass):
    """Shards that replace a broken object: small boxes around its centre, each its own body.
    They overlap a little, so that the solver pushes them apart as they appear. Each is thrown
    back with the impact's momentum (relative velocity as an impulse), so `mass` sets how high:
    about 2 kg sends them back at under half the impact speed."""
    shards = []
    for k in range(count):
        a = 2 * math.pi * k / count
        h = size[1] * (0.6 + 0.8 * (k % 3) / 2)
        pos = (math.cos(a) * spread, h, math.sin(a) * spread)
        m = round(mass * (0.7 + 0.15 * (k % 4)), 3)
        shards.append(obj(f"shard {k}", pos, [mesh(color), box_collider(),
                                               body(m, drag=0.2, angularDrag=0.5)],
                          rotation=(15 * k, 47 * k, 25 * k), scale=size))
    return obj(name, children=shards + [puff(color)])


def puff(color):
    """A puff of dust and chips where something broke: it rises a little and shrinks away."""
    return obj("puff", (0, 0.08, 0), [{"type": "Particles", "count": 16, "lifetime": 0.7, "speed": 1.1,
                                       "spread": 180, "gravity": -0.4, "startSize": 0.09, "endSize": 0,
                                       "colors": ["#e8e2d6", "#cfc8ba", "#b8b0a2", color]}])


def flames():
    """A fire made of tongues that rise and shrink, over embers: it burns while it is shown."""
    return obj("flames", components=[{"type": "Particles", "rate": 36, "lifetime": 0.6, "speed": 0.5,
                                      "spread": 20, "gravity": -2.0, "startSize": 0.16, "endSize": 0,
                                      "shape": "Cone", "colors": ["#ff5a10", "#ff9a20", "#ffd040", "#e02a08"],
                                      "maxAlive": 40}],
               children=[visual("embers", (0, 0.02, 0), (0.4, 0.04, 0.4), "#a02808", "Cylinder")])


def breakable(name, pieces_prefab, children, collider, mass, vase, sounds, tag=None, extra=None, gnome=False):
    destructible = {"type": "Destructible", "fracturedPrefab": pieces_prefab, "Vaza": vase, "breakSound": sounds}
    if gnome:
        destructible["trpaslik"] = True
    comps = [collider, body(mass, angularDrag=0.3), destructible,
             {"type": "PickUp"}]
    return obj(name, components=comps + (extra or []), children=children, tag=tag)


def vase():
    # A round-bellied vase, 0.32 m tall.
    return breakable("vase", "vase_pieces", [
        visual("belly", (0, 0.12, 0), (0.2, 0.12, 0.2), VASE_BLUE, "Sphere"),
        visual("neck", (0, 0.25, 0), (0.09, 0.07, 0.09), VASE_BLUE, "Cylinder"),
        visual("rim", (0, 0.31, 0), (0.13, 0.01, 0.13), "#f2c230", "Cylinder"),
    ], box_collider((0.2, 0.32, 0.2), center=(0, 0.16, 0)), 1.0, True, ["vase_break1", "vase_break2"])


def food():
    # A cake on a plate: breakable food.
    return breakable("food", "food_pieces", [
        visual("plate", (0, 0.01, 0), (0.28, 0.01, 0.28), "#f4f4f4", "Cylinder"),
        visual("cake", (0, 0.07, 0), (0.2, 0.05, 0.2), FOOD_RED, "Cylinder"),
        visual("cream", (0, 0.125, 0), (0.12, 0.01, 0.12), "#fff2d0", "Cylinder"),
    ], box_collider((0.28, 0.14, 0.28), center=(0, 0.07, 0)), 0.6, False, ["plate_break"])


def food_plate():
    # A plate of sausages: the pet eats it by touching it ("meal"), and it breaks like any food,
    # counted once whichever comes first.
    return breakable("food plate", "food_pieces", [
        visual("plate", (0, 0.01, 0), (0.3, 0.01, 0.3), "#f4f4f4", "Cylinder"),
        visual("sausage 1", (-0.05, 0.04, 0), (0.04, 0.09, 0.04), FOOD_RED, "Capsule", rotation=(90, 0, 0)),
        visual("sausage 2", (0.05, 0.04, 0), (0.04, 0.09, 0.04), "#c0301a", "Capsule", rotation=(90, 20, 0)),
    ], box_collider((0.3, 0.1, 0.3), center=(0, 0.05, 0)), 0.5, False, ["plate_break"], tag="meal",
        extra=[box_collider((0.5, 0.3, 0.5), center=(0, 0.15, 0), trigger=True)])


def food_bowl():
    # The pet's own bowl on the floor: a "meal" trigger, not breakable.
    return obj("food bowl", tag="meal", components=[box_collider((0.4, 0.3, 0.4), center=(0, 0.15, 0), trigger=True)],
               children=[visual("bowl", (0, 0.04, 0), (0.24, 0.04, 0.24), "#3050c0", "Cylinder"),
                         visual("kibble", (0, 0.08, 0), (0.18, 0.01, 0.18), "#a0522d", "Cylinder")])


def carpet():
    # 2 x 1.4 m; the trigger covers the rug and a little air above it.
    return obj("carpet", components=[box_collider((2.0, 0.3, 1.4), center=(0, 0.15, 0), trigger=True)],
               children=[visual("rug", (0, 0.005, 0), (2.0, 0.01, 1.4), CARPET_MAGENTA),
                         visual("border", (0, 0.004, 0), (2.1, 0.008, 1.5), "#f2c230")])


def mouse():
    return obj("GIANT mouse", components=[sphere_collider(0.15, center=(0, 0.06, 0), trigger=True)], children=[
        visual("body", (0, 0.04, 0), (0.08, 0.06, 0.12), MOUSE_GREY, "Sphere"),
        visual("head", (0, 0.05, 0.07), (0.05, 0.045, 0.06), MOUSE_GREY, "Sphere"),
        visual("ear L", (-0.02, 0.08, 0.07), (0.025, 0.025, 0.005), "#f0a0b0", "Sphere"),
        visual("ear R", (0.02, 0.08, 0.07), (0.025, 0.025, 0.005), "#f0a0b0", "Sphere"),
        visual("tail", (0, 0.02, -0.11), (0.008, 0.05, 0.008), "#f0a0b0", "Cylinder", rotation=(80, 0, 0)),
    ])


def seat(name, width, color, arms=True):
    """An armchair or couch facing +z: the seat 0.45 m high, a back and arms, all solid, and a
    trigger around the front where the pet stands to scratch it."""
    depth = 0.8
    parts = [solid("seat", (0, 0.225, 0), (width, 0.45, depth), color),
             solid("back", (0, 0.6, -depth / 2 + 0.1), (width, 0.3, 0.2), color),
             visual("cushion", (0, 0.47, 0.05), (width - 0.3, 0.04, depth - 0.25), "#f2c230")]
    if arms:
        for side, x in (("L", -width / 2 + 0.08), ("R", width / 2 - 0.08)):
            parts.append(solid(f"arm rest {side}", (x, 0.55, 0.02), (0.16, 0.2, depth - 0.05), color))
    return obj(name, components=[box_collider((width + 0.5, 0.6, 1.0), center=(0, 0.3, depth / 2 + 0.2), trigger=True)],
               children=parts)


def trash_can():
    return obj("trash can", tag="trashCan", components=[box_collider((0.3, 0.45, 0.3), center=(0, 0.225, 0)),
                                                        body(2.0, angularDrag=0.3)],
               children=[visual("bin", (0, 0.21, 0), (0.3, 0.21, 0.3), "#607080", "Cylinder"),
                         visual("lid", (0, 0.43, 0), (0.32, 0.02, 0.32), "#404a55", "Cylinder")])


def squeaky_toy():
    # A rubber duck; instances are named "Pisk1" or "Pisk2".
    return obj("Pisk1", components=[sphere_collider(0.18, center=(0, 0.08, 0), trigger=True)], children=[
        visual("duck body", (0, 0.05, 0), (0.12, 0.09, 0.15), "#ffd400", "Sphere"),
        visual("duck head", (0, 0.12, 0.05), (0.07, 0.07, 0.07), "#ffd400", "Sphere"),
        visual("beak", (0, 0.12, 0.09), (0.03, 0.015, 0.03), "#ff7a00", "Sphere"),
    ])


def loose_box():
    # A loose object worth knocking over; instances set its scale and colour.
    return obj("loose object", tag="ObjectZem", components=[
        mesh("#d08040"), box_collider(), body(0.5, angularDrag=0.2),
        {"type": "AudioSource", "clip": "thud", "playOnAwake": False}])


def ball():
    # A rubber ball, tagged "Ball" for the slides and the pool.
    return obj("ball", tag="Ball", components=[mesh("#ff6020", "Sphere"), sphere_collider(0.5),
                                               body(0.3, angularDrag=0.1)], scale=(0.3, 0.3, 0.3))


def gnome():
    return breakable("gnome", "gnome_pieces", [
        visual("coat", (0, 0.1, 0), (0.16, 0.1, 0.16), "#2060c0", "Cylinder"),
        visual("face", (0, 0.24, 0), (0.1, 0.1, 0.1), "#f5c6a0", "Sphere"),
        visual("beard", (0, 0.2, 0.04), (0.09, 0.06, 0.05), "#ffffff", "Sphere"),
        visual("hat", (0, 0.36, 0), (0.12, 0.14, 0.12), "#e02020", "Cone"),
    ], box_collider((0.18, 0.44, 0.18), center=(0, 0.22, 0)), 2.0, False, ["vase_break2"], gnome=True)


def tv():
    # A television on its own feet; knocked down hard, it scores and shows its broken screen.
    return obj("tv", components=[box_collider((0.7, 0.45, 0.12), center=(0, 0.225, 0)), body(4.0, angularDrag=0.3),
                                 {"type": "AudioSource", "clip": "tv_crash", "playOnAwake": False},
                                 {"type": "Spadnutinazem", "tv": True},
                                 {"type": "rozbitaTV", "Objekty": ["@./screen", "@./broken screen"]}],
               children=[visual("case", (0, 0.25, -0.01), (0.7, 0.45, 0.1), "#202020"),
                         visual("screen", (0, 0.26, 0.045), (0.62, 0.36, 0.01), "#4080ff"),
                         obj("broken screen", (0, 0.26, 0.045), [mesh("#707070")], scale=(0.62, 0.36, 0.01), active=False),
                         visual("foot", (0, 0.015, 0), (0.3, 0.03, 0.12), "#202020")])


def balloon():
    # A balloon on a string; the pet pops the balloon or lets it fly by the string.
    return obj("balloon", tag="Balonek", components=[
        {"type": "balonekBum", "skryt": "@./body", "vybuch": "@./burst"},
        {"type": "Animation", "clip": "sway", "clips": [{"name": "sway", "length": 2, "loop": True}]}],
        children=[obj("body", children=[
            obj("Balonek", (0, 1.1, 0), [sphere_collider(0.2, trigger=True)], tag="Balonek",
                children=[visual("skin", (0, 0, 0), (0.3, 0.36, 0.3), "#ff3060", "Sphere")]),
            obj("Provazek", (0, 0.45, 0), [box_collider((0.2, 0.9, 0.2), trigger=True)], tag="Balonek",
                children=[visual("string", (0, 0, 0), (0.01, 0.45, 0.01), "#ffffff", "Cylinder")]),
        ]), obj("burst", (0, 1.1, 0), [{"type": "AudioSource", "clip": "balloon_pop", "playOnAwake": False},
                                        {"type": "HideAfterActive"}],
                children=[obj("confetti", components=[{
                    "type": "Particles", "count": 28, "lifetime": 1.2, "speed": 2.4, "spread": 180, "gravity": 4,
                    "startSize": 0.05, "endSize": 0.02, "shape": "Box",
                    "colors": ["#ff3060", "#ffe040", "#40c0ff", "#60e060", "#ffffff"]}])], active=False)])


def person():
    # A grown-up who says something when the pet comes by, and sits down for a moment.
    return obj("M_person", components=[
        box_collider((1.0, 1.0, 1.0), center=(0, 0.5, 0), trigger=True),
        {"type": "AudioSource", "clip": "person_hey", "playOnAwake": False},
        {"type": "Animator", "graph": "person"},
        {"type": "ChangeAnimation", "Animace": "@.", "klip": ["person_hey", "person_laugh"]}],
        children=[solid("legs", (0, 0.45, 0), (0.3, 0.9, 0.2), "#304070"),
                  solid("torso", (0, 1.2, 0), (0.42, 0.6, 0.24), "#c05030"),
                  visual("head", (0, 1.65, 0), (0.22, 0.24, 0.22), "#f0c8a0", "Sphere"),
                  visual("hair", (0, 1.74, -0.02), (0.23, 0.12, 0.23), "#b0b0b0", "Sphere"),
                  obj("arm L", (-0.27, 1.48, 0), children=[visual("sleeve", (0, -0.28, 0), (0.1, 0.56, 0.1), "#c05030")]),
                  obj("arm R", (0.27, 1.48, 0), children=[visual("sleeve", (0, -0.28, 0), (0.1, 0.56, 0.1), "#c05030")])])


# The poses a person's animator plays (data/animators/person.json): the parts above the legs move
# together, the arms swing from the shoulders. +x on an arm swings its hand backwards.
UPPER = ["torso", "head", "hair", "arm L", "arm R"]


def person_graph():
    def upper(position=None, rotation=None):
        return {p: track(position=position, rotation=rotation) for p in UPPER}

    def arms(left, right):
        return {"arm L": track(rotation=left), "arm R": track(rotation=right)}

    stand = {"torso": track(scale=wave(3, [0.02, 0.01, 0.02], 1, base=[1, 1, 1])),
             "head": track(rotation=wave(3, [2, 3, 0], 1))}
    sit = upper(position=hold([0, -0.42, 0.05]))
    sit["legs"] = track(position=hold([0, -0.2, 0.1]), scale=hold([1, 0.55, 1]))
    sit.update(arms(hold([-40, 0, 0]), hold([-40, 0, 0])))
    sit["head"] = track(position=hold([0, -0.42, 0.05]), rotation=wave(3, [3, 5, 0], 1))
    look = {"head": track(rotation=ramp((0, [0, 0, 0]), (0.6, [0, 45, 0]), (1.3, [0, 45, 0]), (2.1, [0, -45, 0]),
                                        (2.8, [0, -45, 0]))),
            "hair": track(rotation=ramp((0, [0, 0, 0]), (0.6, [0, 45, 0]), (1.3, [0, 45, 0]), (2.1, [0, -45, 0]),
                                        (2.8, [0, -45, 0])))}
    duck = upper(position=ramp((0, [0, 0, 0]), (0.25, [0, -0.5, 0.1]), (1.2, [0, -0.5, 0.1]), (1.5, [0, 0, 0])))
    duck["legs"] = track(scale=ramp((0, [1, 1, 1]), (0.25, [1, 0.5, 1]), (1.2, [1, 0.5, 1]), (1.5, [1, 1, 1])),
                         position=ramp((0, [0, 0, 0]), (0.25, [0, -0.22, 0]), (1.2, [0, -0.22, 0]), (1.5, [0, 0, 0])))
    duck.update(arms(ramp((0, [0, 0, 0]), (0.25, [-20, 0, -60]), (1.2, [-20, 0, -60]), (1.5, [0, 0, 0])),
                     ramp((0, [0, 0, 0]), (0.25, [-20, 0, 60]), (1.2, [-20, 0, 60]), (1.5, [0, 0, 0]))))
    work = dict(sit)
    work.update(arms(wave(0.8, [6, 0, 0], 2, base=[-75, 0, 0]), wave(0.8, [6, 0, 0], 2, 0.5, base=[-75, 0, 0])))
    work["head"] = track(position=hold([0, -0.42, 0.05]), rotation=wave(0.8, [2, 0, 0], 1, base=[12, 0, 0]))
    idle1 = {"torso": track(rotation=wave(2.5, [0, 0, 3], 1)),
             "head": track(rotation=wave(2.5, [0, 0, -5], 1, 0.1)),
             "hair": track(rotation=wave(2.5, [0, 0, -5], 1, 0.1))}
    idle1.update(arms(hold([0, 0, -8]), wave(2.5, [15, 0, 0], 1)))
    move = {"torso": track(rotation=wave(1, [0, 5, 0], 1)),
            "head": track(position=wave(1, [0, 0.02, 0], 2)),
            "legs": track(scale=wave(1, [0, 0.04, 0], 2, base=[1, 1, 1]))}
    move.update(arms(wave(1, [30, 0, 0], 1), wave(1, [30, 0, 0], 1, 0.5)))
    states = [state("Standidle", 3, True, stand), state("Sitidle", 3, True, sit), state("Lookaround", 2.8, True, look),
              state("Duck", 1.5, False, duck), state("Work_computer", 0.8, True, work), state("Idle1", 2.5, True, idle1),
              state("MOVE", 1, True, move)]
    transitions = [{"from": "Duck", "to": "Standidle", "exitTime": 1, "fade": 0.2}]
    graph("person", {}, states, transitions, "Standidle")


def main():
    prefabs = {
        "vase": vase(),
        "vase_pieces": pieces("vase pieces", VASE_BLUE, 6, (0.08, 0.09, 0.03), 0.05, 2.2),
        "food": food(),
        "food_plate": food_plate(),
        "food_bowl": food_bowl(),
        "food_pieces": pieces("food pieces", FOOD_RED, 5, (0.08, 0.04, 0.06), 0.06, 2.2),
        "carpet": carpet(),
        "mouse": mouse(),
        "armchair": seat("armchair", 0.95, ARMCHAIR_GREEN),
        "couch": seat("couch", 2.0, ARMCHAIR_GREEN),
        "trash_can": trash_can(),
        "squeaky_toy": squeaky_toy(),
        "loose_object": loose_box(),
        "gnome": gnome(),
        "gnome_pieces": pieces("gnome pieces", "#e02020", 6, (0.07, 0.1, 0.05), 0.05, 2.2),
        "tv": tv(),
        "ball": ball(),
        "balloon": balloon(),
        "person": person(),
        "flames": flames(),
    }
    for piece in furniture.PIECES.values():
        parts = [(solid if p.solid else visual)(p.name, p.pos, p.size, furniture.DEFAULT_PALETTE[p.role])
                 for p in piece.parts]
        prefabs[furniture.prefab_name(piece.name)] = obj(piece.name.replace("_", " "), children=parts)
    for name, data in prefabs.items():
        write(os.path.join(PREFABS, name + ".json"), data)
    person_graph()


if __name__ == "__main__":
    main()
    finish("scripts/levels/make_house_props.py")
