"""A level description read and checked: the plan (storeys, rooms, doorways, windows, stairs), what
stands in each room, and the shell the plan implies (floors, ceilings, wall slabs, stairs).

Units are metres, x to the east, z to the north, y up; a storey's floor is `storey * storey
height` up. Every fault is a LevelError whose text is one line naming the file and the entry.

Walls: every room owns the inner half of each wall along its edges (a slab half the wall's
thickness), so a room drawn alone is closed whichever of its neighbours are drawn, and a doorway
cuts the slabs of both rooms it joins. Outdoor rooms (yards, porches, balconies) have no ceiling
and a low fence where they meet nothing; two outdoor rooms meet without a wall.
"""
import math
import os
import tomllib
from dataclasses import dataclass, field

import furniture
from scenefile import ROOT, obj, solid, trigger, visual

EPS = 1e-6

PROPS = {
    "vase": "vases", "food": "food", "food_plate": "food", "food_bowl": "food", "carpet": "carpets",
    "mouse": "mice", "armchair": "armchairs", "couch": "armchairs", "tv": None, "gnome": None, "ball": None,
    "squeaky_toy": None, "person": None, "trash_can": None, "balloon": None,
}
# The quests a house's board counts, by row.
QUESTS = ["carpets", "mice", "vases", "food", "armchairs"]
# Props with a rigid body: they simulate, so they belong in a room's simulation volume.
LOOSE_PROPS = {"vase", "food", "food_plate", "tv", "gnome", "ball", "trash_can"}
FENCE = 0.9
DIRECTIONS = {"north": 0, "east": 90, "south": 180, "west": 270}


class LevelError(Exception):
    pass


@dataclass
class Thing:
    kind: str          # "furniture", "prop" or "loose"
    piece: str         # furniture piece or prop prefab
    name: str
    pos: tuple
    yaw: float = 0
    tag: str = None
    size: tuple = None
    color: str = None
    quest: str = None
    loose: bool = False
    entry: str = ""


@dataclass
class Room:
    name: str
    x0: float
    z0: float
    x1: float
    z1: float
    storey: int
    floor: str
    outdoor: bool
    entry: str
    furniture: list = field(default_factory=list)
    props: list = field(default_factory=list)
    loose: list = field(default_factory=list)
    floor_holes: list = field(default_factory=list)    # (x0, z0, x1, z1) cut from the floor
    ceiling_holes: list = field(default_factory=list)
    extra: list = field(default_factory=list)           # objects the plan adds (stairs, railings)

    def contains(self, x, z, margin=0.0):
        return self.x0 + margin - EPS <= x <= self.x1 - margin + EPS and self.z0 + margin - EPS <= z <= self.z1 - margin + EPS


@dataclass
class Opening:
    """A doorway or a window: a gap of `width` centred on (x, z) in the wall line it lies on."""
    x: float
    z: float
    storey: int
    width: float
    sill: float
    top: float
    kind: str       # "open", "front", "gap" or "window"
    entry: str
    along_x: bool = True   # the wall runs along x (z is fixed)


@dataclass
class Level:
    file: str
    name: str
    note: str
    kind: str
    gravity: float
    tap: float
    full: float
    tap_clears: float     # the heights the gravity was tuned for: what a tap clears,
    full_reaches: float   # and the highest surface a full charge lands on
    palette: dict
    wall: float
    height: float
    door_top: float
    camera_offset: tuple
    camera_tilt: float
    spawn: tuple
    rooms: list
    openings: list
    stairs: list
    spawn_points: list
    food_points: list
    neighbours: dict = field(default_factory=dict)
    loop: list = field(default_factory=list)

    @property
    def storey_height(self):
        return self.height + 0.2

    def base(self, storey):
        return round(storey * self.storey_height, 4)

    def room(self, name):
        return next((r for r in self.rooms if r.name == name), None)


# ---- reading -----------------------------------------------------------------------------------


class Reader:
    def __init__(self, path):
        self.file = os.path.relpath(path, ROOT)

    def fail(self, entry, why):
        raise LevelError(f"{self.file}: {entry}: {why}" if entry else f"{self.file}: {why}")

    def get(self, table, key, entry, kind, default=None, required=True):
        if key not in table:
            if required and default is None:
                self.fail(entry, f"missing \"{key}\"")
            return default
        v = table[key]
        ok = {"number": lambda: isinstance(v, (int, float)) and not isinstance(v, bool),
              "string": lambda: isinstance(v, str),
              "bool": lambda: isinstance(v, bool),
              "pair": lambda: isinstance(v, list) and len(v) == 2 and all(isinstance(a, (int, float)) for a in v),
              "triple": lambda: isinstance(v, list) and len(v) == 3 and all(isinstance(a, (int, float)) for a in v),
              "list": lambda: isinstance(v, list)}[kind]()
        if not ok:
            self.fail(entry, f"\"{key}\" must be a {kind}, got {v!r}")
        return v

    def only(self, table, entry, keys):
        for k in table:
            if k not in keys:
                self.fail(entry, f"unknown key \"{k}\" (expected one of {', '.join(sorted(keys))})")


