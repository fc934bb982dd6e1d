#!/usr/bin/env python3
"""Writes the pet and level-interface prefabs and the pet's coat textures.

    data/prefabs/puppy.json      the low-poly puppy alone (fur, cosmetic slots with their items),
                                 with no level logic, so the menu's stage shows the same model
    data/prefabs/pet.json        the carrier (character controller) with the pet's body, which
                                 holds the puppy as "Model", and the two cameras
    data/prefabs/level_ui.json   the level's on-screen interface
    data/prefabs/level_kit.json  both side by side: what a level instantiates
    data/textures.json           the "pet_..." entries (coats, overlays, the fur material)
    data/sounds.json             the "pet_..." clips
    data/animators/pet.json, menu_pet.json
                                 the puppy's animator graphs with the keyframes of every state

The pet's references into the interface are relative ("@../../UI Root/..."), so the pet
prefab resolves only beside the interface, as the kit holds them. Component fields are written
only when src/level registers them, so the output always loads; run it again when the pet gains
fields. A button bound to an operation the registry does not hold (data/operations.txt) stops the
run. Usage: data/tools/make_pet.py [--check] (from anywhere); with
--check it writes nothing and fails when a committed file differs from what it would write.
"""
import colorsys
import json
import math
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "data"
sys.path.insert(0, str(ROOT / "scripts" / "lib"))
from scenefile import LANGS, binding, finish, mesh, obj, write, write_text  # noqa: E402
from poses import graph, hold, ramp, state, track, wave  # noqa: E402

LEVEL_SRC = ROOT / "src" / "level"

# Catalogue sizes the shop sells (item 0 of each is "none").
CATALOGUES = [("Cepice", "Hats", 18), ("Vlajky", "Flags", 28), ("brejle", "Glasses", 34),
              ("obojky", "Collars", 26), ("privesky", "Pendants", 17)]
COATS = 9
# The clips the pet's animator plays as its states pass them.
EFFECTS = [("pet_step", 0.12), ("pet_jump", 0.35), ("pet_land", 0.25)]
# The follow camera's rest: over and behind the pet (metres, in the pet's frame) and its tilt down.
CAMERA_OFFSET = (0.0, 1.3, -1.85)
CAMERA_TILT = 22.0
# The pet's sound clips by `klipy` index, with their lengths in seconds.
# Their names pick what they sound like (src/front/ClipSynth.h): a caught mouse squeaks, the
# scratch rasps, the doubled reward and the till ring like coins, the water tap splashes.
CLIPS = [("pet_mouse_squeak", 0.3), ("pet_scratch", 0.9), ("pet_double_coin", 1.2), ("pet_water_splash", 2.5),
         ("pet_till_coin", 1.8), ("pet_secret_ding", 0.8)]

# ---- what the pet component registers --------------------------------------------------------


def registered_fields():
    fields = set()
    for f in sorted(LEVEL_SRC.glob("kockaskript*.cpp")):
        fields |= set(re.findall(r'\.field\("([^"]+)"', f.read_text()))
    return fields


FIELDS = registered_fields()


def bindings(target, *ops):
    """Button bindings to the pet's operations."""
    return [binding(target, "kockaskript", op) for op in ops]


# ---- colours ------------------------------------------------------------------------------------


def hexc(r, g, b):
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def hue(i, s=0.75, v=0.9):
    # Golden-ratio steps keep neighbouring items far apart on the colour wheel.
    return hexc(*colorsys.hsv_to_rgb((i * 0.618034) % 1.0, s, v))


# ---- object helpers -----------------------------------------------------------------------------


def prim(name, shape, pos, scale, color, rot=None, material=None):
    return obj(name, pos, [mesh(color, shape, material)], rotation=rot, scale=scale)


def fur(name, shape, pos, scale, rot=None):
    return prim(name, shape, pos, scale, None, rot, material="pet_fur")


# ---- the puppy ----------------------------------------------------------------------------------
# One unit is a metre; the puppy stands 0.45 m tall and faces +z. Primitives are unit sized
# (capsules and cylinders 2 tall along y).


def hat(i):
    c = hue(i)
    kinds = [
        lambda: [prim("Cone", "Cone", [0, 0.05, 0], [0.09, 0.1, 0.09], c)],
        lambda: [prim("Crown", "Cylinder", [0, 0.02, 0], [0.1, 0.025, 0.1], c),
                 prim("Brim", "Cylinder", [0, 0, 0], [0.16, 0.005, 0.16], hue(i + 7, 0.5, 0.6))],
        lambda: [prim("Dome", "Sphere", [0, 0.01, 0], [0.12, 0.07, 0.12], c),
                 prim("Peak", "Box", [0, 0, 0.07], [0.1, 0.008, 0.06], c)],
        lambda: [prim("Top", "Cylinder", [0, 0.06, 0], [0.08, 0.06, 0.08], c),
                 prim("Band", "Cylinder", [0, 0.02, 0], [0.085, 0.012, 0.085], hue(i + 3, 0.9, 0.4))],
        lambda: [prim("Box", "Box", [0, 0.025, 0], [0.1, 0.05, 0.1], c),
                 prim("Bobble", "Sphere", [0, 0.07, 0], [0.04, 0.04, 0.04], "#ffffff")],
        lambda: [prim("Band", "Cylinder", [0, 0, 0], [0.13, 0.01, 0.13], c),
                 prim("Point", "Cone", [-0.04, 0.03, 0], [0.03, 0.05, 0.03], c),
                 prim("Point2", "Cone", [0.04, 0.03, 0], [0.03, 0.05, 0.03], c),
                 prim("Point3", "Cone", [0, 0.035, 0.03], [0.03, 0.06, 0.03], c)],
    ]
    return kinds[(i - 1) % len(kinds)]()


def flag(i):
    c1, c2 = hue(i), hue(i + 11, 0.6, 1.0)
    stripes = (i - 1) % 3
    parts = [prim("Pole", "Cylinder", [0, 0.09, 0], [0.006, 0.09, 0.006], "#d0d0d0")]
    if stripes == 0:
        parts.append(prim("Cloth", "Box", [0, 0.15, 0.035], [0.004, 0.05, 0.07], c1))
    elif stripes == 1:
        parts.append(prim("Upper", "Box", [0, 0.165, 0.035], [0.004, 0.025, 0.07], c1))
        parts.append(prim("Lower", "Box", [0, 0.14, 0.035], [0.004, 0.025, 0.07], c2))
    else:
        parts.append(prim("Front", "Box", [0, 0.15, 0.018], [0.004, 0.05, 0.035], c1))
        parts.append(prim("Back", "Box", [0, 0.15, 0.053], [0.004, 0.05, 0.035], c2))
    return parts


