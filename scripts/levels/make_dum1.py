#!/usr/bin/env python3
"""Writes data/scenes/dum1.json: the first house, a furnished bungalow of six rooms.

Plan (metres; x to the east, z to the north; the house spans 15 x 10):

    z=10 +-----------+-----------+-----------+
         | bedroom   | bathroom  | kids'     |
         |           |           | room      |
    z=5  +---- ------+---- ------+---- ------+
         | living    | hall      | kitchen   |
         | room         (spawn)              |
    z=0  +-----------+----[ ]----+-----------+
        x=0         x=5         x=10        x=15

Doors are 1 m wide, in the middle of each inner wall (the walls between the rooms of the north
row have none). The main paths run through the room centres and the doorways, along x = 2.5,
7.5 and 12.5 and z = 2.5; nothing solid stands within half a metre of them below 0.5 m, so the
camera behind the pet never dives into clutter.

The quests of a house need 3 carpets, 3 mice, 6 vases, 7 food and 4 armchairs; the house holds
5, 7, 9, 9 and 5, spread over the rooms. From the spawn, walking straight north crosses the hall
runner, a mouse, a squeaky toy and the bath mat, up to a mouse on the laundry basket that only a
jump reaches.

Run it again after changing it (after make_house_props.py if the props changed); the game loads
the committed file. With --check it writes nothing and fails when the committed file differs from
what it would write.
"""
import os

from leveldata import DATA, finish, instance, obj, solid, trigger, visual, write

W = 15.0          # house width (x)
D = 10.0          # house depth (z)
ROOM = 5.0
WALL = 0.15
HEIGHT = 2.6
DOOR = 1.0
DOOR_TOP = 2.1

# The pet jumps at 8 m/s from a tap and at 13.2 m/s at full charge, and falls at gravity x 1.2
# m/s^2; a launch at v reaches v^2 / (2 x 1.2 x gravity).
GRAVITY = 45.0
TAP_HEIGHT = 8.0 ** 2 / (2 * 1.2 * GRAVITY)     # 0.59 m: over a sofa seat (0.45 m)
FULL_HEIGHT = 13.2 ** 2 / (2 * 1.2 * GRAVITY)   # 1.61 m: a table (0.75 m), the top shelf (1.2 m)

FLOOR_WOOD = "#b9875a"
TILES = "#d8d0c0"
WALL_CREAM = "#efe2c6"
WOOD_DARK = "#7a4a2a"
WOOD_LIGHT = "#c89a64"
FABRIC = "#8c5a7a"
WHITE = "#f4f2ee"

SPAWN = (7.5, 0.0, 1.0)


def room_floor(name, x0, z0, color):
    cx, cz = x0 + ROOM / 2, z0 + ROOM / 2
    return [solid(f"{name} floor", (cx, -0.05, cz), (ROOM, 0.1, ROOM), color, tag="podlaha"),
            # The pet's landings: a thin volume on the floor, tagged like it.
            trigger(f"{name} floor zone", (cx, 0.05, cz), (ROOM - 0.2, 0.1, ROOM - 0.2), tag="podlaha")]


def wall(name, along_x, fixed, lo, hi, door_at=None, door_panel=False):
    """A wall from lo to hi along x (at z = fixed) or along z (at x = fixed), with an optional
    doorway centred at door_at."""
    def piece(n, a0, a1, y0, y1):
        mid, length = (a0 + a1) / 2, a1 - a0
        pos = (mid, (y0 + y1) / 2, fixed) if along_x else (fixed, (y0 + y1) / 2, mid)
        size = (length, y1 - y0, WALL) if along_x else (WALL, y1 - y0, length)
        return solid(n, pos, size, WALL_CREAM)

    if door_at is None:
        return [piece(name, lo, hi, 0, HEIGHT)]
    out = [piece(name + " left", lo, door_at - DOOR / 2, 0, HEIGHT),
           piece(name + " right", door_at + DOOR / 2, hi, 0, HEIGHT),
           piece(name + " lintel", door_at - DOOR / 2, door_at + DOOR / 2, DOOR_TOP, HEIGHT)]
    if door_panel:
        # The closed front door.
        pos = (door_at, DOOR_TOP / 2, fixed) if along_x else (fixed, DOOR_TOP / 2, door_at)
        size = (DOOR, DOOR_TOP, WALL * 0.8) if along_x else (WALL * 0.8, DOOR_TOP, DOOR)
        out.append(solid(name + " front door", pos, size, "#8a2e1e"))
    else:
        # An open door, swung back against the wall.
        if along_x:
            pos, size = (door_at - DOOR / 2 - 0.5, DOOR_TOP / 2, fixed + 0.1), (DOOR - 0.05, DOOR_TOP - 0.05, 0.04)
        else:
            pos, size = (fixed + 0.1, DOOR_TOP / 2, door_at - DOOR / 2 - 0.5), (0.04, DOOR_TOP - 0.05, DOOR - 0.05)
        out.append(solid(name + " door", pos, size, "#a8703e"))
    return out


