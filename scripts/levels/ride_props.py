#!/usr/bin/env python3
"""Writes the prefabs of the garden's rides and yard pieces and of the offices' stations into
data/prefabs/: the carousel, the four slides, the trampoline, the skateboard, the ball pool, a
hedge, a garden path; the printer, the water cooler, the office chair and the storeroom that burns;
the market's shelves, tills, billboards, poles and hidden chickens; the Christmas yard's coins,
tree and snowman. A level description places them as props (`prefab = "carousel"`); plan.py takes
the names from PREFABS.

Every prefab's origin is on the ground at its middle, and it faces north (+z) at yaw 0: a slide's
ramp runs down to the north, so its start volume takes a pet heading north (the blue one is meant
to stand at yaw 60, the heading its ride accepts). The names and tags are the ones the pet's
contacts match: the carousel's seat is tagged "karusel", its ride volume "Kolotoc", its scoring
volume is named "kolotoc_karusol"; a slide's start volume carries its colour's name and the tag
"Skluzavka", the volume off the back of its top is "MrtvaZona", and the catcher at its foot
counts a ball that comes down it; the trampoline's mat is "Arch27_066_21", tagged "Trampolina";
the pool's water counts a ball that falls in. A skateboard takes its tag ("skate1"...) from the
level. The printer's volume is "PREF_office_printer_02", the cooler's "mesh_cooler_01"; an instance
keeps a name with that beginning.

With --check it writes nothing and fails when a committed file differs from what it would write.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from scenefile import DATA, box_collider, finish, mesh, obj, r, solid, trigger, visual, write  # noqa: E402

PREFABS_DIR = os.path.join(DATA, "prefabs")

WOOD = "#b07a48"
RED = "#d04a2a"
BLUE = "#3a6ad0"
YELLOW = "#f0c830"
STEEL = "#a0a0a8"
HEDGE = "#2f6b2a"
WATER = "#4aa8e0"

# The slides by colour: the start volume's name, the height of the top and the run of the ramp.
# Each matches the ride state its volume plays on the carrier (data/animators/pet_carrier.json):
# the ride carries the pet that far on and that far down, so it ends at the ramp's foot.
SLIDES = {
    "yellow": ("Zluta_skluzavka", 1.6, 4.5, YELLOW),
    "blue": ("Modra_skluzavka", 1.4, 3.6, BLUE),
    "orange": ("Oranzova_skluzavka", 1.8, 4.2, "#f08a2a"),
    "green": ("Zelena_skluzavka", 1.0, 2.5, "#4ac050"),
}
STEP = 0.4  # the rise of a slide's steps: a tap clears it


def carousel():
    """A turning platform with a seat: the seat's volume seats the pet, the ride volume counts one
    ride (it is untagged on the first), the scoring volume scores while the pet is on it."""
    seat = trigger("seat", (0, 0.45, 1.1), (0.8, 0.6, 0.8), tag="karusel")
    seat["children"] = [visual("seat cushion", (0, -0.2, 0), (0.6, 0.08, 0.6), BLUE)]
    horses = [visual(f"horse {k}", (1.1 * math.sin(a), 0.45, 1.1 * math.cos(a)), (0.18, 0.4, 0.5), c,
                     rotation=(0, math.degrees(a), 0))
              for k, (a, c) in enumerate([(math.pi / 2, "#f4f2ee"), (math.pi, "#f4f2ee"), (3 * math.pi / 2, "#f4f2ee")])]
    return obj("carousel", children=[
        visual("base", (0, 0.03, 0), (3.6, 0.06, 3.6), STEEL, "Cylinder"),
        obj("platform", components=[{"type": "Rotate"}], children=[
            visual("disc", (0, 0.08, 0), (3.2, 0.02, 3.2), YELLOW, "Cylinder"),
            visual("pole", (0, 1.0, 0), (0.12, 1.0, 0.12), RED, "Cylinder"),
            visual("roof", (0, 2.05, 0), (3.4, 0.6, 3.4), RED, "Cone"),
            seat,
        ] + horses),
        trigger("ride", (0, 0.5, 0), (3.2, 0.8, 3.2), tag="Kolotoc"),
        trigger("kolotoc_karusol", (0, 0.5, 0), (3.4, 0.8, 3.4)),
    ])


def slide(colour):
    """Steps up the west side to the top; the ramp falls to the north. The start volume waits at
    the ramp's head, the dead zone off the back of the top, the ball catcher round the foot; a
    ball waits on the top for the pet to push it down."""
    volume, height, run, color = SLIDES[colour]
    parts = []
    top_z = 0.0  # the north edge of the top, where the ramp starts
    steps = math.ceil(height / STEP - 1e-6) - 1
    for i in range(steps):
        h = STEP * (i + 1)
        parts.append(solid(f"step {i + 1}", (-1.0 - 0.6 * (steps - 1 - i), h / 2, top_z - 0.5), (0.6, h, 1.0), WOOD))
    parts.append(solid("top", (0, height / 2, top_z - 0.5), (1.4, height, 1.0), WOOD))
    length = math.hypot(run, height)
    tilt = math.degrees(math.atan2(height, run))
    parts.append(solid("ramp", (0, height / 2 - 0.05, top_z + run / 2), (1.0, 0.1, length), color, rotation=(tilt, 0, 0)))
    for side in (-1, 1):
        parts.append(visual(f"rail {'west' if side < 0 else 'east'}", (side * 0.5, height / 2 + 0.1, top_z + run / 2),
                            (0.06, 0.2, length), RED, rotation=(tilt, 0, 0)))
    parts.append(trigger(volume, (0, height + 0.25, top_z - 0.15), (0.9, 0.5, 0.3), tag="Skluzavka"))
    parts.append(trigger("MrtvaZona", (0, height + 0.25, top_z - 1.1), (1.4, 0.5, 0.2)))
    parts.append(trigger("ball catcher", (0, 0.4, top_z + run + 0.3), (1.6, 0.8, 1.4), components=[{"type": "micTrigger"}]))
    parts.append(visual("foot mat", (0, 0.01, top_z + run + 0.3), (1.6, 0.02, 1.4), "#e8e0c8"))
    return obj(f"{colour} slide", children=parts)


def trampoline():
    return obj("trampoline", children=[
        # A cylinder is two units tall: the frame stands 0.24 m, its collider with it.
        obj("frame", (0, 0.12, 0), [mesh("#5a5a66", "Cylinder"), box_collider((1, 2, 1))], scale=(2.2, 0.12, 2.2)),
        visual("mat", (0, 0.245, 0), (1.9, 0.006, 1.9), BLUE, "Cylinder"),
        trigger("Arch27_066_21", (0, 0.45, 0), (1.9, 0.4, 1.9), tag="Trampolina",
                components=[{"type": "AudioSource", "clip": "pet_land", "playOnAwake": False}]),
    ])


def skateboard():
    """The free board: its volume offers the ride; it hides while the pet rides it. Its origin is
    on the ground, so a dismount leaves it where the pet's carrier stands."""
    wheels = [visual(f"wheel {i}", (x, 0.035, z), (0.07, 0.025, 0.07), "#f0f0e8", "Cylinder", (0, 0, 90))
              for i, (x, z) in enumerate([(-0.08, 0.18), (0.08, 0.18), (-0.08, -0.18), (0.08, -0.18)])]
    board = trigger("Skateboard", (0, 0, 0), (0.8, 0.5, 0.9))
    board["children"] = [visual("deck", (0, 0.07, 0), (0.21, 0.025, 0.58), RED)] + wheels
    return board