def glasses(i):
    c = hue(i, 0.8, 0.7)
    lens = hue(i + 5, 0.4, 1.0)
    round_ = (i - 1) % 2 == 0
    size = 0.035 + 0.01 * ((i - 1) % 3)
    shape = "Cylinder" if round_ else "Box"
    rot = [90, 0, 0] if round_ else None
    sy = 0.004 if round_ else size
    sz = size if round_ else 0.004
    return [
        prim("Left", shape, [-0.04, 0, 0], [size, sy, sz], lens, rot),
        prim("Right", shape, [0.04, 0, 0], [size, sy, sz], lens, rot),
        prim("Bridge", "Box", [0, 0.005, 0], [0.03, 0.006, 0.006], c),
    ]


def collar(i):
    c = hue(i, 0.85, 0.8)
    parts = [prim("Band", "Cylinder", [0, 0, 0], [0.15, 0.012, 0.15], c)]
    if (i - 1) % 2:
        for k in range(4):
            a = k * math.pi / 2 + math.pi / 4
            parts.append(prim("Stud%d" % k, "Sphere", [0.075 * math.sin(a), 0, 0.075 * math.cos(a)],
                              [0.015, 0.015, 0.015], "#e8e8e8"))
    return parts


def pendant(i):
    c = hue(i, 0.6, 1.0)
    shapes = ["Sphere", "Box", "Cylinder", "Cone"]
    s = shapes[(i - 1) % 4]
    rot = [90, 0, 0] if s == "Cylinder" else None
    sc = [0.03, 0.03, 0.008] if s == "Box" else ([0.03, 0.004, 0.03] if s == "Cylinder" else [0.03, 0.03, 0.03])
    return [prim("Tag", s, [0, -0.02, 0], sc, c, rot)]


MAKERS = {"Cepice": hat, "Vlajky": flag, "brejle": glasses, "obojky": collar, "privesky": pendant}
SLOT_PLACES = {  # slot holder, position in the holder's frame
    "Cepice": ("Head", [0, 0.085, -0.01]),
    "brejle": ("Head", [0, 0.02, 0.085]),
    "Vlajky": ("Neck", [0, 0.05, -0.1]),
    "obojky": ("Neck", [0, 0, 0]),
    "privesky": ("Neck", [0, 0, 0.075]),
}


def slot(field, title, count):
    items = [obj("%s %d" % (title, 0), active=False)]  # item 0 is "none"
    items += [obj("%s %d" % (title, i), children=MAKERS[field](i), active=False) for i in range(1, count)]
    holder, pos = SLOT_PLACES[field]
    return holder, obj(title, pos, children=items)


LEGS = [("Leg FL", -0.055, 0.1), ("Leg FR", 0.055, 0.1), ("Leg BL", -0.055, -0.1), ("Leg BR", 0.055, -0.1)]
HIP = 0.14


def model():
    slots = {"Head": [], "Neck": []}
    refs = {}
    for field, title, count in CATALOGUES:
        holder, s = slot(field, title, count)
        slots[holder].append(s)
        refs[field] = ["@./Model/%s/%s/%s %d" % (holder, title, title, i) for i in range(count)]
    dark, pink = "#2a2018", "#e89aa0"
    head = obj("Head", [0, 0.33, 0.17], children=[
        fur("Skull", "Sphere", [0, 0, 0], [0.17, 0.16, 0.17]),
        fur("Muzzle", "Box", [0, -0.03, 0.09], [0.09, 0.07, 0.09]),
        prim("Nose", "Sphere", [0, -0.01, 0.14], [0.035, 0.03, 0.03], dark),
        prim("Eye L", "Sphere", [-0.045, 0.025, 0.075], [0.028, 0.028, 0.02], dark),
        prim("Eye R", "Sphere", [0.045, 0.025, 0.075], [0.028, 0.028, 0.02], dark),
        prim("Tongue", "Box", [0, -0.07, 0.12], [0.03, 0.008, 0.03], pink),
        # Floppy ears, hanging at the sides of the skull.
        fur("Ear L", "Capsule", [-0.09, -0.005, -0.01], [0.03, 0.05, 0.065], [0, 0, -18]),
        fur("Ear R", "Capsule", [0.09, -0.005, -0.01], [0.03, 0.05, 0.065], [0, 0, 18]),
    ] + slots["Head"])
    neck = obj("Neck", [0, 0.27, 0.12], children=[fur("Nape", "Cylinder", [0, 0, 0], [0.12, 0.05, 0.12])] + slots["Neck"])
    # Legs and tail hang from pivots at the hip and the tail's root, so that the clips swing them
    # from there.
    legs = []
    for name, x, z in LEGS:
        legs.append(obj(name, [x, HIP, z], children=[
            fur("Shank", "Cylinder", [0, -0.07, 0], [0.05, 0.07, 0.05]),
            fur("Paw", "Sphere", [0, -0.125, 0.01], [0.06, 0.03, 0.07])]))
    tail = obj("Tail", [0, 0.23, -0.15], children=[
        fur("Brush", "Capsule", [0, 0.046, -0.039], [0.03, 0.06, 0.03], [-40, 0, 0])])
    body = [fur("Torso", "Capsule", [0, 0.18, 0], [0.16, 0.14, 0.16], [90, 0, 0]), tail]
    return obj("Puppy", children=body + legs + [neck, head]), refs


def fur_parts(model_obj, prefix=""):
    """Paths below Model of every part that wears the coat."""
    out = []
    for c in model_obj.get("children", []):
        path = prefix + c["name"]
        if any(comp.get("material") == "pet_fur" for comp in c.get("components", [])):
            out.append(path)
        out += fur_parts(c, path + "/")
    return out


def under_board():
    """The board the pet stands on while it rides, hidden until then: a deck and four wheels."""
    wheels = [prim("Wheel %d" % i, "Cylinder", [x, -0.012, z], [0.034, 0.012, 0.034], "#f0f0e8", [0, 0, 90])
              for i, (x, z) in enumerate([(-0.075, 0.17), (0.075, 0.17), (-0.075, -0.17), (0.075, -0.17)])]
    return obj("Board", active=False, children=[prim("Deck", "Box", [0, 0.012, 0], [0.19, 0.022, 0.54], "#d04a2a")]
               + wheels)