def load(path):
    rd = Reader(path)
    try:
        with open(path, "rb") as f:
            t = tomllib.load(f)
    except OSError as e:
        rd.fail("", f"cannot read: {e.strerror}")
    except tomllib.TOMLDecodeError as e:
        rd.fail("", f"not valid TOML: {e}")
    rd.only(t, "", {"note", "kind", "spawn", "gravity", "camera", "palette", "plan", "room", "door", "window",
                    "stairs", "spawn_points", "food_points", "bench"})
    name = os.path.splitext(os.path.basename(path))[0]
    g = t.get("gravity")
    if not isinstance(g, dict):
        rd.fail("gravity", "missing [gravity] with value, tap, full, tap_clears and full_reaches")
    rd.only(g, "gravity", {"value", "tap", "full", "tap_clears", "full_reaches"})
    cam = t.get("camera", {})
    rd.only(cam, "camera", {"offset", "tilt"})
    plan = t.get("plan", {})
    rd.only(plan, "plan", {"wall", "height", "door_top"})
    palette = t.get("palette")
    if not isinstance(palette, dict):
        rd.fail("palette", "missing [palette]")
    for key in ("wall", "ceiling", "door", "front_door"):
        rd.get(palette, key, "palette", "string")
    spawn = rd.get(t, "spawn", "", "list")
    if len(spawn) not in (2, 3):
        rd.fail("", f"\"spawn\" must be [x, z] or [x, z, storey], got {spawn!r}")
    level = Level(
        file=rd.file, name=name, note=rd.get(t, "note", "", "string"), kind=rd.get(t, "kind", "", "string"),
        gravity=float(rd.get(g, "value", "gravity", "number")), tap=float(rd.get(g, "tap", "gravity", "number")),
        full=float(rd.get(g, "full", "gravity", "number")),
        tap_clears=float(rd.get(g, "tap_clears", "gravity", "number")),
        full_reaches=float(rd.get(g, "full_reaches", "gravity", "number")),
        palette=palette, wall=float(rd.get(plan, "wall", "plan", "number", 0.15)),
        height=float(rd.get(plan, "height", "plan", "number", 2.6)),
        door_top=float(rd.get(plan, "door_top", "plan", "number", 2.1)),
        camera_offset=tuple(rd.get(cam, "offset", "camera", "triple", [0.0, 1.3, -1.85])),
        camera_tilt=float(rd.get(cam, "tilt", "camera", "number", 22.0)),
        spawn=None, rooms=[], openings=[], stairs=[], spawn_points=[], food_points=[])
    if not level.tap > level.tap_clears:
        rd.fail("gravity", f"a tap rises {level.tap:g} m, not over the {level.tap_clears:g} m it is tuned to clear")
    # The pet lands on a surface its feet clear by a good margin, a third of its height.
    if not level.full >= level.full_reaches + 0.15:
        rd.fail("gravity", f"a full charge rises {level.full:g} m, too little to land on {level.full_reaches:g} m")
    rooms(rd, level, t.get("room", []))
    openings(rd, level, t.get("door", []), "door")
    openings(rd, level, t.get("window", []), "window")
    for k, s in enumerate(t.get("stairs", []), 1):
        stairs(rd, level, s, f"stairs {k}")
    level.spawn = point(rd, level, spawn, "spawn")
    for key, out in (("spawn_points", level.spawn_points), ("food_points", level.food_points)):
        for k, p in enumerate(rd.get(t, key, "", "list", [], required=False), 1):
            out.append(point(rd, level, p, f"{key}[{k}]"))
    for r in level.rooms:
        things(rd, level, r)
    level.neighbours = neighbours(level)
    bench = t.get("bench", {})
    rd.only(bench, "bench", {"loop"})
    level.loop = bench_loop(rd, level, bench.get("loop", []))
    return level