def ball_pool():
    """A round pool behind a low rim: a ball pushed over the rim falls into the water and counts.
    The rim stands lower than a ball's middle (0.15 m), or a pushed ball stops against it."""
    rim = []
    for k in range(12):
        a = 2 * math.pi * k / 12
        rim.append(solid(f"rim {k + 1}", (1.5 * math.sin(a), 0.05, 1.5 * math.cos(a)), (0.82, 0.1, 0.18), "#d8d8d0",
                         rotation=(0, math.degrees(a), 0)))
    floor = solid("pool floor", (0, -0.02, 0), (3.0, 0.04, 3.0), "#2a6a9a", "Cylinder")
    water = obj("water", (0, 0.12, 0), [box_collider((2.6, 0.24, 2.6), trigger=True), {"type": "voda"}],
                children=[visual("surface", (0, 0.0, 0), (2.8, 0.02, 2.8), WATER, "Cylinder")])
    return obj("ball pool", children=[floor, water] + rim)


def hedge():
    """A clipped hedge 2 m long, 0.8 m high: lay them end to end."""
    return obj("hedge", children=[solid("leaves", (0, 0.4, 0), (2.0, 0.8, 0.5), HEDGE),
                                  visual("top", (0, 0.82, 0), (1.9, 0.06, 0.42), "#3d8436")])