def pet(m, cosmetic_refs):
    ui = "@../../UI Root"
    values = {
        "joystick": ui + "/Controls/Joystick",
        "skokSlider": ui + "/Controls/Jump/Jump charge",
        "kocka": "@..",  # the body the carousel carries: the carrier with the controller
        "kamery": ["@../Cameras/Main", "@../Cameras/Close-up"],
        "klipy": [name for name, _ in CLIPS],
        "controls": ui + "/Controls",
        "ovladani": [ui + "/Controls/Scratch", ui + "/Controls/Joystick", ui + "/Controls/Jump",
                     ui + "/Controls/Action"],
        "UIRoot": ui,
        "skateTlacitka": [ui + "/Controls/Mount", ui + "/Controls/Dismount"],
        # The board under the pet; the free board is the one a board's volume offers.
        "skateObjekty": ["@./Board", None],
        "scoreLabel": ui + "/Score/Value",
        "questy": [ui + "/Board/Quest %d" % i for i in range(6)],
        "questyRU": [ui + "/Board RU/Label %d" % i for i in range(len(RU_BOARD))],
        "middleGUI": [ui + "/Quest done", ui + "/Level won", ui + "/Level won/Double reward",
                      ui + "/Level won buttons"],
        "pauseObj": [ui + "/Pause menu", ui + "/Pause button"],
        "hvezdy": [ui + "/Level won/Star %d" % i for i in range(3)],
        "label": ui + "/Level won/No stars",
        "textury": ["pet_coat_%d" % i for i in range(COATS)],
        "noveTextury": ["pet_coat2_%d" % i for i in range(COATS)],
        "TexturyOblecky": ["pet_clothes_%d" % i for i in range(COATS)],
        "TexturyPonozky": ["pet_socks_%d" % i for i in range(COATS)],
        "coatRenderers": ["@./Model/" + p for p in fur_parts(m)],
    }
    for lang in LANGS:
        values["labely" + lang] = ["%s/%s/Text %s" % (ui, FIXED_PLACES[k], lang) for k in range(len(FIXED[0]))]
    values.update(cosmetic_refs)
    comp = {"type": "kockaskript"}
    comp.update({k: v for k, v in values.items() if k in FIELDS})

    cameras = obj("Cameras", children=[
        # The follow camera rides a boom over and behind the pet: high enough to show the floor
        # ahead and where a jump lands. Levels set their own rig through the boom's fields.
        obj("Main", [0, CAMERA_OFFSET[1], CAMERA_OFFSET[2]], rotation=[CAMERA_TILT, 0, 0], components=[
            {"type": "Camera", "fieldOfView": 60, "near": 0.05},
            {"type": "CameraBoom", "target": "@../..", "offset": list(CAMERA_OFFSET), "tilt": CAMERA_TILT,
             "pivotHeight": 0.35}]),
        obj("Close-up", [0.25, 0.38, 0.6], rotation=[10, 200, 0], active=False,
            components=[{"type": "Camera", "fieldOfView": 50, "near": 0.05, "depth": 1}]),
    ])
    body = obj("Pet", tag="Player", components=[
        {"type": "Animator", "graph": "pet"},
        {"type": "AudioSource", "playOnAwake": False},
        {"type": "CapsuleCollider", "center": [0, 0.22, 0.03], "radius": 0.16, "height": 0.46, "direction": "Z"},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "mass": 4},
        comp,
    ], children=[{"prefab": "puppy", "name": "Model"}, under_board()])
    return obj("PetCarrier", components=[
        {"type": "CharacterController", "center": [0, 0.23, 0], "height": 0.44, "radius": 0.14,
         "slopeLimit": 45, "stepOffset": 0.12, "skinWidth": 0.01},
        {"type": "Animator", "graph": "pet_carrier", "applyRootMotion": False},
    ], children=[body, cameras, shadow()])


def shadow():
    # A dark disc on the ground under the pet: it shows where a jump will land and how high the pet
    # is, at every quality level.
    return obj("Shadow", [0, 0.012, 0], scale=[0.22, 0.001, 0.36], components=[
        {"type": "MeshRenderer", "shape": "Cylinder", "color": "#675e55"},
        {"type": "BlobShadow", "target": "@../Pet"}])


# ---- texts --------------------------------------------------------------------------------------
# The level's fixed labels, one row per language (index order of the saved "language"); the
# same slot in every row. Slot 12 is the reward label, which the level end rewrites; 13 and 14
# are the skateboard's mount and dismount buttons.
FIXED = [
    ["PAUSED", "RESUME", "MAIN MENU", "LEVEL COMPLETE!", "NEXT LEVEL", "DOUBLE REWARD", "QUEST DONE!",
     "QUESTS", "SCORE", "JUMP", "SCRATCH", "ACTION", "REWARD: 0", "RIDE", "GET OFF"],
    ["ПАУЗА", "ПРОДОЛЖИТЬ", "ГЛАВНОЕ МЕНЮ", "УРОВЕНЬ ПРОЙДЕН!", "СЛЕДУЮЩИЙ УРОВЕНЬ", "УДВОИТЬ НАГРАДУ",
     "ЗАДАНИЕ ВЫПОЛНЕНО!", "ЗАДАНИЯ", "СЧЁТ", "ПРЫЖОК", "ЦАРАПАТЬ", "ДЕЙСТВИЕ", "награда: 0", "КАТАТЬСЯ", "СОЙТИ"],
    ["PAUSADO", "CONTINUAR", "MENU PRINCIPAL", "FASE CONCLUIDA!", "PROXIMA FASE", "DOBRAR PREMIO",
     "MISSAO CUMPRIDA!", "MISSOES", "PONTOS", "PULAR", "ARRANHAR", "ACAO", "RECOMPENSA: 0", "ANDAR", "DESCER"],
    ["PAUSA", "SEGUIR", "MENU PRINCIPAL", "NIVEL SUPERADO!", "SIGUIENTE NIVEL", "DOBLAR PREMIO",
     "MISION CUMPLIDA!", "MISIONES", "PUNTOS", "SALTAR", "ARANAR", "ACCION", "RECOMPENSA: 0", "MONTAR", "BAJAR"],
    ["DURAKLATILDI", "DEVAM", "ANA MENU", "BOLUM TAMAM!", "SONRAKI BOLUM", "ODULU IKIYE KATLA",
     "GOREV TAMAM!", "GOREVLER", "PUAN", "ZIPLA", "TIRMALA", "EYLEM", "ODUL: 0", "BIN", "IN"],
    ["PAUZA", "WZNOW", "MENU GLOWNE", "POZIOM UKONCZONY!", "NASTEPNY POZIOM", "PODWOJ NAGRODE",
     "ZADANIE WYKONANE!", "ZADANIA", "WYNIK", "SKOK", "DRAP", "AKCJA", "NAGRODA: 0", "JEDZ", "ZEJDZ"],
    ["PAUSA", "RIPRENDI", "MENU PRINCIPALE", "LIVELLO COMPLETATO!", "PROSSIMO LIVELLO", "RADDOPPIA PREMIO",
     "MISSIONE COMPIUTA!", "MISSIONI", "PUNTI", "SALTA", "GRAFFIA", "AZIONE", "RICOMPENSA: 0", "SALI", "SCENDI"],
    ["PAUSE", "WEITER", "HAUPTMENU", "LEVEL GESCHAFFT!", "NACHSTES LEVEL", "BELOHNUNG VERDOPPELN",
     "AUFGABE ERLEDIGT!", "AUFGABEN", "PUNKTE", "SPRINGEN", "KRATZEN", "AKTION", "BELOHNUNG: 0", "FAHREN", "ABSTEIGEN"],
    ["JEDA", "LANJUTKAN", "MENU UTAMA", "LEVEL SELESAI!", "LEVEL BERIKUTNYA", "GANDAKAN HADIAH",
     "MISI SELESAI!", "MISI", "SKOR", "LOMPAT", "CAKAR", "AKSI", "PENGHARGAAN: 0", "NAIK", "TURUN"],
    ["PAUSE", "REPRENDRE", "MENU PRINCIPAL", "NIVEAU TERMINE !", "NIVEAU SUIVANT", "DOUBLER LA PRIME",
     "MISSION ACCOMPLIE !", "MISSIONS", "SCORE", "SAUTER", "GRIFFER", "ACTION", "RECOMPENSE : 0", "MONTER", "DESCENDRE"],
]
# Where each slot's labels sit: the panel that shows them.
FIXED_PLACES = ["Pause menu/Title", "Pause menu/Resume", "Pause menu/Menu", "Level won/Title",
                "Level won buttons/Next level", "Level won/Double reward", "Quest done/Title",
                "Board/Title", "Score/Caption", "Controls/Jump", "Controls/Scratch", "Controls/Action",
                "Level won/Reward", "Controls/Mount", "Controls/Dismount"]