def bench_loop(rd, level, points):
    """The benchmark's walk: ground-floor points the pet is steered to in turn, round and back to
    the first; a leg from one room into another must pass through a doorway between them."""
    loop = []
    for k, p in enumerate(points, 1):
        loop.append(point(rd, level, p, f"bench loop[{k}]"))
    for k, (a, b) in enumerate(zip(loop, loop[1:] + loop[:1]), 1):
        ra = {r.name for r in level.rooms if r.storey == 0 and r.contains(a[0], a[2])}
        rb = {r.name for r in level.rooms if r.storey == 0 and r.contains(b[0], b[2])}
        if ra & rb:
            continue
        through = False
        for o in level.openings:
            if o.storey != 0 or o.kind == "window":
                continue
            half = o.width / 2
            seg = ((o.x - half, o.z), (o.x + half, o.z)) if o.along_x else ((o.x, o.z - half), (o.x, o.z + half))
            p, q = (a[0], a[2]), (b[0], b[2])
            if _crosses(p, q, seg) and _crosses(seg[0], seg[1], (p, q)):
                through = True
        if not through:
            rd.fail(f"bench loop[{k}]", f"the leg from ({a[0]:g}, {a[2]:g}) to ({b[0]:g}, {b[2]:g}) goes through a wall")
    return loop


def point(rd, level, p, entry):
    """[x, z] or [x, z, storey]: a point on a floor, which must be inside a room."""
    if not (isinstance(p, list) and len(p) in (2, 3) and all(isinstance(a, (int, float)) for a in p)):
        rd.fail(entry, f"expected [x, z] or [x, z, storey], got {p!r}")
    storey = int(p[2]) if len(p) == 3 else 0
    if not any(r.storey == storey and r.contains(p[0], p[1]) for r in level.rooms):
        rd.fail(entry, f"({p[0]:g}, {p[1]:g}) on storey {storey} is outside every room")
    return (float(p[0]), level.base(storey), float(p[1]))


def rooms(rd, level, tables):
    for k, t in enumerate(tables, 1):
        entry = f"room {k}"
        name = rd.get(t, "name", entry, "string")
        entry = f"room \"{name}\""
        rd.only(t, entry, {"name", "at", "size", "storey", "floor", "outdoor", "furniture", "props", "loose"})
        at, size = rd.get(t, "at", entry, "pair"), rd.get(t, "size", entry, "pair")
        if size[0] <= 0 or size[1] <= 0:
            rd.fail(entry, f"size must be positive, got {size!r}")
        floor = rd.get(t, "floor", entry, "string")
        if floor not in level.palette:
            rd.fail(entry, f"floor colour \"{floor}\" is not in the palette")
        if level.room(name):
            rd.fail(entry, "a second room of this name")
        r = Room(name, float(at[0]), float(at[1]), float(at[0] + size[0]), float(at[1] + size[1]),
                 int(rd.get(t, "storey", entry, "number", 0, required=False)), level.palette[floor],
                 bool(rd.get(t, "outdoor", entry, "bool", False, required=False)), entry)
        r.table = t
        for o in level.rooms:
            if o.storey == r.storey and min(o.x1, r.x1) - max(o.x0, r.x0) > EPS and min(o.z1, r.z1) - max(o.z0, r.z0) > EPS:
                rd.fail(entry, f"overlaps room \"{o.name}\" on storey {r.storey}")
        level.rooms.append(r)


def wall_lines(level, storey):
    """Every room edge of a storey: (along_x, fixed coordinate, lo, hi, room)."""
    out = []
    for r in level.rooms:
        if r.storey != storey:
            continue
        out += [(True, r.z0, r.x0, r.x1, r), (True, r.z1, r.x0, r.x1, r),
                (False, r.x0, r.z0, r.z1, r), (False, r.x1, r.z0, r.z1, r)]
    return out


def openings(rd, level, tables, what):
    for k, t in enumerate(tables, 1):
        entry = f"{what} {k}"
        rd.only(t, entry, {"at", "storey", "width", "kind", "sill", "top"})
        at = rd.get(t, "at", entry, "pair")
        entry = f"{what} {k} at [{at[0]:g}, {at[1]:g}]"
        storey = int(rd.get(t, "storey", entry, "number", 0, required=False))
        width = float(rd.get(t, "width", entry, "number", 1.0 if what == "door" else 1.2, required=False))
        if what == "door":
            kind = rd.get(t, "kind", entry, "string", "open", required=False)
            if kind not in ("open", "front", "gap"):
                rd.fail(entry, f"kind must be open, front or gap, got \"{kind}\"")
            sill, top = 0.0, level.door_top
        else:
            kind = "window"
            sill = float(rd.get(t, "sill", entry, "number", 0.9, required=False))
            top = float(rd.get(t, "top", entry, "number", 2.0, required=False))
        on = [(ax, fixed, lo, hi) for ax, fixed, lo, hi, _ in wall_lines(level, storey)
              if abs((at[1] if ax else at[0]) - fixed) < EPS and lo - EPS <= (at[0] if ax else at[1]) <= hi + EPS]
        if not on:
            rd.fail(entry, f"in no wall of storey {storey}")
        along_x = on[0][0]
        a = at[0] if along_x else at[1]
        if not any(lo - EPS <= a - width / 2 and a + width / 2 <= hi + EPS for ax, fixed, lo, hi in on):
            rd.fail(entry, "runs past the end of its wall")
        level.openings.append(Opening(float(at[0]), float(at[1]), storey, width, sill, top, kind, entry, along_x))