def garden_path():
    """A stretch of gravel path, 2 m by 1.2 m, drawn on the lawn: lay them end to end."""
    return obj("garden path", children=[visual("gravel", (0, 0.004, 0), (1.2, 0.008, 2.0), "#d8c89a")])


def printer():
    """An office printer on its stand: its volume offers scratching; scratched, it smokes."""
    tank = obj("tank", components=[{"type": "vodaNadrz", "partikly": "@./smoke"}],
               children=[{"prefab": "flames", "name": "smoke", "active": False,
                          "transform": {"position": [0, 0.95, 0]}}])
    return obj("PREF_office_printer_02", components=[box_collider((1.0, 1.2, 1.0), trigger=True)], children=[
        solid("stand", (0, 0.25, 0), (0.6, 0.5, 0.5), "#50505a"),
        solid("body", (0, 0.7, 0), (0.6, 0.4, 0.5), "#d8d8dc"),
        visual("paper tray", (0, 0.92, 0.05), (0.45, 0.04, 0.3), "#f4f4f4"),
        visual("panel", (0.18, 0.91, -0.2), (0.18, 0.02, 0.08), "#30a040"),
        tank])


def water_cooler():
    """A water cooler: its volume offers the action; used, its tank gushes for a while."""
    tank = obj("tank", (0, 1.2, 0), [box_collider((0.3, 0.4, 0.3)), {"type": "vodaNadrz", "partikly": "@./gush"}],
               children=[visual("bottle", (0, 0, 0), (0.3, 0.2, 0.3), "#8ac8f0", "Cylinder"),
                         obj("gush", (0, -0.35, 0.25), active=False, children=[
                             visual("stream", (0, -0.2, 0.05), (0.06, 0.25, 0.06), WATER, "Cylinder"),
                             visual("puddle", (0, -0.63, 0.3), (0.6, 0.01, 0.6), WATER, "Cylinder")])])
    return obj("mesh_cooler_01", components=[box_collider((1.0, 1.0, 1.0), trigger=True)], children=[
        solid("cabinet", (0, 0.5, 0), (0.35, 1.0, 0.35), "#e8ecf0"),
        visual("tap", (0, 0.8, 0.19), (0.06, 0.06, 0.06), "#3a6ad0"),
        tank])


def office_chair():
    """A swivel chair: its volume offers scratching (its name begins "chair")."""
    return obj("chair", components=[box_collider((0.8, 1.0, 0.8), center=(0, 0.5, 0), trigger=True)], children=[
        solid("seat", (0, 0.45, 0), (0.5, 0.08, 0.5), "#303848"),
        solid("back", (0, 0.8, -0.23), (0.5, 0.6, 0.06), "#303848"),
        visual("column", (0, 0.22, 0), (0.06, 0.2, 0.06), STEEL, "Cylinder"),
        visual("foot", (0, 0.03, 0), (0.55, 0.03, 0.55), "#202020", "Cylinder")])


def storeroom_fire():
    """A stack of cartons that catches fire when the pet comes in: the fires light one by one."""
    fires = [{"prefab": "flames", "name": f"fire {k + 1}", "active": False,
              "transform": {"position": r(p)}} for k, p in enumerate([(-0.5, 1.0, 0), (0.5, 1.0, 0), (0, 1.5, 0)])]
    cartons = [solid(f"carton {k + 1}", p, (0.6, 0.5, 0.6), "#c8a060")
               for k, p in enumerate([(-0.5, 0.25, 0), (0.5, 0.25, 0), (0, 0.75, 0), (-0.5, 0.75, 0.1)])]
    return obj("storeroom", components=[box_collider((2.4, 1.2, 1.8), center=(0, 0.6, 0), trigger=True),
                                        {"type": "horeni2", "ohne": [f"@./fire {k + 1}" for k in range(3)]}],
               children=cartons + fires)