# The Russian board: labels 0..4, 16 and 22 may be count labels (the level start writes them);
# the others hold the captions. Label 22 is the market's secret-food caption and the offices'
# warehouse count.
RU_BOARD = [
    "0 / 0", "0 / 0", "0 / 0", "0 / 0", "0 / 0",
    "ПОЦАРАПАТЬ КОВРЫ:", "ПОЙМАТЬ МЫШЕЙ:", "РАЗБИТЬ ВАЗЫ:", "РАЗБРОСАТЬ ЕДУ:", "ПОЦАРАПАТЬ КРЕСЛА:",
    "СТОЛКНУТЬ МЯЧИ С ГОРОК:", "ЛОПНУТЬ ШАРИКИ:", "ПОКАТАТЬСЯ НА КАРУСЕЛИ:", "РАЗБРОСАТЬ ЕДУ:",
    "ПОПРЫГАТЬ НА БАТУТЕ:", "ЗАКАТИТЬ МЯЧИ В БАССЕЙН:", "0 / 0",
    "ДОСТАТЬ ДЕНЬГИ:", "ПОЙМАТЬ МЫШЕЙ:", "СБИТЬ ВЫВЕСКИ:", "ОПРОКИНУТЬ УРНЫ:", "СБИТЬ СТОЛБЫ:",
    "ТАЙНАЯ ЕДА:",
    "ОТКРЫТЬ ВОДУ:", "УБИТЬ ПАУКОВ:", "РАЗБИТЬ МОНИТОРЫ:", "ПОЦАРАПАТЬ КРЕСЛА:", "СЛОМАТЬ ПРИНТЕРЫ:",
    "СЖЕЧЬ СКЛАД:",
]
RU_COUNTS = {0, 1, 2, 3, 4, 16, 22}


# ---- the interface ------------------------------------------------------------------------------


def widget(kind, x, y, w, h, anchor="TopLeft", **fields):
    c = {"type": kind, "rect": [x, y, w, h], "anchor": anchor}
    c.update(fields)
    return c


def label(name, text, x, y, w=300, h=36, anchor="TopLeft", size=24, color="#ffffff", active=None):
    return obj(name, components=[widget("UILabel", x, y, w, h, anchor, text=text, fontSize=size, color=color)],
               active=active)


def texts(slot, x, y, w, h, anchor, size):
    # One label per language, all hidden: the level start shows the player's language.
    return [label("Text " + lang, FIXED[i][slot], x, y, w, h, anchor, size, active=False)
            for i, lang in enumerate(LANGS)]


def texts_at(name, slot, x, y, w, h, anchor, size):
    return obj(name, children=texts(slot, x, y, w, h, anchor, size))


# The pet seen from a widget two or three levels below the kit (UI Root/[panel/]widget).
PET2, PET3 = "@../../PetCarrier/Pet", "@../../../PetCarrier/Pet"


def button(name, x, y, w, h, anchor, pet, ops, slot=None, size=24, active=None, extra=None, hotkey=None):
    kids = texts(slot, x, y, w, h, anchor, size) if slot is not None else []
    keys = {"hotkey": hotkey} if hotkey else {}
    comps = [widget("UIButton", x, y, w, h, anchor, onClick=bindings(pet, *ops), clickSound="click", **keys)]
    return obj(name, components=comps, children=kids + (extra or []), active=active)