def stairs(rd, level, t, entry):
    rd.only(t, entry, {"room", "at", "dir", "width", "name"})
    lower = level.room(rd.get(t, "room", entry, "string"))
    if not lower:
        rd.fail(entry, f"room \"{t['room']}\" is not a room")
    at = rd.get(t, "at", entry, "pair")
    direction = rd.get(t, "dir", entry, "string", "north", required=False)
    if direction not in DIRECTIONS:
        rd.fail(entry, f"dir must be north, east, south or west, got \"{direction}\"")
    width = float(rd.get(t, "width", entry, "number", 1.0, required=False))
    name = rd.get(t, "name", entry, "string", "stairs", required=False)
    rise = level.storey_height
    run = rise * 1.5   # 33.7 degrees: under the pet's slope limit
    yaw = DIRECTIONS[direction]
    dx, dz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    ex, ez = at[0] + dx * run, at[1] + dz * run
    sx, sz = abs(dz) * width / 2, abs(dx) * width / 2
    rect = (min(at[0], ex) - sx, min(at[1], ez) - sz, max(at[0], ex) + sx, max(at[1], ez) + sz)
    if not (lower.contains(rect[0], rect[1]) and lower.contains(rect[2], rect[3])):
        rd.fail(entry, f"the flight does not fit in room \"{lower.name}\"")
    upper = [r for r in level.rooms if r.storey == lower.storey + 1 and r.contains(rect[0], rect[1]) and r.contains(rect[2], rect[3])]
    if not upper:
        rd.fail(entry, f"its top is in no single room of storey {lower.storey + 1}")
    upper = upper[0]
    lower.ceiling_holes.append(rect)
    upper.floor_holes.append(rect)
    base = level.base(lower.storey)
    steps = round(rise / 0.2)
    angle = math.degrees(math.atan2(rise, run))
    length = math.hypot(rise, run)
    parts = [obj("ramp", (0, rise / 2 - 0.05 / math.cos(math.radians(angle)), run / 2),
                 [{"type": "BoxCollider", "size": [width, 0.1, round(length, 4)]}], rotation=(-angle, 0, 0))]
    for k in range(steps):
        top = (k + 0.5) * rise / steps
        parts.append(visual(f"step {k + 1}", (0, top / 2, (k + 0.5) * run / steps), (width, top, run / steps),
                            level.palette.get("stairs", level.palette["door"])))
    lower.extra.append(obj(name, (at[0], base, at[1]), rotation=(0, yaw, 0), children=parts))
    # Railings round the opening upstairs, except at its top end and along a wall.
    ub = level.base(upper.storey)
    rail = level.palette.get("wood_dark", level.palette["door"])
    x0, z0, x1, z1 = rect
    sides = {"north": (True, z1, x0, x1), "south": (True, z0, x0, x1), "east": (False, x1, z0, z1), "west": (False, x0, z0, z1)}
    arrive = direction
    for side, (ax, fixed, lo, hi) in sides.items():
        if side == arrive:
            continue
        edge = (upper.z0, upper.z1) if ax else (upper.x0, upper.x1)
        if min(abs(fixed - edge[0]), abs(fixed - edge[1])) < 0.2:
            continue
        mid = (lo + hi) / 2
        pos = (mid, ub + FENCE / 2, fixed) if ax else (fixed, ub + FENCE / 2, mid)
        size = (hi - lo, FENCE, 0.05) if ax else (0.05, FENCE, hi - lo)
        upper.extra.append(solid(f"{name} railing {side}", pos, size, rail))
    level.stairs.append((name, lower.name, upper.name, rect))