def table(name, pos, size, color=WOOD_LIGHT):
    """A table: its top at pos.y, four legs."""
    x, top, z = pos
    w, d = size
    parts = [solid(f"{name} top", (x, top - 0.025, z), (w, 0.05, d), color)]
    for k, (dx, dz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        parts.append(solid(f"{name} leg {k + 1}", (x + dx * (w / 2 - 0.05), (top - 0.05) / 2, z + dz * (d / 2 - 0.05)),
                           (0.05, top - 0.05, 0.05), color))
    return parts


def block(name, pos, size, color, rotation=None):
    """A piece of furniture standing on the floor: pos is the centre of its footprint."""
    x, y, z = pos
    return solid(name, (x, y + size[1] / 2, z), size, color, rotation=rotation)


def shelf(name, x, z, width, depth, heights, along_x=True, color=WOOD_DARK):
    """A bookcase with boards at the given heights, against a wall."""
    size = (width, 0.03, depth) if along_x else (depth, 0.03, width)
    out = [solid(f"{name} board {k + 1}", (x, h, z), size, color) for k, h in enumerate(heights)]
    side = (0.03, heights[-1], depth) if along_x else (depth, heights[-1], 0.03)
    for s, off in (("left", -width / 2), ("right", width / 2)):
        p = (x + off, heights[-1] / 2, z) if along_x else (x, heights[-1] / 2, z + off)
        out.append(solid(f"{name} side {s}", p, side, color))
    return out


def loose(name, pos, size, color):
    """A loose object tagged "ObjectZem", resting at pos (the bottom of its box)."""
    x, y, z = pos
    o = instance("loose_object", name, (x, y + size[1] / 2, z), overrides={"MeshRenderer.color": color})
    o["transform"]["scale"] = [size[0], size[1], size[2]]
    return o


def living_room():
    x0, z0 = 0.0, 0.0
    out = room_floor("living room", x0, z0, FLOOR_WOOD)
    out += [instance("couch", "couch living room", (0.5, 0, 3.0), rotation=(0, 90, 0)),
            instance("armchair", "armchair living room", (0.6, 0, 1.0), rotation=(0, 90, 0)),
            instance("carpet", "carpet living room", (2.35, 0, 3.0), rotation=(0, 90, 0))]
    out += table("coffee table", (1.5, 0.42, 3.0), (0.55, 1.0))
    out += [instance("food_plate", "food plate living room", (1.5, 0.42, 2.75)),
            instance("vase", "vase coffee table", (1.5, 0.42, 3.3))]
    # The television on a low stand against the south wall.
    out += [block("tv stand", (1.6, 0, 0.35), (1.2, 0.5, 0.4), WOOD_DARK),
            instance("tv", "tv living room", (1.6, 0.5, 0.35))]
    out += shelf("bookcase", 4.6, 0.9, 1.2, 0.3, [0.4, 0.8, 1.2], along_x=False)
    out += [instance("vase", "vase bookcase", (4.6, 1.215, 0.7)),
            instance("vase", "vase bookcase low", (4.6, 0.815, 1.1)),
            loose("book red", (4.6, 0.415, 0.6), (0.2, 0.25, 0.04), "#c03030"),
            loose("book green", (4.6, 0.415, 0.8), (0.2, 0.22, 0.04), "#30a040"),
            loose("sofa cushion", (3.2, 0, 4.4), (0.4, 0.12, 0.4), "#f0a030"),
            instance("mouse", "GIANT mouse living room", (3.7, 0, 1.4), rotation=(0, 200, 0)),
            instance("person", "M_grandma", (3.3, 0, 0.5), rotation=(0, 315, 0)),
            block("floor lamp", (0.4, 0, 4.6), (0.25, 1.6, 0.25), "#f2d27a")]
    return obj("living room", children=out)


def hall():
    x0, z0 = 5.0, 0.0
    out = room_floor("hall", x0, z0, TILES)
    out += [instance("carpet", "carpet hall", (7.5, 0, 2.6), rotation=(0, 90, 0)),
            instance("mouse", "GIANT mouse hall", (7.5, 0, 4.2)),
            instance("food_bowl", "food bowl hall", (9.3, 0, 0.6)),
            instance("gnome", "gnome hall", (5.5, 0, 0.5)),
            block("shoe rack", (9.5, 0, 4.3), (0.8, 0.45, 0.3), WOOD_DARK, rotation=(0, 90, 0)),
            loose("boot", (9.5, 0.45, 4.1), (0.12, 0.25, 0.3), "#40302a"),
            loose("umbrella", (5.4, 0, 4.6), (0.08, 0.9, 0.08), "#2040a0")]
    out += table("side table", (5.5, 0.75, 3.9), (0.5, 0.4))
    out += [instance("vase", "vase side table", (5.5, 0.75, 3.9))]
    return obj("hall", children=out)


def kitchen():
    x0, z0 = 10.0, 0.0
    out = room_floor("kitchen", x0, z0, TILES)
    # Counters along the south wall, the fridge in the corner.
    out += [block("counter", (12.2, 0, 0.38), (3.6, 0.9, 0.6), WHITE),
            block("fridge", (14.55, 0, 0.42), (0.7, 1.9, 0.7), "#d0d8e0"),
            instance("food", "food counter", (11.0, 0.9, 0.4)),
            instance("vase", "vase counter", (13.6, 0.9, 0.4)),
            loose("pot", (12.0, 0.9, 0.4), (0.25, 0.2, 0.25), "#505860")]
    out += table("kitchen table", (13.8, 0.75, 3.9), (1.2, 0.8))
    for k, (x, z, yaw) in enumerate([(13.5, 3.25, 0), (14.1, 3.25, 0), (14.65, 3.9, 270)]):
        out.append(block(f"kitchen chair {k + 1} seat", (x, 0, z), (0.4, 0.45, 0.4), WOOD_DARK, rotation=(0, yaw, 0)))
    out += [instance("food", "food kitchen table", (13.45, 0.75, 4.0)),
            instance("food", "food kitchen table 2", (14.1, 0.75, 3.75)),
            instance("food_plate", "food plate kitchen", (13.8, 0.75, 4.1)),
            instance("food_bowl", "food bowl kitchen", (11.0, 0, 1.3)),
            # The market's trash-can quest would take over the food row: here a bin is just
            # something to knock over.
            instance("trash_can", "trash can kitchen", (10.4, 0, 4.6), tag="ObjectZem"),
            instance("mouse", "GIANT mouse kitchen", (12.0, 0, 3.6), rotation=(0, 90, 0)),
            loose("cereal box", (14.2, 0.75, 4.15), (0.2, 0.3, 0.08), "#f0c020")]
    return obj("kitchen", children=out)


def bedroom():
    x0, z0 = 0.0, 5.0
    out = room_floor("bedroom", x0, z0, FLOOR_WOOD)
    out += [block("bed frame", (1.2, 0, 8.8), (1.6, 0.35, 2.1), WOOD_DARK),
            block("mattress", (1.2, 0.35, 8.8), (1.5, 0.15, 2.0), WHITE),
            visual("blanket", (1.2, 0.52, 8.5), (1.52, 0.04, 1.4), "#4a70b0"),
            visual("pillow", (1.2, 0.54, 9.55), (0.8, 0.08, 0.35), WHITE),
            block("nightstand", (0.25, 0, 9.6), (0.4, 0.5, 0.4), WOOD_LIGHT),
            block("nightstand right", (2.3, 0, 9.6), (0.4, 0.5, 0.4), WOOD_LIGHT),
            instance("vase", "vase nightstand", (0.25, 0.5, 9.6)),
            instance("food", "food nightstand", (2.3, 0.5, 9.6)),
            block("wardrobe", (4.6, 0, 8.8), (0.6, 2.0, 1.6), WOOD_DARK),
            block("dresser", (4.65, 0, 6.4), (0.5, 0.8, 1.0), WOOD_LIGHT),
            instance("vase", "vase dresser", (4.65, 0.8, 6.2)),
            instance("armchair", "armchair bedroom", (0.6, 0, 6.2), rotation=(0, 90, 0)),
            instance("carpet", "carpet bedroom", (2.7, 0, 7.5)),
            instance("mouse", "GIANT mouse bedroom", (3.4, 0, 9.2), rotation=(0, 160, 0)),
            instance("mouse", "GIANT mouse on the bed", (1.2, 0.5, 8.0), rotation=(0, 20, 0)),
            loose("slipper", (3.0, 0, 8.6), (0.1, 0.06, 0.25), "#e07090")]
    return obj("bedroom", children=out)


def bathroom():
    x0, z0 = 5.0, 5.0
    out = room_floor("bathroom", x0, z0, TILES)
    out += [block("bathtub", (5.95, 0, 9.0), (1.6, 0.55, 1.7), WHITE),
            visual("bath water", (5.95, 0.5, 9.0), (1.4, 0.04, 1.5), "#70b8e8"),
            block("toilet", (9.55, 0, 9.5), (0.45, 0.42, 0.6), WHITE),
            block("sink cabinet", (9.65, 0, 7.2), (0.5, 0.85, 0.8), WOOD_LIGHT),
            instance("vase", "vase sink", (9.65, 0.85, 7.0)),
            instance("squeaky_toy", "Pisk1", (7.5, 0, 6.3)),
            # A mouse that the pet reaches only by jumping, at the end of the way in from the hall.
            block("laundry basket", (7.5, 0, 9.45), (0.6, 0.5, 0.5), "#d8c090"),
            instance("mouse", "GIANT mouse laundry basket", (7.5, 0.5, 9.45), rotation=(0, 180, 0)),
            instance("carpet", "carpet bathroom", (7.5, 0, 7.8), rotation=(0, 90, 0)),
            loose("shampoo", (9.65, 0.85, 7.4), (0.08, 0.2, 0.08), "#30c0a0"),
            loose("towel", (5.4, 0, 6.0), (0.4, 0.1, 0.3), "#f08080")]
    return obj("bathroom", children=out)


def kids_room():
    x0, z0 = 10.0, 5.0
    out = room_floor("kids room", x0, z0, FLOOR_WOOD)
    out += table("desk", (14.4, 0.75, 7.5), (0.7, 1.3))
    out += [instance("food", "food toy box", (14.3, 0.4, 9.65)),
            instance("armchair", "chair desk", (13.6, 0, 7.5), rotation=(0, 270, 0)),
            instance("armchair", "armchair kids room", (10.6, 0, 9.0), rotation=(0, 90, 0)),
            instance("vase", "vase desk", (14.4, 0.75, 7.9)),
            instance("carpet", "carpet kids room", (11.5, 0, 7.0), rotation=(0, 90, 0)),
            instance("squeaky_toy", "Pisk2", (11.3, 0, 6.0)),
            instance("mouse", "GIANT mouse kids room", (13.2, 0, 9.2), rotation=(0, 200, 0)),
            block("toy box", (14.3, 0, 9.65), (0.8, 0.4, 0.5), "#e05050")]
    out += shelf("kids shelf", 12.5, 9.8, 1.4, 0.3, [0.5, 1.0])
    out += [loose("toy block red", (12.2, 0.515, 9.8), (0.12, 0.12, 0.12), "#e03030"),
            loose("toy block blue", (12.5, 0.515, 9.8), (0.12, 0.12, 0.12), "#3060e0"),
            loose("toy block yellow", (12.8, 1.015, 9.8), (0.12, 0.12, 0.12), "#f0d020")]
    out.append(instance("ball", "ball kids room", (10.8, 0.15, 6.8)))
    return obj("kids room", children=out)


def shell():
    out = []
    # Outer walls: the front door in the hall.
    out += wall("south wall living room", True, 0, 0, 5)
    out += wall("south wall hall", True, 0, 5, 10, door_at=7.5, door_panel=True)
    out += wall("south wall kitchen", True, 0, 10, 15)
    out += wall("north wall", True, D, 0, W)
    out += wall("west wall", False, 0, 0, D)
    out += wall("east wall", False, W, 0, D)
    # Inner walls.
    out += wall("wall living room hall", False, 5, 0, 5, door_at=2.5)
    out += wall("wall hall kitchen", False, 10, 0, 5, door_at=2.5)
    out += wall("wall bedroom bathroom", False, 5, 5, 10)
    out += wall("wall bathroom kids room", False, 10, 5, 10)
    out += wall("wall living room bedroom", True, 5, 0, 5, door_at=2.5)
    out += wall("wall hall bathroom", True, 5, 5, 10, door_at=7.5)
    out += wall("wall kitchen kids room", True, 5, 10, 15, door_at=12.5)
    # Solid, so that the camera's casts and the views they guard see the house closed above.
    out.append(solid("ceiling", (W / 2, HEIGHT + 0.05, D / 2), (W, 0.1, D), WHITE))
    return obj("walls", children=out)


# The follow camera's rig: over and behind the pet (metres, in the pet's frame), tilted down so
# that the room ahead and the floor a jump lands on show; it pulls in where walls close round.
CAMERA_OFFSET = (0.0, 1.3, -1.85)
CAMERA_TILT = 22.0


def level_kit():
    """The pet on its carrier and the level's interface, with the house's gravity and camera."""
    boom = "PetCarrier/Cameras/Main:CameraBoom."
    return instance("level_kit", "LevelKit", SPAWN, overrides={"PetCarrier/Pet:kockaskript.gravity": GRAVITY,
                                                                boom + "offset": list(CAMERA_OFFSET),
                                                                boom + "tilt": CAMERA_TILT})


# Where pets appear and food is put in an online room: the hall, the middle of each room and the
# open floor beside the paths, clear of furniture.
SPAWN_POINTS = [(7.5, 0.0, 1.0), (2.5, 0.0, 1.8), (12.5, 0.0, 2.0), (2.7, 0.0, 7.4), (11.8, 0.0, 7.6)]
SPAWN_YAWS = [0, 90, 270, 90, 270]
FOOD_POINTS = [(3.2, 0.0, 2.0), (8.0, 0.0, 3.4), (13.0, 0.0, 2.6), (7.0, 0.0, 2.0),
               (3.0, 0.0, 7.0), (8.2, 0.0, 7.2), (12.6, 0.0, 7.0), (3.5, 0.0, 3.8)]


def online_points():
    """Named empty objects: SpawnPoint1.. for the pets of an online room, FoodPoint1.. for its food."""
    spawns = [obj(f"SpawnPoint{k + 1}", p, rotation=(0, yaw, 0)) for k, (p, yaw) in enumerate(zip(SPAWN_POINTS, SPAWN_YAWS))]
    food = [obj(f"FoodPoint{k + 1}", p) for k, p in enumerate(FOOD_POINTS)]
    return spawns + food


def room():
    """The online room manager: it spawns the pets at the spawn points and food at the food points,
    with the notice feed beside it and an overview camera for while no pet of this player exists.
    In single play the play-mode switch keeps it off, and the pet of the level kit plays instead."""
    manager = {"type": "RoomMultiplayerMenu",
               "roomCamera": "@./RoomCamera",
               "team_1": {"teamName": "TEAM A", "spawnPoints": [f"@/SpawnPoint{k + 1}" for k in range(len(SPAWN_POINTS))]},
               "team_2": {"teamName": "TEAM B", "spawnPoints": []},
               "bodyNaZradlo": [f"@/FoodPoint{k + 1}" for k in range(len(FOOD_POINTS))],
               "guiSkin": "@.:GuiSkin", "petGravity": GRAVITY}
    skin = {"type": "GuiSkin", "font": "regular"}
    camera = obj("RoomCamera", (7.5, 9.0, -4.0), [{"type": "Camera", "fieldOfView": 60, "near": 0.05}],
                 rotation=(55, 0, 0))
    return obj("Room", components=[manager, {"type": "WhoKilledWho", "guiSkin": "@.:GuiSkin"},
                                   {"type": "NetworkView", "viewId": 1}, skin], children=[camera], tag="Room")


def play_mode():
    """Single play shows the level kit's pet; an online room shows the room manager instead."""
    return obj("PlayMode", components=[{"type": "typhry", "obj": ["@/LevelKit", "@/LevelKit", "@/Room"]}])


def main():
    note = obj(f"level gravity {GRAVITY:g}: jumps of {TAP_HEIGHT:.2f} m from a tap (launch 8 m per s) "
               f"to {FULL_HEIGHT:.2f} m at full charge (13.2 m per s)")
    scene = {"objects": [play_mode(), note, shell(), living_room(), hall(), kitchen(), bedroom(), bathroom(), kids_room(), level_kit(), room()]
               + online_points()}
    write(os.path.join(DATA, "scenes", "dum1.json"), scene)


if __name__ == "__main__":
    main()
    finish("scripts/levels/make_dum1.py")
