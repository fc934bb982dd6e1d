#!/usr/bin/env python3
"""Writes every level's scene from its description: data/levels/<scene>.toml becomes
data/scenes/<scene>.json and its top-down plan docs/levels/<scene>.svg. docs/levels.md describes
the format.

    scripts/levels/make_levels.py [--check] [--no-room-volumes] [SCENE...]

With no SCENE it writes every level. With --check it writes nothing and fails when a committed
file differs from what it would write. Each room is wrapped in its visibility and simulation
volumes; --no-room-volumes leaves them out (to compare a level without them). A fault in a description
stops the run with one line naming the file and the entry.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import furniture  # noqa: E402
import plan as planmod  # noqa: E402
from scenefile import DATA, ROOT, finish, instance, obj, write, write_text  # noqa: E402

LEVELS = os.path.join(DATA, "levels")
ROOM_VOLUMES = "--no-room-volumes" not in sys.argv[1:]

def main():
    names = [a for a in sys.argv[1:] if not a.startswith("--")]
    if not names:
        names = sorted(f[:-5] for f in os.listdir(LEVELS) if f.endswith(".toml"))
    every = not [a for a in sys.argv[1:] if not a.startswith("--")]
    levels = []
    try:
        for name in names:
            level = planmod.load(os.path.join(LEVELS, name + ".toml"))
            levels.append(level)
            scene = build(level)
            write(os.path.join(DATA, "scenes", name + ".json"), scene)
            write_text(os.path.join(ROOT, "docs", "levels", name + ".svg"), planmod.svg(level))
    except planmod.LevelError as e:
        print(e, file=sys.stderr)
        sys.exit(1)
    if every:
        write_table(levels)
    finish("scripts/levels/make_levels.py")


TABLE_START = "<!-- the levels' table: written by scripts/levels/make_levels.py -->"
TABLE_END = "<!-- end of the levels' table -->"


def write_table(levels):
    """The table of docs/levels.md between its markers: each level's plan, rooms, storeys and
    how many of each quest object it holds."""
    path = os.path.join(ROOT, "docs", "levels.md")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    a, b = text.find(TABLE_START), text.find(TABLE_END)
    if a < 0 or b < a:
        print(f"{os.path.relpath(path, ROOT)}: the markers of the levels' table are missing", file=sys.stderr)
        sys.exit(1)
    rows = ["| level | plan | rooms | storeys | " + " | ".join(planmod.QUESTS) + " |",
            "|---|---|---|---|" + "---|" * len(planmod.QUESTS)]
    for level in levels:
        counts = {q: 0 for q in planmod.QUESTS}
        for room in level.rooms:
            for t in room.furniture + room.props:
                if t.quest:
                    counts[t.quest] += 1
        storeys = len({r.storey for r in level.rooms})
        rows.append(f"| {level.name} | ![{level.name}](levels/{level.name}.svg) | {len(level.rooms)} | {storeys} | "
                    + " | ".join(str(counts[q]) for q in planmod.QUESTS) + " |")
    text = text[:a] + TABLE_START + "\n\n" + "\n".join(rows) + "\n\n" + text[b:]
    write_text(path, text)


def build(level):
    objects = []
    for room in level.rooms:
        objects.append(room_object(level, room))
    for k, p in enumerate(level.spawn_points, 1):
        objects.append(obj(f"SpawnPoint{k}", p))
    for k, p in enumerate(level.food_points, 1):
        objects.append(obj(f"FoodPoint{k}", p))
    objects.append(level_kit(level))
    return {"note": level.note, "objects": objects}


def room_object(level, room):
    fixed = planmod.room_shell(level, room) + [thing_object(level, room, t) for t in room.furniture]
    props = [thing_object(level, room, t) for t in room.props] + [loose_object(room, t) for t in room.loose]
    if not ROOM_VOLUMES:
        return obj(room.name, children=fixed + props)
    moving = [p for p, t in zip(props, room.props + room.loose) if t.loose]
    still = [p for p, t in zip(props, room.props + room.loose) if not t.loose]
    centre, size = planmod.room_box(level, room)
    volume = [{"type": "BoxCollider", "size": list(size), "center": [0, 0, 0], "isTrigger": True}]
    shown = dict(volume[0])
    hide = {"type": "HideShowRender", "RendererOBject": "@.",
            "neighbours": [f"@/room {n}" for n in level.neighbours[room.name]]}
    group = obj(f"room {room.name} props", components=[dict(shown), {"type": "Optimal"}],
                children=[shift(p, centre) for p in moving])
    return obj(f"room {room.name}", centre, volume + [hide],
               children=[shift(p, centre) for p in fixed + still] + [group])


def shift(o, centre):
    """`o` placed under a parent at `centre`: its position made relative."""
    t = o.get("transform", {})
    if "position" in t:
        t["position"] = [round(a - b, 4) for a, b in zip(t["position"], centre)]
    return o


def thing_object(level, room, t):
    rotation = (0, t.yaw, 0) if t.yaw else None
    if t.piece in furniture.PIECES:
        return instance(furniture.prefab_name(t.piece), t.name, t.pos, rotation,
                        overrides=furniture.colour_overrides(t.piece, level.palette) or None)
    return instance(t.piece, t.name, t.pos, rotation, tag=t.tag)


def loose_object(room, t):
    x, y, z = t.pos
    o = instance("loose_object", t.name, (x, y + t.size[1] / 2, z), overrides={"MeshRenderer.color": t.color})
    o["transform"]["scale"] = [float(v) for v in t.size]
    return o


def level_kit(level):
    """The pet on its carrier and the level's interface, with the level's gravity and camera."""
    boom = "PetCarrier/Cameras/Main:CameraBoom."
    return instance("level_kit", "LevelKit", level.spawn,
                    overrides={"PetCarrier/Pet:kockaskript.gravity": level.gravity,
                               boom + "offset": list(level.camera_offset), boom + "tilt": level.camera_tilt})


if __name__ == "__main__":
    main()