def interface():
    # The jump button holds and releases through its own bindings; Space is the pet's own key. Its
    # caption sits under it, clear of its arrow; the charge shows as a ring round it.
    jump = obj("Jump", components=[widget("JumpButton", -220, -240, 180, 180, "BottomRight", useKeys=False,
                                          onHold=bindings(PET3, "zacatekSkok"), onRelease=bindings(PET3, "skok"))],
               children=texts(9, -220, -54, 180, 34, "BottomRight", 24) + [
                   # The ring hides with the button, so an action's close-up shows neither.
                   obj("Jump charge", components=[widget("UISlider", -236, -256, 212, 212, "BottomRight",
                                                         interactable=False, ring=True)])])
    controls = obj("Controls", children=[
        obj("Joystick", components=[widget(
            "Joystick", 40, -280, 240, 240, "BottomLeft", turnTarget="@../../../PetCarrier", turnRate=110,
            onDragStart=bindings(PET3, "pohyb"), onDragEnd=bindings(PET3, "pohyb2"))]),
        jump,
        button("Scratch", -420, -200, 170, 120, "BottomRight", PET3, ["skrabani"], slot=10, active=False),
        button("Action", -420, -200, 170, 120, "BottomRight", PET3, ["otevreniVody", "otevreniPokladny"], slot=11,
               active=False),
        # A board's volume offers the mount button; riding shows the dismount button instead.
        button("Mount", -420, -340, 170, 120, "BottomRight", PET3, ["nasednoutNaSkate"], slot=13, active=False),
        button("Dismount", -420, -340, 170, 120, "BottomRight", PET3, ["sesednoutZeSkate"], slot=14,
               active=False),
    ])

    # A dark backing under the rows keeps them readable over any wall; it ends below the last row
    # shown, in either board.
    backing = obj("Backing", components=[widget("UISprite", 10, 8, 440, 300, "TopLeft", sprite="panel",
                                                color="#141c30b4"),
                                         {"type": "UIBacking", "covers": ["@..", "@../../Board RU"]}])
    board = obj("Board", children=[backing] + [label("Quest %d" % i, "", 20, 60 + 40 * i, 400, 36, size=24,
                                                     active=False) for i in range(6)] +
                [texts_at("Title", 7, 20, 16, 300, 36, "TopLeft", 28)])
    # Russian rows: counts at the right of their captions, one row per quest position.
    count_row = {0: 0, 1: 1, 2: 2, 3: 3, 4: 4, 16: 5, 22: 5}
    ru = []
    for i, text in enumerate(RU_BOARD):
        if i in RU_COUNTS:
            ru.append(label("Label %d" % i, text, 350, 60 + 40 * count_row[i], 90, 36, size=24, active=False))
        else:
            row = i - 5 if i < 10 else (i - 10 if i < 16 else (i - 17 if i < 23 else i - 23))
            ru.append(label("Label %d" % i, text, 20, 60 + 40 * row, 330, 36, size=22, active=False))
    board_ru = obj("Board RU", children=ru)

    score = obj("Score", children=[label("Value", "0", -200, 16, 180, 48, "TopRight", 36, "#ffd040"),
                                   texts_at("Caption", 8, -380, 22, 170, 36, "TopRight", 24)])
    # A tap on the quest-done popup puts it away.
    popup_back = obj("Backdrop", components=[widget("UISprite", -230, -160, 460, 100, "Center", sprite="panel",
                                                    color="#1e6b3ae6")])
    quest_done = obj("Quest done", active=False,
                     children=[popup_back, texts_at("Title", 6, -200, -140, 400, 60, "Center", 36)],
                     components=[widget("UIButton", -200, -150, 400, 80, "Center", clickSound="click",
                                        onClick=bindings(PET2, "vypniMiddleTest"))])
    stars = [obj("Star %d" % i, components=[widget("UISprite", -170 + 120 * i, 10, 100, 100, "Center",
                                                   sprite="Star Empty")]) for i in range(3)]
    # The backdrop holds the whole result, the buttons below it included.
    won_back = obj("Backdrop", components=[widget("UISprite", -330, -90, 660, 430, "Center", sprite="panel",
                                                  color="#1b2440eb")])
    won = obj("Level won", active=False, children=[won_back, texts_at("Title", 3, -200, -60, 400, 60, "Center",
                                                                      40)] + stars + [
        label("No stars", "\u2606 \u2606 \u2606", -150, 35, 300, 50, "Center", 40, "#c0c0c0", active=False),
        texts_at("Reward", 12, -200, 120, 400, 44, "Center", 32),
        button("Double reward", -170, 180, 340, 60, "Center", PET3, ["doubleSkore", "showAdReward"], slot=5, size=28),
    ])
    won_buttons = obj("Level won buttons", active=False, children=[
        button("Next level", 20, 260, 280, 60, "Center", PET3, ["NextLevel"], slot=4, size=28),
        button("Menu", -300, 260, 280, 60, "Center", PET3, ["tomenu"], size=28,
               extra=[label("Icon", "\u2302", -300, 260, 280, 60, "Center", 36)]),
    ])
    # The paused game dims behind a backdrop that holds the title and the buttons.
    pause_dim = obj("Dim", components=[widget("UISprite", 0, 0, 1280, 720, "TopLeft", sprite="panel",
                                              color="#0a0e18a0")])
    pause_back = obj("Backdrop", components=[widget("UISprite", -200, -185, 400, 400, "Center", sprite="panel",
                                                    color="#1b2440eb")])
    pause_menu = obj("Pause menu", active=False, children=[
        pause_dim, pause_back,
        texts_at("Title", 0, -200, -160, 400, 60, "Center", 44),
        # Escape (and a gamepad's Start) pauses and resumes.
        button("Resume", -150, -60, 300, 70, "Center", PET3, ["pauza"], slot=1, size=28, hotkey="Escape"),
        button("Menu", -150, 30, 300, 70, "Center", PET3, ["tomenu"], slot=2, size=28),
        # Plays the level again from its start; the sign reads the same in every language.
        obj("Restart", components=[widget("UIButton", -150, 120, 300, 70, "Center", clickSound="click",
                                          onClick=[{"target": "@..", "component": "Custom", "operation": "Reload"}])],
            children=[label("Icon", "\u21bb", -150, 120, 300, 70, "Center", 40)]),
    ], components=[{"type": "Custom", "pause": "@.", "gameplayBTn": "@../Controls"}])
    pause_button = button("Pause button", -90, 80, 70, 70, "TopRight", PET2, ["pauza"], hotkey="Escape",
                          extra=[label("Icon", "II", -90, 80, 70, 70, "TopRight", 36)])
    return obj("UI Root", children=[controls, board, board_ru, score, quest_done, won, won_buttons,
                                    pause_menu, pause_button])


# ---- textures -----------------------------------------------------------------------------------


def textures():
    t = {}
    base = ["#d9a441", "#8b5a2b", "#f2efe8", "#3a3a3a", "#c8b89a", "#a0a0a8", "#6b3e26", "#e8d2a6", "#f0c8a0"]
    spots = ["#7a4a1a", "#f0e0c0", "#202020", "#d0d0d0", "#8a6a40", "#50505a", "#e0c090", "#a07040", "#b06a40"]
    patterns = ["solid", "checker", "stripes"]
    for i in range(COATS):
        p = patterns[i % 3]
        t["pet_coat_%d" % i] = {"color": base[i]} if p == "solid" else \
            {"pattern": p, "colors": [base[i], spots[i]], "cell": 6 + 2 * (i % 3), "size": [64, 64]}
        p2 = patterns[(i + 1) % 3]
        c1, c2 = hue(i + 20, 0.35, 0.95), hue(i + 24, 0.55, 0.55)
        t["pet_coat2_%d" % i] = {"color": c1} if p2 == "solid" else \
            {"pattern": p2, "colors": [c1, c2], "cell": 4 + 2 * (i % 4), "size": [64, 64]}
        t["pet_clothes_%d" % i] = {"pattern": "stripes", "colors": [hue(i + 40), "#ffffff"], "cell": 4 + i,
                                   "size": [64, 64]}
        t["pet_socks_%d" % i] = {"pattern": "checker", "colors": [hue(i + 60, 0.8, 0.7), "#202020"], "cell": 3 + i,
                                 "size": [32, 32]}
    return t