GOODS = ["#e04a3a", "#f0c040", "#3a8ad0", "#4ab050", "#f08a30", "#a050c0"]


def shelf_unit():
    """A market shelf 2.4 m long and 1.8 m high with goods on four boards, inside a volume tagged
    "regaly" that the camera's dolly keeps to. Lay them end to end into aisles."""
    parts = [solid("back", (0, 0.9, 0), (2.4, 1.8, 0.06), "#d8dce0")]
    for b, h in enumerate((0.1, 0.55, 1.0, 1.45)):
        parts.append(solid(f"board {b + 1}", (0, h, 0), (2.4, 0.04, 0.6), "#c0c4c8"))
        for k in range(5):
            c = GOODS[(b * 2 + k) % len(GOODS)]
            parts.append(visual(f"goods {b + 1} {k + 1}", (-0.96 + 0.48 * k, h + 0.14, 0.05), (0.36, 0.24, 0.44), c))
    return obj("shelf", components=[box_collider((2.6, 2.0, 1.2), center=(0, 1.0, 0), trigger=True)], tag="regaly",
               children=parts)


def till():
    """A checkout: the volume round the counter offers the action (tag "Pokladna")."""
    return obj("till", tag="Pokladna", components=[box_collider((1.2, 1.0, 1.6), center=(0, 0.5, 0), trigger=True)],
               children=[solid("counter", (0, 0.4, 0), (0.7, 0.8, 1.4), "#50505a"),
                         visual("belt", (0, 0.81, 0.2), (0.5, 0.02, 0.9), "#202020"),
                         visual("register", (0, 0.95, -0.45), (0.4, 0.28, 0.3), "#e8e8ec"),
                         visual("drawer", (0, 0.86, -0.45), (0.36, 0.06, 0.3), "#f0c830")])


def billboard():
    """A sign on a plinth that topples when pushed; the catcher round it counts it as it lands."""
    # On a plinth above the catcher's top, so that only a fallen sign enters it.
    plinth = solid("plinth", (0, 0.15, 0), (0.3, 0.3, 0.16), "#606060")
    sign = obj("sign", (0, 0.31, 0), [box_collider((0.6, 1.0, 0.08), center=(0, 0.5, 0)),
                                      {"type": "Rigidbody", "mass": 1.5, "angularDrag": 0.2}], tag="cedule",
               children=[visual("board", (0, 0.65, 0), (0.6, 0.5, 0.04), "#f04a8a"),
                         visual("stand", (0, 0.2, 0), (0.05, 0.4, 0.05), "#606060"),
                         visual("offer", (0, 0.7, 0.025), (0.4, 0.15, 0.01), "#fff070")])
    catcher = obj("sign catcher", (0, 0.1, 0), [box_collider((2.2, 0.2, 2.2), trigger=True), {"type": "padajiciCedule"}])
    return obj("billboard", children=[plinth, sign, catcher])


def pole():
    """A tall pole with a price flag, free to topple: knocking it counts (tag "tyce")."""
    return obj("pole", tag="tyce", components=[box_collider((0.12, 2.0, 0.12), center=(0, 1.0, 0)),
                                               {"type": "Rigidbody", "mass": 2.0, "angularDrag": 0.2}],
               children=[visual("shaft", (0, 1.0, 0), (0.06, 1.0, 0.06), "#e0e0e0", "Cylinder"),
                         visual("flag", (0.2, 1.8, 0), (0.36, 0.24, 0.02), "#e03a3a"),
                         visual("foot", (0, 0.02, 0), (0.4, 0.02, 0.4), "#404040", "Cylinder")])


def chicken():
    """A roast chicken hidden in the shop: the pet takes it on touch (tag "chicken")."""
    return obj("chicken", tag="chicken", components=[box_collider((0.5, 0.4, 0.5), center=(0, 0.2, 0), trigger=True)],
               children=[visual("roast", (0, 0.12, 0), (0.3, 0.2, 0.22), "#c8782a", "Sphere"),
                         visual("leg", (0.14, 0.16, 0.08), (0.14, 0.06, 0.06), "#d8904a", rotation=(0, 30, 0)),
                         visual("tray", (0, 0.01, 0), (0.4, 0.02, 0.3), "#f0f0f0")])


