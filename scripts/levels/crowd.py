"""The living things of a level that walk or crawl: spiders on their paths and people on the
navigation mesh, read from a description's [[spider]] and [[worker]] tables and built as
top-level groups of the scene. docs/levels.md describes the tables.

A spider crawls its path (a loop of floor points) while the pet is in its zone, shows its health
bar then, and dies after a few bites. A worker sits at a desk, stands at a post and wanders off,
or patrols a round of points; a standing or sitting worker cheers or ducks when the pet comes up,
and when a television it watches breaks.
"""
from scenefile import box_collider, obj, r, visual

SPIDERS = "spiders"
WORKERS = "office workers"
KINDS = ("sit", "post", "patrol")


def read(rd, level, t):
    """The [[spider]] and [[worker]] tables of the description `t` into `level`."""
    level.spiders, level.workers = [], []
    names = set()
    for k, s in enumerate(t.get("spider", []), 1):
        entry = f"spider {k}"
        rd.only(s, entry, {"name", "path", "zone"})
        name = rd.get(s, "name", entry, "string")
        entry = f"spider \"{name}\""
        path = [floor_point(rd, level, p, entry) for p in rd.get(s, "path", entry, "list")]
        if len(path) < 2:
            rd.fail(entry, "a path needs at least two points")
        zone = rd.get(s, "zone", entry, "list")
        if len(zone) != 4 or not zone[0] < zone[2] or not zone[1] < zone[3]:
            rd.fail(entry, f"\"zone\" must be [x0, z0, x1, z1] with x0 < x1 and z0 < z1, got {zone!r}")
        unique(rd, names, name, entry)
        level.spiders.append((name, path, [float(v) for v in zone]))
    for k, w in enumerate(t.get("worker", []), 1):
        entry = f"worker {k}"
        rd.only(w, entry, {"name", "at", "yaw", "kind", "points", "watches"})
        name = rd.get(w, "name", entry, "string")
        entry = f"worker \"{name}\""
        if not name.startswith("M_"):
            rd.fail(entry, "a person's name begins with \"M_\"")
        kind = rd.get(w, "kind", entry, "string")
        if kind not in KINDS:
            rd.fail(entry, f"kind must be one of {', '.join(KINDS)}, got \"{kind}\"")
        at = floor_point(rd, level, rd.get(w, "at", entry, "pair"), entry)
        points = [floor_point(rd, level, p, entry) for p in rd.get(w, "points", entry, "list", [], required=False)]
        if kind == "patrol" and len(points) < 2:
            rd.fail(entry, "a patrol needs at least two points")
        unique(rd, names, name, entry)
        level.workers.append({"name": name, "at": at, "yaw": float(rd.get(w, "yaw", entry, "number", 0, required=False)),
                              "kind": kind, "points": points,
                              "watches": rd.get(w, "watches", entry, "list", [], required=False), "entry": entry})


def unique(rd, names, name, entry):
    if name in names:
        rd.fail(entry, "a second spider or worker of that name")
    names.add(name)


def floor_point(rd, level, p, entry):
    if len(p) != 2 or not any(room.storey == 0 and room.contains(p[0], p[1]) for room in level.rooms):
        rd.fail(entry, f"{p!r} is not a point [x, z] in a room of the ground floor")
    return (float(p[0]), float(p[1]))


def objects(level, scene_objects):
    """The spiders' and the workers' groups; a watched television gets its reaction, so a worker
    who watches it reacts when it breaks."""
    out = []
    if level.spiders:
        out.append(obj(SPIDERS, children=[spider(*s) for s in level.spiders]))
    if level.workers:
        out.append(obj("Navigation", components=[{"type": "NavMeshSettings", "agentRadius": 0.3, "agentHeight": 1.7,
                                                  "agentClimb": 0.2}]))
        group = []
        for w in level.workers:
            group.extend(worker(w))
            for tv in w["watches"]:
                found = find(scene_objects, tv)
                if found is None:
                    level_fail(level, w["entry"], f"watches \"{tv}\", which is nothing in the level")
                found.setdefault("components", []).append({"type": "SwichStateAi", "fsm": agent_path(w)})
        out.append(obj(WORKERS, children=group))
    return out


def level_fail(level, entry, why):
    from plan import LevelError  # noqa: E402
    raise LevelError(f"{level.file}: {entry}: {why}")


def find(objects_, name):
    for o in objects_:
        if o.get("name") == name:
            return o
        hit = find(o.get("children", []), name)
        if hit is not None:
            return hit
    return None