def write_textures():
    """Replaces the "pet_..." lines of data/textures.json, one entry a line, leaving the rest."""
    path = DATA / "textures.json"
    lines = [l for l in path.read_text().splitlines() if '"pet_' not in l]
    at_tex = next(i for i, l in enumerate(lines) if l.strip().startswith('"textures"'))
    tex = ['    "%s": %s,' % (k, json.dumps(v)) for k, v in textures().items()]
    lines[at_tex + 1:at_tex + 1] = tex
    at_mat = next(i for i, l in enumerate(lines) if l.strip().startswith('"materials"'))
    lines[at_mat + 1:at_mat + 1] = ['    "pet_fur": {"color": "#ffffff", "mainTexture": "pet_coat_0"},']
    text = "\n".join(lines) + "\n"
    json.loads(text)  # still one valid document
    write_text(path, text)


def write_sounds():
    """Replaces the "pet_..." lines of data/sounds.json, one clip a line."""
    path = DATA / "sounds.json"
    lines = [l for l in path.read_text().splitlines() if '"pet_' not in l]
    at = next(i for i, l in enumerate(lines) if l.strip().startswith('"clips"'))
    lines[at + 1:at + 1] = ['    "%s": %s,' % (k, v) for k, v in CLIPS + EFFECTS]
    text = "\n".join(lines) + "\n"
    json.loads(text)
    write_text(path, text)


def dump(name, o):
    write(DATA / "prefabs" / (name + ".json"), o)



# ---- the puppy's clips -----------------------------------------------------------------------
# Every state the pet's and the menu's animator graphs play poses the model's parts (paths from
# the animator's object, which holds the puppy as "Model"). Rotations are degrees after the rest
# pose: +x tips a part's front down (a leg's paw backwards), +y turns it left, +z rolls it.

M = "Model/"
FRONT, BACK = ["Leg FL", "Leg FR"], ["Leg BL", "Leg BR"]


def legs(front, back):
    """The same rotation keys for both front legs and for both back legs."""
    out = {M + n: track(rotation=front) for n in FRONT if front}
    out.update({M + n: track(rotation=back) for n in BACK if back})
    return out


def ears(keys_l, keys_r):
    return {M + "Head/Ear L": track(rotation=keys_l), M + "Head/Ear R": track(rotation=keys_r)}


def breathing(length, depth=1.0, cycles=1):
    return {M + "Torso": track(scale=wave(length, [0.03 * depth, 0, 0.045 * depth], cycles, base=[1, 1, 1]))}


def wag(length, cycles, amp=30, lift=10):
    return {M + "Tail": track(rotation=wave(length, [0, amp, amp * 0.3], cycles, base=[lift, 0, 0]))}


def idle_tracks(length=2.0):
    t = breathing(length)
    t.update(wag(length, 4))
    t[M + "Head"] = track(rotation=wave(length, [3, 4, 0], 1, 0.25))
    t.update(ears(wave(length, [0, 0, 5], 1), wave(length, [0, 0, -5], 1)))
    return t


def run_tracks(length):
    # A trot: the diagonal pairs swing together; the body bobs twice a stride.
    t = {M + n: track(rotation=wave(length, [34, 0, 0], 1, ph)) for n, ph in
         [("Leg FL", 0), ("Leg BR", 0), ("Leg FR", 0.5), ("Leg BL", 0.5)]}
    t[M[:-1]] = track(position=wave(length, [0, 0.012, 0], 2, 0.25, base=[0, 0.008, 0]),
                      rotation=wave(length, [3, 0, 0], 2))
    t[M + "Head"] = track(rotation=wave(length, [5, 0, 0], 2, 0.25))
    t.update(wag(length, 2, 22, 25))
    t.update(ears(wave(length, [0, 0, 16], 2), wave(length, [0, 0, -16], 2)))
    return t


# The jump squashes and stretches the whole pet, which reads from behind and above as well as from
# the side: down and wide to spring, long and thin going up, squashed again on the landing.
def jump_start_tracks(length):
    t = {M[:-1]: track(position=ramp((0, [0, 0, 0]), (length, [0, -0.03, 0])),
                       rotation=ramp((0, [0, 0, 0]), (length, [-8, 0, 0])),
                       scale=ramp((0, [1, 1, 1]), (length, [1.12, 0.8, 1.05])))}
    t.update(legs(ramp((0, [0, 0, 0]), (length, [-15, 0, 0])), ramp((0, [0, 0, 0]), (length, [30, 0, 0]))))
    return t


def jump_up_tracks(length):
    # Stretched out, rising: front paws reach forward, back legs push out behind.
    t = {M[:-1]: track(rotation=wave(length, [2, 0, 0], 1, base=[-14, 0, 0]),
                       scale=ramp((0, [0.86, 1.22, 1.12]), (length * 0.5, [0.93, 1.1, 1.06]),
                                  (length, [0.96, 1.05, 1.03])))}
    t.update(legs(hold([-55, 0, 0]), hold([45, 0, 0])))
    t[M + "Tail"] = track(rotation=hold([-20, 0, 0]))
    t.update(ears(wave(length, [0, 0, 12], 2, base=[0, 0, -25]), wave(length, [0, 0, -12], 2, base=[0, 0, 25])))
    return t


def jump_down_tracks(length):
    # Falling: nose down, front paws ready for the floor, ears blown up.
    t = {M[:-1]: track(rotation=hold([12, 0, 0]), scale=hold([0.94, 1.08, 1.04]))}
    t.update(legs(hold([-30, 0, 0]), hold([15, 0, 0])))
    t[M + "Tail"] = track(rotation=hold([30, 0, 0]))
    t.update(ears(wave(length, [0, 0, 8], 2, base=[0, 0, -55]), wave(length, [0, 0, -8], 2, base=[0, 0, 55])))
    return t


def land_tracks(length):
    # The paws take the weight: a squash that springs back.
    t = {M[:-1]: track(position=ramp((0, [0, -0.035, 0]), (length, [0, 0, 0])),
                       rotation=ramp((0, [6, 0, 0]), (length, [0, 0, 0])),
                       scale=ramp((0, [1.16, 0.76, 1.06]), (length * 0.6, [0.97, 1.04, 1]), (length, [1, 1, 1]))),
         M + "Torso": track(scale=ramp((0, [1.1, 1, 0.88]), (length, [1, 1, 1])))}
    t.update(legs(ramp((0, [-12, 0, 0]), (length, [0, 0, 0])), ramp((0, [12, 0, 0]), (length, [0, 0, 0]))))
    return t