def coin():
    """A gold coin of the Christmas money run, spinning over the snow: the pet takes it on touch
    and it is back after a while."""
    gold = obj("gold", (0, 0.35, 0), [{"type": "Rotate"}], rotation=(90, 0, 0), children=[
        visual("face", (0, 0, 0), (0.3, 0.02, 0.3), "#f0c020", "Cylinder"),
        visual("mark", (0, 0.025, 0), (0.14, 0.01, 0.14), "#d8a010", "Cylinder")])
    return obj("coin", components=[box_collider((0.5, 0.6, 0.5), center=(0, 0.3, 0), trigger=True),
                                   {"type": "Mince", "telo": "@./gold", "respawn": 20}], children=[gold])


def christmas_tree():
    """A fir 3.4 m tall on a tub, with baubles and a star."""
    parts = [solid("tub", (0, 0.2, 0), (0.7, 0.4, 0.7), "#8a2a2a"),
             solid("trunk", (0, 0.6, 0), (0.25, 0.4, 0.25), "#6a4a30", collider=False)]
    for k, (y, w) in enumerate([(1.2, 2.2), (1.9, 1.7), (2.6, 1.1)]):
        parts.append(visual(f"boughs {k + 1}", (0, y, 0), (w, 0.8, w), "#2a6a3a", "Cone"))
    parts.append(obj("trunk collider", (0, 1.6, 0), [box_collider((0.5, 2.4, 0.5))]))
    parts.append(visual("star", (0, 3.3, 0), (0.25, 0.25, 0.06), "#f8e040", rotation=(0, 0, 45)))
    for k, (x, y, z, c) in enumerate([(0.7, 1.0, 0.3, "#e03030"), (-0.6, 1.1, 0.4, "#3060e0"), (0.2, 1.1, -0.8, "#f0c020"),
                                      (0.45, 1.8, -0.3, "#e03030"), (-0.4, 1.75, -0.35, "#f0f0f0"),
                                      (0.1, 2.4, 0.4, "#3060e0")]):
        parts.append(visual(f"bauble {k + 1}", (x, y, z), (0.14, 0.14, 0.14), c, "Sphere"))
    return obj("christmas tree", children=parts)


def snowman():
    return obj("snowman", children=[
        solid("base", (0, 0.3, 0), (0.6, 0.6, 0.6), "#f8f8ff", "Sphere"),
        solid("middle", (0, 0.75, 0), (0.45, 0.45, 0.45), "#f8f8ff", "Sphere"),
        visual("head", (0, 1.1, 0), (0.32, 0.32, 0.32), "#f8f8ff", "Sphere"),
        visual("nose", (0, 1.1, 0.2), (0.05, 0.05, 0.16), "#f08020", "Cone", rotation=(90, 0, 0)),
        visual("hat", (0, 1.32, 0), (0.24, 0.1, 0.24), "#202020", "Cylinder"),
        visual("scarf", (0, 0.93, 0), (0.36, 0.05, 0.36), "#d02020", "Cylinder")])


PREFABS = {
    "carousel": carousel,
    "slide_yellow": lambda: slide("yellow"),
    "slide_blue": lambda: slide("blue"),
    "slide_orange": lambda: slide("orange"),
    "slide_green": lambda: slide("green"),
    "trampoline": trampoline,
    "skateboard": skateboard,
    "ball_pool": ball_pool,
    "hedge": hedge,
    "garden_path": garden_path,
    "printer": printer,
    "water_cooler": water_cooler,
    "office_chair": office_chair,
    "storeroom_fire": storeroom_fire,
    "shelf_unit": shelf_unit,
    "till": till,
    "billboard": billboard,
    "pole": pole,
    "chicken": chicken,
    "coin": coin,
    "christmas_tree": christmas_tree,
    "snowman": snowman,
}


def main():
    for name, build in PREFABS.items():
        write(os.path.join(PREFABS_DIR, name + ".json"), build())


if __name__ == "__main__":
    main()
    finish("scripts/levels/ride_props.py")