def spider(name, path, zone):
    base = f"@/{SPIDERS}/{name}"
    loop = [(x, 0.05, z) for x, z in path]
    dots = [visual(f"dot {i}", p, (0.08, 0.01, 0.08), "#303030", "Cylinder") for i, p in enumerate(loop)]
    legs = [visual(f"leg {i}", (side * 0.13, 0.06, z), (0.2, 0.02, 0.02), "#202020", rotation=(0, side * 20, side * 25))
            for i, (side, z) in enumerate([(s, z) for s in (-1, 1) for z in (-0.06, 0, 0.06)])]
    body = obj("araneae_tenebrae", loop[0], [
        box_collider((0.4, 0.3, 0.4), trigger=True),
        {"type": "Animation", "clip": "MOVE",
         "clips": [{"name": "MOVE", "length": 1, "loop": True}, {"name": "deathNormal", "length": 1.5}]},
        {"type": "SplineFollower", "points": [r(p) for p in loop], "speed": 0.8, "loop": True, "faceForward": True,
         "path": f"{base}/spider path"},
        {"type": "PavoukLife", "trigger": f"{base}/spider zone", "slider": f"{base}/spider health/bar"},
    ], children=[visual("body", (0, 0.1, 0), (0.22, 0.14, 0.28), "#1a1a1a", "Sphere"),
                 visual("eyes", (0, 0.14, 0.13), (0.1, 0.03, 0.02), "#d02020")] + legs)
    health = obj("spider health", children=[obj("bar", components=[
        {"type": "UISlider", "rect": [-150, 20, 300, 24], "anchor": "Top", "interactable": False, "value": 1}])])
    x0, z0, x1, z1 = zone
    area = obj("spider zone", ((x0 + x1) / 2, 0.5, (z0 + z1) / 2), [
        box_collider((x1 - x0, 1, z1 - z0), trigger=True),
        {"type": "animationON_Off", "anim": f"{base}/araneae_tenebrae", "Spline": f"{base}/araneae_tenebrae",
         "HealthBar": f"{base}/spider health"}])
    return obj(name, children=[obj("spider path", children=dots), body, health, area])


def agent_path(w):
    if w["kind"] == "post":
        return f"@/{WORKERS}/{w['name']} post/{w['name']}"
    return f"@/{WORKERS}/{w['name']}"


def person(name, pos, yaw, agent, extra=()):
    comps = [{"type": "NavMeshAgent", "speed": 1.2, "stoppingDistance": 0.1},
             dict({"type": "AiAgent", "cheerPose": "Lookaround", "duckPose": "Duck"}, **agent)] + list(extra)
    o = {"prefab": "person", "name": name, "tag": "male", "components": comps}
    t = {}
    if pos is not None:
        t["position"] = r(pos)
    if yaw:
        t["rotation"] = r((0, yaw, 0))
    if t:
        o["transform"] = t
    return o


def reaction_zone(name, at, fsm):
    return obj(f"{name} reaction zone", (at[0], 0.5, at[1]), [box_collider((2.4, 1, 2.4), trigger=True),
                                                          {"type": "SwichStateAi", "fsm": fsm}])


def worker(w):
    name, (x, z), yaw = w["name"], w["at"], w["yaw"]
    if w["kind"] == "sit":
        # Works at the desk for ever; comes up to react, then sits back.
        return [person(name, (x, 0, z), yaw, {"idleSeconds": 0, "idlePose": "Work_computer"}),
                reaction_zone(name, (x, z), agent_path(w))]
    if w["kind"] == "patrol":
        points = obj(f"{name} points", (x, 0, z), children=[obj(f"p{i}", (px - x, 0, pz - z))
                                                            for i, (px, pz) in enumerate(w["points"])])
        return [points, person(name, (x, 0, z), yaw, {"idleSeconds": 2, "idlePose": "Standidle"},
                               [{"type": "SetPatrolPoints", "patrolPoints": f"@/{WORKERS}/{name} points"}])]
    # A post: the worker stands there and after a while wanders off; the post's place brings it back.
    post = obj(f"{name} post", (x, 0, z), children=[
        person(name, None, yaw, {"idleSeconds": 6, "wanders": True, "seekRadius": 4, "idlePose": "Standidle"},
               [{"type": "CurrentPosition"}])])
    home = obj(f"{name} place", (x, 0.5, z + 1.2), [box_collider((1, 1, 1), trigger=True),
                                                   {"type": "CurrentPTrigger", "Currpos": agent_path(w)}])
    return [post, reaction_zone(name, (x, z), agent_path(w)), home]