def things(rd, level, room):
    t = room.table
    base = level.base(room.storey)
    placed = {}
    for key, kind in (("furniture", "furniture"), ("props", "prop"), ("loose", "loose")):
        for k, e in enumerate(t.get(key, []), 1):
            entry = f"{room.entry} {key} {k}"
            name = rd.get(e, "name", entry, "string")
            entry = f"{room.entry} {key} \"{name}\""
            keys = {"name", "at", "y", "on", "board", "yaw", "tag"}
            if kind == "furniture":
                keys |= {"piece"}
            elif kind == "prop":
                keys |= {"prefab"}
            else:
                keys |= {"size", "color"}
            rd.only(e, entry, keys)
            at = rd.get(e, "at", entry, "pair")
            y = float(rd.get(e, "y", entry, "number", 0.0, required=False))
            if "on" in e:
                under = placed.get(e["on"])
                if not under:
                    rd.fail(entry, f"on \"{e['on']}\": no furniture of that name stands earlier in the room")
                surfaces = furniture.PIECES[under.piece].surfaces
                board = int(rd.get(e, "board", entry, "number", 1, required=False))
                if not 1 <= board <= len(surfaces):
                    rd.fail(entry, f"board {board}: \"{under.piece}\" has {len(surfaces)}")
                y += surfaces[board - 1]
            if kind == "furniture":
                piece = rd.get(e, "piece", entry, "string")
                if piece not in furniture.PIECES and piece not in PROPS:
                    rd.fail(entry, f"unknown furniture piece \"{piece}\"")
            elif kind == "prop":
                piece = rd.get(e, "prefab", entry, "string")
                if piece not in PROPS:
                    rd.fail(entry, f"unknown prop \"{piece}\" (expected one of {', '.join(sorted(PROPS))})")
            else:
                piece = "loose_object"
            thing = Thing(kind, piece, name, (float(at[0]), round(base + y, 4), float(at[1])),
                          float(rd.get(e, "yaw", entry, "number", 0, required=False)),
                          rd.get(e, "tag", entry, "string", None, required=False), entry=entry)
            if kind == "loose":
                thing.size = tuple(rd.get(e, "size", entry, "triple"))
                thing.color = rd.get(e, "color", entry, "string")
                thing.loose = True
            else:
                thing.quest = PROPS.get(piece)
                thing.loose = piece in LOOSE_PROPS and thing.tag != "static"
                if piece == "trash_can" and thing.tag:
                    thing.quest = None
            if thing.quest and thing.pos[1] - base > level.full_reaches + EPS:
                rd.fail(entry, f"{thing.pos[1] - base:g} m up, over the {level.full_reaches:g} m a full charge reaches")
            if not room.contains(at[0], at[1]):
                inside = [r.name for r in level.rooms if r.storey == room.storey and r.contains(at[0], at[1])]
                where = f"in room \"{inside[0]}\", not in this one" if inside else "outside every room"
                rd.fail(entry, f"({at[0]:g}, {at[1]:g}) is {where}")
            if kind == "furniture" and piece in furniture.PIECES:
                placed[name] = thing
            {"furniture": room.furniture, "prop": room.props, "loose": room.loose}[kind].append(thing)


# ---- visibility --------------------------------------------------------------------------------


def joins(level):
    """Pairs of rooms joined by a doorway, a window or stairs, with the opening's segment."""
    out = []
    for o in level.openings:
        rooms = [r for r in level.rooms if r.storey == o.storey and r.contains(o.x, o.z)]
        if len(rooms) == 2:
            half = o.width / 2
            seg = ((o.x - half, o.z), (o.x + half, o.z)) if o.along_x else ((o.x, o.z - half), (o.x, o.z + half))
            out.append((rooms[0].name, rooms[1].name, seg, o))
    return out


def _crosses(p, q, seg):
    """Whether the line through p and q passes through the segment seg (inclusive)."""
    (ax, az), (bx, bz) = seg
    dx, dz = q[0] - p[0], q[1] - p[1]
    s1 = dx * (az - p[1]) - dz * (ax - p[0])
    s2 = dx * (bz - p[1]) - dz * (bx - p[0])
    return s1 * s2 <= EPS


