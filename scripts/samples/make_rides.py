#!/usr/bin/env python3
"""Writes data/scenes/rides.json: a small playground that holds one of each ride and action of
the pet, for trying them out and for the rides scenario (tests/scenarios/rides.scn).

Plan (metres; x to the east, z to the north; the pet starts at the origin facing north):

              slide: steps up to a 1.6 m platform, the ramp runs down to the north
    z=6   carousel (west)                      slide top (x=5, z=5..6)
    z=3                  skateboard
    z=0                  pet                  carpet (east)
    z=-4  trampoline (west)     armchair     printer, till (east)
    z=-8  a patrolling walker, a walker who stands at a post and wanders off, a spider on its path

The people walk the navigation mesh baked from the playground's solid boxes. The walker at the
post cheers or ducks when the pet comes up while it stands; the spider wakes when the pet is near
and dies after a few bites.

Everything is matched by the names and tags the pet's contacts know. The level's name is none of
the special kinds, so the board is a house's and the water cooler, which only the offices offer,
is not here. With --check it writes nothing and fails when the committed file differs.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from scenefile import DATA, finish, obj, r, write  # noqa: E402

# The houses' gravity: a tap jumps 0.59 m, a full charge 1.61 m.
GRAVITY = 45.0
GRASS = "#6fa85a"
PATH = "#d8c89a"
WOOD = "#b07a48"
RED = "#d04a2a"
BLUE = "#3a6ad0"
YELLOW = "#f0c830"

# The yellow slide's ride carries the carrier 4.5 m on and 1.6 m down in 4 s; the ramp matches it.
SLIDE_X, SLIDE_TOP_Z, SLIDE_HEIGHT, SLIDE_RUN = 5.0, 6.0, 1.6, 4.5
STEP = 0.4


def mesh(color, shape="Box"):
    return {"type": "MeshRenderer", "shape": shape, "color": color}


def box(size=(1, 1, 1), trigger=False):
    c = {"type": "BoxCollider", "size": r(size)}
    if trigger:
        c["isTrigger"] = True
    return c


def solid(name, pos, size, color, shape="Box", rotation=None, tag=None):
    return obj(name, pos, [mesh(color, shape), box()], rotation=rotation, scale=size, tag=tag)


def visual(name, pos, size, color, shape="Box", rotation=None):
    return obj(name, pos, [mesh(color, shape)], rotation=rotation, scale=size)


def volume(name, pos, size, tag=None, components=None, children=None, rotation=None):
    return obj(name, pos, [box(size, trigger=True)] + (components or []), children=children, tag=tag,
               rotation=rotation)


def ground():
    return obj("ground", children=[
        solid("lawn", (0, -0.05, 1), (30, 0.1, 30), GRASS, tag="podlaha"),
        # Landings from a bounce end it: a thin volume on the lawn, tagged like it.
        volume("lawn zone", (0, 0.05, 1), (29.8, 0.1, 29.8), tag="podlaha"),
        visual("path", (0, 0.002, 1.5), (1.2, 0.004, 7), PATH),
    ])


def skateboard():
    """The free board: its volume offers the ride; it hides while the pet rides it."""
    wheels = [visual("wheel %d" % i, (x, 0.035, z), (0.07, 0.025, 0.07), "#f0f0e8", "Cylinder", (0, 0, 90))
              for i, (x, z) in enumerate([(-0.08, 0.18), (0.08, 0.18), (-0.08, -0.18), (0.08, -0.18)])]
    # Its origin on the ground: a dismount leaves it where the pet's carrier stands.
    return volume("Skateboard", (0, 0, 3), (0.8, 0.5, 0.9), tag="skate1",
                  children=[visual("deck", (0, 0.07, 0), (0.21, 0.025, 0.58), RED)] + wheels)


def carousel():
    """A turning platform with a seat: the seat's volume seats the pet, the platform's counts the
    ride and scores while the pet is on it."""
    seat = volume("seat", (0, 0.45, 1.1), (0.8, 0.6, 0.8), tag="karusel",
                  children=[visual("seat cushion", (0, -0.2, 0), (0.6, 0.08, 0.6), BLUE)])
    return obj("carousel", (-5, 0, 6), children=[
        visual("base", (0, 0.03, 0), (3.6, 0.06, 3.6), "#a0a0a8", "Cylinder"),
        obj("platform", components=[{"type": "Rotate"}], children=[
            visual("disc", (0, 0.08, 0), (3.2, 0.02, 3.2), YELLOW, "Cylinder"),
            visual("pole", (0, 1.0, 0), (0.12, 1.0, 0.12), RED, "Cylinder"),
            visual("roof", (0, 2.05, 0), (3.4, 0.6, 3.4), RED, "Cone"),
            seat,
        ]),
        volume("ride", (0, 0.5, 0), (3.2, 0.8, 3.2), tag="Kolotoc"),
        volume("kolotoc_karusol", (0, 0.5, 0), (3.4, 0.8, 3.4)),
    ])


def slide():
    """Steps from the south up to the top, where the start volume waits at the ramp's head; the
    ramp falls 1.6 m over 4.5 m to the north."""
    parts = []
    for i in range(4):
        h = STEP * (i + 1)
        parts.append(solid("step %d" % (i + 1), (SLIDE_X, h / 2, SLIDE_TOP_Z - 1.0 - 0.6 * (3 - i) - 0.3),
                           (1.0, h, 0.6), WOOD))
    parts.append(solid("top", (SLIDE_X, SLIDE_HEIGHT / 2, SLIDE_TOP_Z - 0.5), (1.0, SLIDE_HEIGHT, 1.0), WOOD))
    length = math.hypot(SLIDE_RUN, SLIDE_HEIGHT)
    tilt = math.degrees(math.atan2(SLIDE_HEIGHT, SLIDE_RUN))
    parts.append(solid("ramp", (SLIDE_X, SLIDE_HEIGHT / 2 - 0.05, SLIDE_TOP_Z + SLIDE_RUN / 2), (1.0, 0.1, length),
                       YELLOW, rotation=(tilt, 0, 0)))
    for side in (-1, 1):
        parts.append(visual("rail %d" % side, (SLIDE_X + side * 0.5, SLIDE_HEIGHT / 2 + 0.1, SLIDE_TOP_Z + SLIDE_RUN / 2),
                            (0.06, 0.2, length), RED, rotation=(tilt, 0, 0)))
    parts.append(volume("Zluta_skluzavka", (SLIDE_X, SLIDE_HEIGHT + 0.25, SLIDE_TOP_Z - 0.15), (0.9, 0.5, 0.3),
                        tag="Skluzavka"))
    return obj("slide", children=parts)


def trampoline():
    return obj("trampoline", (-5, 0, -4), children=[
        solid("frame", (0, 0.12, 0), (2.2, 0.24, 2.2), "#404048", "Cylinder"),
        visual("mat", (0, 0.25, 0), (1.9, 0.02, 1.9), BLUE, "Cylinder"),
        volume("Arch27_066_21", (0, 0.45, 0), (1.9, 0.4, 1.9), tag="Trampolina",
               components=[{"type": "AudioSource", "clip": "pet_land", "playOnAwake": False}]),
    ])


def stations():
    """The actions: a carpet and an armchair to scratch, a printer to scratch until it smokes, a
    till to raid."""
    printer_tank = obj("tank", components=[{"type": "vodaNadrz", "partikly": "@./smoke"}],
                       children=[{"prefab": "flames", "name": "smoke", "active": False,
                                  "transform": {"position": [0, 0.55, 0]}}])
    return obj("stations", children=[
        {"prefab": "carpet", "name": "carpet rug", "transform": {"position": [3, 0, 0]}},
        {"prefab": "armchair", "name": "armchair", "transform": {"position": [0, 0, -4]}},
        obj("PREF_office_printer_02", (3.5, 0, -4), [box((1.0, 1.0, 1.0), trigger=True)], children=[
            solid("body", (0, 0.25, 0), (0.6, 0.5, 0.5), "#d8d8dc"),
            visual("paper tray", (0, 0.52, 0.05), (0.45, 0.04, 0.3), "#f4f4f4"),
            printer_tank]),
        volume("till", (6, 0.4, -1.5), (1.2, 0.8, 1.2), tag="Pokladna", children=[
            solid("counter", (0, -0.05, 0), (0.7, 0.7, 0.5), "#50505a"),
            visual("drawer", (0, 0.35, 0), (0.5, 0.12, 0.35), YELLOW)]),
    ])


def navigation():
    return obj("Navigation", components=[{"type": "NavMeshSettings", "agentRadius": 0.3, "agentHeight": 1.7,
                                          "agentClimb": 0.2}])


def walker(name, pos, agent, extra=None, children=None):
    """A person of the houses (its poses on its animator) given an agent that walks it."""
    comps = [{"type": "NavMeshAgent", "speed": 1.4, "stoppingDistance": 0.1},
             dict({"type": "AiAgent", "cheerPose": "Lookaround", "idlePose": "Standidle"}, **agent)] + (extra or [])
    o = {"prefab": "person", "name": name, "tag": "male", "components": comps}
    if pos is not None:
        o["transform"] = {"position": r(pos)}
    if children:
        o["children"] = children
    return o


def people():
    points = obj("patrol points", (-3, 0, -9), children=[
        obj("p%d" % i, p) for i, p in enumerate([(0, 0, 0), (4, 0, 0), (4, 0, -3), (0, 0, -3)])])
    patroller = walker("M_patroller", (-3, 0, -9), {"idleSeconds": 2},
                       [{"type": "SetPatrolPoints", "patrolPoints": "@/people/patrol points"}])
    # Stands at its post; after a while it wanders off, and the post's keeper brings it back.
    post = obj("post", (3, 0, -8), children=[
        walker("M_seeker", None, {"idleSeconds": 6, "wanders": True, "seekRadius": 4},
               [{"type": "CurrentPosition"}])])
    react = volume("reaction zone", (3, 0.5, -8), (3, 1, 3),
                   components=[{"type": "SwichStateAi", "fsm": "@/people/post/M_seeker"}])
    home = volume("place", (3, 0.5, -6.5), (1, 1, 1),
                  components=[{"type": "CurrentPTrigger", "Currpos": "@/people/post/M_seeker"}])
    return obj("people", children=[points, patroller, post, react, home])


def spider():
    """A spider that crawls a loop while the pet is in its zone, with its health shown then."""
    loop = [(-8, 0.05, -8), (-6, 0.05, -7), (-5, 0.05, -9), (-7, 0.05, -10)]
    dots = [visual("dot %d" % i, p, (0.08, 0.01, 0.08), "#303030", "Cylinder") for i, p in enumerate(loop)]
    legs = [visual("leg %d" % i, (side * 0.13, 0.06, z), (0.2, 0.02, 0.02), "#202020", rotation=(0, side * 20, side * 25))
            for i, (side, z) in enumerate([(s, z) for s in (-1, 1) for z in (-0.06, 0, 0.06)])]
    body = obj("araneae_tenebrae", loop[0], [
        box((0.4, 0.3, 0.4), trigger=True),
        {"type": "Animation", "clip": "MOVE",
         "clips": [{"name": "MOVE", "length": 1, "loop": True}, {"name": "deathNormal", "length": 1.5}]},
        {"type": "SplineFollower", "points": [r(p) for p in loop], "speed": 0.8, "loop": True, "faceForward": True,
         "path": "@/spider/spider path"},
        {"type": "PavoukLife", "trigger": "@/spider/spider zone", "slider": "@/spider/spider health/bar"},
    ], children=[visual("body", (0, 0.1, 0), (0.22, 0.14, 0.28), "#1a1a1a", "Sphere")] + legs)
    health = obj("spider health", children=[obj("bar", components=[
        {"type": "UISlider", "rect": [-150, 20, 300, 24], "anchor": "Top", "interactable": False, "value": 1}])])
    zone = volume("spider zone", (-6.5, 0.5, -8.5), (6, 1, 5), components=[
        {"type": "animationON_Off", "anim": "@/spider/araneae_tenebrae", "Spline": "@/spider/araneae_tenebrae",
         "HealthBar": "@/spider/spider health"}])
    return obj("spider", children=[obj("spider path", children=dots), body, health, zone])


def level_kit():
    return {"prefab": "level_kit", "name": "LevelKit", "transform": {"position": [0, 0, 0]},
            "overrides": {"PetCarrier/Pet:kockaskript.gravity": GRAVITY}}


def main():
    scene = {"objects": [obj(f"level gravity {GRAVITY:g}"), ground(), skateboard(), carousel(), slide(),
                         trampoline(), stations(), navigation(), people(), spider(), level_kit()]}
    write(os.path.join(DATA, "scenes", "rides.json"), scene)


if __name__ == "__main__":
    main()
    finish("scripts/samples/make_rides.py")