def eat_tracks(length):
    # Nose down at the carpet or the bowl, front paws scratching in turn, tail going.
    t = {M[:-1]: track(position=hold([0, -0.015, 0]), rotation=hold([10, 0, 0])),
         M + "Neck": track(rotation=hold([15, 0, 0])),
         M + "Head": track(rotation=wave(length, [6, 0, 0], 4, base=[28, 0, 0])),
         M + "Leg FL": track(rotation=wave(length, [28, 0, 0], 4, base=[-22, 0, 0])),
         M + "Leg FR": track(rotation=wave(length, [28, 0, 0], 4, 0.5, base=[-22, 0, 0]))}
    t.update(wag(length, 6, 32, 20))
    return t


def cry_tracks(length, sit):
    # Head hung and shaking, ears and tail down; B sits back on its haunches.
    shake = [(0, [0, 0, 0]), (0.2, [25, 0, 0])]
    k = 0
    t = 0.3
    while t < length - 0.25:
        shake.append((t, [25, 14 if k % 2 == 0 else -14, 0]))
        k += 1
        t += 0.18
    shake.append((length, [0, 0, 0]))
    tr = {M + "Head": track(rotation=ramp(*shake)),
          M + "Tail": track(rotation=ramp((0, [0, 0, 0]), (0.25, [-60, 0, 0]), (length - 0.2, [-60, 0, 0]),
                                          (length, [0, 0, 0])))}
    tr.update(ears(ramp((0, [0, 0, 0]), (0.25, [0, 0, 16]), (length, [0, 0, 0])),
                   ramp((0, [0, 0, 0]), (0.25, [0, 0, -16]), (length, [0, 0, 0]))))
    if sit:
        tr[M[:-1]] = track(rotation=ramp((0, [0, 0, 0]), (0.3, [-18, 0, 0]), (length - 0.2, [-18, 0, 0]),
                                         (length, [0, 0, 0])))
        tr.update(legs(ramp((0, [0, 0, 0]), (0.3, [18, 0, 0]), (length - 0.2, [18, 0, 0]), (length, [0, 0, 0])),
                       ramp((0, [0, 0, 0]), (0.3, [-70, 0, 0]), (length - 0.2, [-70, 0, 0]),
                            (length, [0, 0, 0]))))
    else:
        tr[M[:-1]] = track(position=ramp((0, [0, 0, 0]), (0.3, [0, -0.02, 0]), (length, [0, 0, 0])))
    return tr


def beg_tracks(length):
    # Up on the hind legs, front paws paddling: the action pose at the tap and the till.
    t = {M[:-1]: track(position=hold([0, 0.06, 0]), rotation=wave(length, [3, 0, 0], 2, base=[-40, 0, 0])),
         M + "Leg FL": track(rotation=wave(length, [30, 0, 0], 3, base=[-20, 0, 0])),
         M + "Leg FR": track(rotation=wave(length, [30, 0, 0], 3, 0.5, base=[-20, 0, 0])),
         M + "Head": track(rotation=hold([25, 0, 0]))}
    t.update(legs(None, hold([38, 0, 0])))
    t.update(wag(length, 4, 30, 15))
    return t


def menu_tracks(kind, length):
    if kind == "wriggle":
        t = {M[:-1]: track(rotation=wave(length, [0, 6, 9], 3))}
        t[M + "Head"] = track(rotation=wave(length, [0, 0, -10], 3))
        t.update(wag(length, 6, 35))
        return t
    if kind == "idle1":  # looks around
        t = breathing(length)
        t[M + "Head"] = track(rotation=ramp((0, [0, 0, 0]), (0.5, [0, 35, 4]), (0.9, [0, 35, 4]), (1.3, [0, -35, 4]),
                                            (1.7, [0, -35, 4])))
        t.update(wag(length, 2, 15))
        return t
    if kind == "idle2":  # sits
        t = breathing(length)
        t[M[:-1]] = track(rotation=hold([-18, 0, 0]))
        t.update(legs(hold([18, 0, 0]), hold([-70, 0, 0])))
        t[M + "Head"] = track(rotation=wave(length, [0, 0, 6], 1, base=[10, 0, 0]))
        t.update(wag(length, 4, 25))
        return t
    if kind == "picks":  # head tilts, ears pricked
        t = breathing(length)
        t[M + "Head"] = track(rotation=wave(length, [0, 0, 18], 1))
        t.update(ears(hold([0, 0, -30]), hold([0, 0, 30])))
        return t
    if kind == "massage":  # lies down, front paws out
        t = breathing(length, 1.5, 1)
        t[M[:-1]] = track(position=hold([0, -0.07, 0]))
        t.update(legs(hold([-80, 0, 0]), hold([75, 0, 0])))
        t[M + "Head"] = track(rotation=wave(length, [5, 0, 8], 1))
        t.update(wag(length, 2, 20))
        return t
    if kind == "play":  # play bow, bouncing
        t = {M[:-1]: track(position=wave(length, [0, 0.015, 0], 3, base=[0, 0.01, 0]),
                           rotation=wave(length, [4, 0, 0], 3, base=[14, 0, 0]))}
        t.update(legs(hold([-45, 0, 0]), None))
        t[M + "Head"] = track(rotation=wave(length, [0, 0, 12], 3, base=[-15, 0, 0]))
        t.update(wag(length, 6, 40, 25))
        return t
    raise ValueError(kind)


def pet_graph():
    st = [
        state("A_idle", 2, True, idle_tracks(2)),
        # Footfalls as each diagonal pair comes down; the spring and the landing are heard too.
        state("A_run", 0.6, True, run_tracks(0.6), sounds=[[0.15, "pet_step"], [0.45, "pet_step"]]),
        state("A_jump_start", 0.15, False, jump_start_tracks(0.15), sounds=[[0, "pet_jump"]]),
        state("A_jump_idle", 0.6, True, jump_up_tracks(0.6)),
        state("A_jump_down", 0.4, True, jump_down_tracks(0.4)),
        state("A_land", 0.2, False, land_tracks(0.2), sounds=[[0, "pet_land"]]),
        state("A_eat", 1.2, True, eat_tracks(1.2)),
        state("A_cry", 1.5, False, cry_tracks(1.5, False)),
        state("B_cry", 1.5, False, cry_tracks(1.5, True)),
        state("HRANI", 1.5, True, beg_tracks(1.5)),
        state("D_chodai", 1.5, True, beg_tracks(1.5)),
    ]
    tr = [
        {"from": "A_idle", "to": "A_run", "when": {"pohyb": True, "skok": False}, "fade": 0.15},
        {"from": "A_run", "to": "A_idle", "when": {"pohyb": False}, "fade": 0.15},
        {"from": "A_jump_start", "to": "A_jump_idle", "exitTime": 1, "fade": 0.05},
        {"from": "A_jump_idle", "to": "A_jump_down", "when": {"JumpDown": True, "skok": True}, "fade": 0.1},
        {"from": "A_jump_idle", "to": "A_land", "when": {"skok": False}, "fade": 0.05},
        {"from": "A_jump_down", "to": "A_land", "when": {"skok": False}, "fade": 0.05},
        {"from": "A_land", "to": "A_run", "when": {"pohyb": True}, "exitTime": 1, "fade": 0.1},
        {"from": "A_land", "to": "A_idle", "when": {"pohyb": False}, "exitTime": 1, "fade": 0.15},
        {"from": "A_cry", "to": "A_idle", "exitTime": 1, "fade": 0.2},
        {"from": "B_cry", "to": "A_idle", "exitTime": 1, "fade": 0.2},
    ]
    graph("pet", {"pohyb": False, "skok": False, "JumpDown": False}, st, tr, "A_idle")