def _sees(seg1, seg2, seg3):
    """Whether some line through the openings seg1 and seg3 also passes through seg2."""
    for i in range(5):
        p = [seg1[0][k] + (seg1[1][k] - seg1[0][k]) * i / 4 for k in range(2)]
        for j in range(5):
            q = [seg3[0][k] + (seg3[1][k] - seg3[0][k]) * j / 4 for k in range(2)]
            if (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 > EPS and _crosses(p, q, seg2):
                return True
    return False


def neighbours(level):
    """For each room, the rooms that must be drawn while the pet is in it: those seen through its
    doorways and windows (one room beyond, and a further one where three openings line up), and
    those its stairs join."""
    out = {r.name: set() for r in level.rooms}
    links = joins(level)
    for a, b, seg, o in links:
        out[a].add(b)
        out[b].add(a)
    for a, b, seg1, o1 in links:
        for first, second in ((a, b), (b, a)):
            for c, d, seg2, o2 in links:
                if o2 is o1 or second not in (c, d):
                    continue
                third = d if c == second else c
                if third == first:
                    continue
                # Through two openings in one wall line nothing shows.
                if o1.along_x == o2.along_x and abs((o1.z - o2.z) if o1.along_x else (o1.x - o2.x)) < EPS:
                    continue
                out[first].add(third)
                for e, f, seg3, o3 in links:
                    if o3 in (o1, o2) or third not in (e, f):
                        continue
                    fourth = f if e == third else e
                    if fourth not in (first, second) and _sees(seg1, seg2, seg3):
                        out[first].add(fourth)
    for name, lower, upper, rect in level.stairs:
        out[lower].add(upper)
        out[upper].add(lower)
    order = [r.name for r in level.rooms]
    return {k: sorted(v, key=order.index) for k, v in out.items()}


# ---- the shell ---------------------------------------------------------------------------------


def minus(rect, holes):
    """`rect` (x0, z0, x1, z1) with the holes cut out, as up to four rectangles per hole."""
    parts = [rect]
    for h in holes:
        out = []
        for x0, z0, x1, z1 in parts:
            hx0, hz0, hx1, hz1 = max(h[0], x0), max(h[1], z0), min(h[2], x1), min(h[3], z1)
            if hx1 <= hx0 + EPS or hz1 <= hz0 + EPS:
                out.append((x0, z0, x1, z1))
                continue
            for r in ((x0, z0, hx0, z1), (hx1, z0, x1, z1), (hx0, z0, hx1, hz0), (hx0, hz1, hx1, z1)):
                if r[2] - r[0] > EPS and r[3] - r[1] > EPS:
                    out.append(r)
        parts = out
    return parts


def slabs(level, room):
    """The room's wall slabs, cut by its openings."""
    base = level.base(room.storey)
    half = level.wall / 2
    out = []
    edges = [("south", True, room.z0, room.x0, room.x1, 1), ("north", True, room.z1, room.x0, room.x1, -1),
             ("west", False, room.x0, room.z0, room.z1, 1), ("east", False, room.x1, room.z0, room.z1, -1)]
    for side, along_x, fixed, lo, hi, inward in edges:
        # Split the edge where the rooms beyond it change.
        cuts = {lo, hi}
        beyond = []
        for other in level.rooms:
            if other is room or other.storey != room.storey:
                continue
            o_fixed = (other.z1 if inward > 0 else other.z0) if along_x else (other.x1 if inward > 0 else other.x0)
            if abs(o_fixed - fixed) > EPS:
                continue
            o_lo, o_hi = (other.x0, other.x1) if along_x else (other.z0, other.z1)
            a, b = max(lo, o_lo), min(hi, o_hi)
            if b - a > EPS:
                cuts |= {a, b}
                beyond.append((a, b, other))
        cuts = sorted(cuts)
        spans = []
        for a, b in zip(cuts, cuts[1:]):
            other = next((o for s, e, o in beyond if s - EPS <= a and b <= e + EPS), None)
            if room.outdoor and other is None:
                height = FENCE
            elif room.outdoor and other.outdoor:
                continue
            else:
                height = level.height
            spans.append((a, b, height))
        for k, (a, b, height) in enumerate(spans, 1):
            name = f"{room.name} {side} wall" + (f" {k}" if len(spans) > 1 else "")
            gaps = sorted((o.x if along_x else o.z, o) for o in level.openings
                          if o.storey == room.storey and o.along_x == along_x
                          and abs((o.z if along_x else o.x) - fixed) < EPS and a - EPS <= (o.x if along_x else o.z) <= b + EPS)
            out += wall_pieces(level, name, along_x, fixed + inward * half / 2, half, base, a, b, height, gaps)
    return out


def wall_pieces(level, name, along_x, centre, thickness, base, a, b, height, gaps):
    colour = level.palette["wall"] if height > FENCE else level.palette.get("fence", level.palette["wall"])

    def piece(n, a0, a1, y0, y1, c=colour, solid_=True):
        mid = (a0 + a1) / 2
        pos = (mid, base + (y0 + y1) / 2, centre) if along_x else (centre, base + (y0 + y1) / 2, mid)
        size = (a1 - a0, y1 - y0, thickness) if along_x else (thickness, y1 - y0, a1 - a0)
        return solid(n, pos, size, c, collider=solid_)

    out, at, k = [], a, 0
    for g, o in gaps:
        g0, g1 = g - o.width / 2, g + o.width / 2
        if g0 < a - EPS or g1 > b + EPS:
            raise LevelError(f"{level.file}: {o.entry}: runs past the end of its wall")
        k += 1
        if g0 - at > EPS:
            out.append(piece(f"{name} {k}" if gaps else name, at, g0, 0, height))
        if o.sill > EPS and o.sill < height:
            out.append(piece(f"{name} under window {k}", g0, g1, 0, o.sill))
        if o.top < height - EPS:
            out.append(piece(f"{name} over {'window' if o.kind == 'window' else 'door'} {k}", g0, g1, o.top, height))
        if o.kind == "window":
            out.append(piece(f"{name} window {k}", g0, g1, o.sill, min(o.top, height),
                             level.palette.get("glass", "#bfe3f5")))
        at = g1
    if b - at > EPS:
        out.append(piece(f"{name} {k + 1}" if gaps else name, at, b, 0, height))
    return out


def door_panels(level, room):
    """The doors themselves: an open one swung back against the wall in the room north or east of
    it (south or west of it on an outer wall), a front door closed in its doorway."""
    out = []
    base = level.base(room.storey)
    t = level.door_top
    for o in level.openings:
        if o.storey != room.storey or o.kind not in ("open", "front"):
            continue
        inside = [r for r in level.rooms if r.storey == o.storey and r.contains(o.x, o.z)]
        if o.kind == "front":
            owner = next((r for r in inside if not r.outdoor), inside[0])
            if owner is room:
                pos = (o.x, base + t / 2, o.z)
                size = (o.width, t, level.wall * 0.8) if o.along_x else (level.wall * 0.8, t, o.width)
                out.append(solid(f"{room.name} front door", pos, size, level.palette["front_door"]))
            continue
        plus = [r for r in inside if (r.z0 if o.along_x else r.x0) >= (o.z if o.along_x else o.x) - EPS]
        owner, side = (plus[0], 1) if plus else (inside[0], -1)
        if owner is not room:
            continue
        w = o.width
        # Swung back to the west or south of the doorway, or the other way where the wall is short.
        lo = owner.x0 if o.along_x else owner.z0
        at = (o.x if o.along_x else o.z) - w / 2 - 0.5
        if at - w / 2 < lo + level.wall / 2:
            at = (o.x if o.along_x else o.z) + w / 2 + 0.5
        if o.along_x:
            pos, size = (at, base + t / 2, o.z + side * 0.1), (w - 0.05, t - 0.05, 0.04)
        else:
            pos, size = (o.x + side * 0.1, base + t / 2, at), (0.04, t - 0.05, w - 0.05)
        out.append(solid(f"{room.name} door" + (f" {len(out) + 1}" if out else ""), pos, size, level.palette["door"]))
    return out


def room_shell(level, room):
    base = level.base(room.storey)
    out = []
    floors = minus((room.x0, room.z0, room.x1, room.z1), room.floor_holes)
    for k, (x0, z0, x1, z1) in enumerate(floors):
        n = "" if len(floors) == 1 else f" {k + 1}"
        cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
        out.append(solid(f"{room.name} floor{n}", (cx, base - 0.05, cz), (w, 0.1, d), room.floor, tag="podlaha"))
        # The pet's landings: a thin volume on the floor, tagged like it.
        out.append(trigger(f"{room.name} floor zone{n}", (cx, base + 0.05, cz), (max(w - 0.2, 0.05), 0.1, max(d - 0.2, 0.05)),
                           tag="podlaha"))
    if not room.outdoor:
        # Solid, so that the camera's casts and the views they guard see the room closed above.
        ceilings = minus((room.x0, room.z0, room.x1, room.z1), room.ceiling_holes)
        for k, (x0, z0, x1, z1) in enumerate(ceilings):
            n = "" if len(ceilings) == 1 else f" {k + 1}"
            out.append(solid(f"{room.name} ceiling{n}", ((x0 + x1) / 2, base + level.height + 0.05, (z0 + z1) / 2),
                             (x1 - x0, 0.1, z1 - z0), level.palette["ceiling"]))
    out += slabs(level, room)
    out += door_panels(level, room)
    out += room.extra
    return out


def room_box(level, room):
    """The room's volume from floor to ceiling: its centre and size."""
    base = level.base(room.storey)
    h = level.height
    return ((room.x0 + room.x1) / 2, base + h / 2, (room.z0 + room.z1) / 2), (room.x1 - room.x0, h, room.z1 - room.z0)


# ---- the plan as a picture ----------------------------------------------------------------------

QUEST_COLOURS = {"carpets": "#c02a78", "mice": "#707070", "vases": "#2f6fe0", "food": "#e0452a", "armchairs": "#2e9e5b"}


def svg(level):
    """A top-down plan: each storey side by side, rooms with their names, openings, furniture
    footprints, quest objects coloured by quest, the spawn."""
    storeys = sorted({r.storey for r in level.rooms})
    x0 = min(r.x0 for r in level.rooms) - 0.5
    z0 = min(r.z0 for r in level.rooms) - 0.5
    w = max(r.x1 for r in level.rooms) + 0.5 - x0
    d = max(r.z1 for r in level.rooms) + 0.5 - z0
    s = 40  # pixels a metre
    gap = 1.0
    width = (w * len(storeys) + gap * (len(storeys) - 1)) * s
    legend_h = 28
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:.0f}" height="{d * s + legend_h + 22:.0f}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect width="100%" height="100%" fill="#ffffff"/>']

    for i, storey in enumerate(storeys):
        ox = i * (w + gap)

        def X(x):
            return (ox + x - x0) * s

        def Z(z):
            return (d - (z - z0)) * s + 18  # north up

        out.append(f'<text x="{X(x0 + 0.2):.1f}" y="13" font-weight="bold">storey {storey}</text>')
        for r in level.rooms:
            if r.storey != storey:
                continue
            dash = ' stroke-dasharray="4 3"' if r.outdoor else ""
            out.append(f'<rect x="{X(r.x0):.1f}" y="{Z(r.z1):.1f}" width="{(r.x1 - r.x0) * s:.1f}" '
                       f'height="{(r.z1 - r.z0) * s:.1f}" fill="{r.floor}" fill-opacity="0.45" stroke="#333" '
                       f'stroke-width="3"{dash}/>')
            out.append(f'<text x="{X(r.x0) + 4:.1f}" y="{Z(r.z1) + 13:.1f}" fill="#222">{r.name}</text>')
            for t in r.furniture:
                if t.piece in furniture.PIECES:
                    fw, fd = furniture.PIECES[t.piece].footprint
                    if round(t.yaw) % 180 == 90:
                        fw, fd = fd, fw
                    out.append(f'<rect x="{X(t.pos[0] - fw / 2):.1f}" y="{Z(t.pos[2] + fd / 2):.1f}" '
                               f'width="{fw * s:.1f}" height="{fd * s:.1f}" fill="#a08060" fill-opacity="0.6"/>')
            for t in r.furniture + r.props:
                if t.quest:
                    c = QUEST_COLOURS[t.quest]
                    if t.quest == "carpets":
                        cw, cd = (1.4, 2.0) if round(t.yaw) % 180 == 90 else (2.0, 1.4)
                        out.append(f'<rect x="{X(t.pos[0] - cw / 2):.1f}" y="{Z(t.pos[2] + cd / 2):.1f}" '
                                   f'width="{cw * s:.1f}" height="{cd * s:.1f}" fill="none" stroke="{c}" stroke-width="3"/>')
                    else:
                        out.append(f'<circle cx="{X(t.pos[0]):.1f}" cy="{Z(t.pos[2]):.1f}" r="5" fill="{c}" '
                                   f'stroke="#000" stroke-width="0.8"/>')
        for o in level.openings:
            if o.storey != storey:
                continue
            c = "#7fc8f0" if o.kind == "window" else "#ffffff"
            if o.along_x:
                out.append(f'<line x1="{X(o.x - o.width / 2):.1f}" y1="{Z(o.z):.1f}" x2="{X(o.x + o.width / 2):.1f}" '
                           f'y2="{Z(o.z):.1f}" stroke="{c}" stroke-width="5"/>')
            else:
                out.append(f'<line x1="{X(o.x):.1f}" y1="{Z(o.z - o.width / 2):.1f}" x2="{X(o.x):.1f}" '
                           f'y2="{Z(o.z + o.width / 2):.1f}" stroke="{c}" stroke-width="5"/>')
        for name, lower, upper, (a0, b0, a1, b1) in level.stairs:
            out.append(f'<rect x="{X(a0):.1f}" y="{Z(b1):.1f}" width="{(a1 - a0) * s:.1f}" height="{(b1 - b0) * s:.1f}" '
                       f'fill="url(#none)" stroke="#555" stroke-width="1.5" stroke-dasharray="2 2"/>')
            out.append(f'<text x="{X(a0) + 2:.1f}" y="{Z((b0 + b1) / 2):.1f}" fill="#555">stairs</text>')
        spawn_storey = round(level.spawn[1] / level.storey_height)
        if spawn_storey == storey:
            sx, sz = X(level.spawn[0]), Z(level.spawn[2])
            out.append(f'<polygon points="{sx:.1f},{sz - 8:.1f} {sx + 7:.1f},{sz + 6:.1f} {sx - 7:.1f},{sz + 6:.1f}" '
                       f'fill="#000"/>')
    y = d * s + 36
    x = 8
    for quest in QUESTS:
        out.append(f'<circle cx="{x + 5}" cy="{y - 4:.0f}" r="5" fill="{QUEST_COLOURS[quest]}"/>')
        out.append(f'<text x="{x + 14}" y="{y:.0f}">{quest}</text>')
        x += 90
    out.append(f'<polygon points="{x + 5},{y - 10:.0f} {x + 11},{y + 2:.0f} {x - 1},{y + 2:.0f}" fill="#000"/>')
    out.append(f'<text x="{x + 16}" y="{y:.0f}">spawn</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"