MENU_POSES = [("menu_wriggle", "wriggle", 1.5), ("menu_idle1", "idle1", 2), ("menu_idle2", "idle2", 2),
              ("menu_picks", "picks", 1.2), ("menu_massage", "massage", 2.5), ("menu_play", "play", 1.8)]


def menu_graph():
    st = [state("A_idle 0", 2, True, idle_tracks(2))]
    st += [state(name, length, True, menu_tracks(name, length)) for _, name, length in MENU_POSES]
    st += [state("A_cry", 1.5, False, cry_tracks(1.5, False)), state("B_cry", 1.5, False, cry_tracks(1.5, True))]
    tr = [{"from": "A_idle 0", "to": name, "when": {p: True}, "fade": 0.3} for p, name, _ in MENU_POSES]
    tr += [{"from": name, "to": "A_idle 0", "when": {p: False}, "fade": 0.3} for p, name, _ in MENU_POSES]
    tr += [{"from": c, "to": "A_idle 0", "exitTime": 1, "fade": 0.2} for c in ("A_cry", "B_cry")]
    graph("menu_pet", {p: False for p, _, _ in MENU_POSES}, st, tr, "A_idle 0")


def network_player(carrier):
    """The pet of an online room, made on every client by the room service: the carrier with the
    online pet half on its body, and on the root the local-or-remote switch, the owner's name tag
    and the health. Body and root have a network view each: calls by name reach the components
    of their view's object."""
    body = next(c for c in carrier["children"] if c["name"] == "Pet")
    ui = "@../../UI Root"
    body["components"] += [{"type": "prenosinfa", "player": "@..",
                             "casLabel": [ui + "/Eating/Countdown", ui + "/Eating/Hungry", ui + "/Hunger/Food"],
                             "foodSlider": ui + "/Hunger/Bar",
                             "joystick": ui + "/Controls/Joystick", "joystick2": ui + "/Controls/Joystick:Joystick",
                             "skateIcon": ui + "/Controls/Mount", "GUIzrani": ui + "/Eating", "miska": "@./Bowl",
                             "zraniZvuk": "pet_scratch", "ChramstZvuk": "pet_secret_ding",
                             "ruskyFont": "regular"},
                           {"type": "NetworkView", "observed": ["@.:prenosinfa"]}]
    body["children"].append(bowl())
    # The owner's name hangs over the pet's head, clear of a hat and of the board below.
    carrier["children"].append(obj("Name tag", [0, 0.62, 0]))
    return obj("Player", components=[
        {"type": "NetworkView", "observed": ["@.:skriptnaMP"]},
        {"type": "skriptnaMP", "kamera": "@./PetCarrier/Cameras", "ngui": "@./UI Root",
         "kocka": "@./PetCarrier/Pet:kockaskript", "animator": "@./PetCarrier/Pet:Animator"},
        {"type": "DrawPlayerName", "guiSKin": "@.:GuiSkin", "positionDisplay": "@./PetCarrier/Name tag"},
        {"type": "PlayerDamage"},
        {"type": "GuiSkin", "font": "regular"},
    ], children=[carrier, {"prefab": "level_ui", "children": room_hud(), "overrides": score_below_room_list()}])


def score_below_room_list():
    """In a room the players' list holds the top right corner, where a level shows the score: the
    pet's own score moves below the pause button."""
    moved = {"Score/Value:UILabel.rect": [-200, 160, 180, 48]}
    for lang in LANGS:
        moved["Score/Caption/Text %s:UILabel.rect" % lang] = [-380, 166, 170, 36]
    return moved


def bowl():
    """The bowl the pet eats from in its eating break, before its nose; hidden until then."""
    return obj("Bowl", [0, 0, 0.3], active=False, children=[
        prim("Dish", "Cylinder", [0, 0.02, 0], [0.2, 0.02, 0.2], "#3a7bd5"),
        prim("Meal", "Cylinder", [0, 0.045, 0], [0.15, 0.012, 0.15], "#c08030")])


def room_hud():
    """What only the player's own pet shows in a room, on its interface: the hunger bar under the
    room's goal line, and the eating break's overlay with the hungry message and the countdown,
    above the middle, below the room's notices, so that the eating pet stays in sight. The texts are set per language at
    the start; the food word keeps this text in English."""
    hunger = obj("Hunger", children=[
        obj("Backing", components=[widget("UISprite", 12, 118, 330, 44, "TopLeft", sprite="panel",
                                          color="#141c30b4")]),
        label("Food", "FOOD", 22, 122, 100, 36, size=24, color="#ffd040"),
        obj("Bar", components=[widget("UISlider", 128, 126, 200, 28, "TopLeft", interactable=False, value=0.4)]),
    ])
    eating = obj("Eating", active=False, children=[
        obj("Backdrop", components=[widget("UISprite", -420, 220, 840, 130, "Top", sprite="panel",
                                           color="#1b2440eb")]),
        label("Hungry", "", -410, 232, 820, 40, "Top", 20),
        label("Countdown", "", -160, 278, 320, 60, "Top", 44, "#ffd040"),
    ])
    return [hunger, eating]


def main():
    pet_graph()
    menu_graph()
    ui = interface()
    puppy, cosmetic_refs = model()
    dump("puppy", puppy)
    dump("pet", pet(puppy, cosmetic_refs))
    dump("Player", network_player(pet(puppy, cosmetic_refs)))
    dump("level_ui", ui)
    dump("level_kit", obj("LevelKit", children=[{"prefab": "pet"}, {"prefab": "level_ui"}]))
    write_textures()
    write_sounds()
    finish("data/tools/make_pet.py")


if __name__ == "__main__":
    main()
