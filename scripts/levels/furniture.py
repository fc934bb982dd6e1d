"""The furniture library: static pieces that levels place by name, each one prefab in data/prefabs/.

A piece stands on the floor with its footprint centred on its origin, facing +z (its back to -z);
it is built of boxes that each take a palette role ("wood", "wood_dark", "white", "fabric",
"metal", ...), so that a house colours its pieces by overriding those parts' colours and mending a
piece here mends every house. `surfaces` are the heights things stand on (the top first, then any
lower boards), `footprint` its width (x) and depth (z) for the plan and the checks.

make_house_props.py writes the prefabs; the level generator reads the same table for the heights,
the footprints and the colour overrides.
"""
from dataclasses import dataclass, field

# The colours a piece has when its house says nothing else about a role.
DEFAULT_PALETTE = {
    "wood": "#c89a64",
    "wood_dark": "#7a4a2a",
    "white": "#f4f2ee",
    "fabric": "#4a70b0",
    "metal": "#d0d8e0",
    "water": "#70b8e8",
    "lamp": "#f2d27a",
    "toy": "#e05050",
    "wicker": "#d8c090",
}


@dataclass
class Part:
    name: str
    pos: tuple   # centre, in the piece's frame
    size: tuple
    role: str
    solid: bool = True


@dataclass
class Piece:
    name: str
    footprint: tuple
    surfaces: list
    parts: list = field(default_factory=list)


def table(name, w, d, top, leg=0.05):
    parts = [Part("top", (0, top - 0.025, 0), (w, 0.05, d), "wood")]
    for k, (dx, dz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        parts.append(Part(f"leg {k + 1}", (dx * (w / 2 - leg), (top - 0.05) / 2, dz * (d / 2 - leg)),
                          (leg, top - 0.05, leg), "wood"))
    return Piece(name, (w, d), [top], parts)


def block(name, w, h, d, role):
    return Piece(name, (w, d), [h], [Part("body", (0, h / 2, 0), (w, h, d), role)])


def shelf(name, w, d, heights):
    """A bookcase: boards at `heights` (0.03 m thick, centred on each height), two sides."""
    parts = [Part(f"board {k + 1}", (0, h, 0), (w, 0.03, d), "wood_dark") for k, h in enumerate(heights)]
    for s, x in (("left", -w / 2), ("right", w / 2)):
        parts.append(Part(f"side {s}", (x, heights[-1] / 2, 0), (0.03, heights[-1], d), "wood_dark"))
    return Piece(name, (w, d), [round(h + 0.015, 4) for h in reversed(heights)], parts)


def bed():
    return Piece("bed", (1.6, 2.1), [0.5], [
        Part("frame", (0, 0.175, 0), (1.6, 0.35, 2.1), "wood_dark"),
        Part("mattress", (0, 0.425, 0), (1.5, 0.15, 2.0), "white"),
        Part("blanket", (0, 0.52, -0.3), (1.52, 0.04, 1.4), "fabric", solid=False),
        Part("pillow", (0, 0.54, 0.75), (0.8, 0.08, 0.35), "white", solid=False)])


def bathtub():
    return Piece("bathtub", (1.6, 1.7), [0.55], [
        Part("tub", (0, 0.275, 0), (1.6, 0.55, 1.7), "white"),
        Part("water", (0, 0.5, 0), (1.4, 0.04, 1.5), "water", solid=False)])


PIECES = {p.name: p for p in [
    table("coffee_table", 0.55, 1.0, 0.42),
    table("side_table", 0.5, 0.4, 0.75),
    table("kitchen_table", 1.2, 0.8, 0.75),
    table("desk", 0.7, 1.3, 0.75),
    table("dining_table", 1.6, 0.9, 0.75),
    block("tv_stand", 1.2, 0.5, 0.4, "wood_dark"),
    shelf("bookcase", 1.2, 0.3, [0.4, 0.8, 1.2]),
    shelf("low_shelf", 1.4, 0.3, [0.5, 1.0]),
    block("shoe_rack", 0.8, 0.45, 0.3, "wood_dark"),
    block("counter", 3.6, 0.9, 0.6, "white"),
    block("short_counter", 1.8, 0.9, 0.6, "white"),
    block("fridge", 0.7, 1.9, 0.7, "metal"),
    block("stool", 0.4, 0.45, 0.4, "wood_dark"),
    bed(),
    block("nightstand", 0.4, 0.5, 0.4, "wood"),
    block("wardrobe", 1.6, 2.0, 0.6, "wood_dark"),
    block("dresser", 1.0, 0.8, 0.5, "wood"),
    bathtub(),
    block("toilet", 0.45, 0.42, 0.6, "white"),
    block("sink_cabinet", 0.8, 0.85, 0.5, "wood"),
    block("laundry_basket", 0.6, 0.5, 0.5, "wicker"),
    block("toy_box", 0.8, 0.4, 0.5, "toy"),
    block("floor_lamp", 0.25, 1.6, 0.25, "lamp"),
    block("bench", 1.4, 0.45, 0.4, "wood"),
    block("planter", 0.5, 0.4, 0.5, "wood_dark"),
    block("deck", 1.6, 0.3, 1.6, "wood"),
    block("ottoman", 1.2, 0.35, 1.2, "fabric"),
]}


def prefab_name(piece):
    return "furniture_" + piece


def colour_overrides(piece, palette):
    """The overrides that colour `piece` in a house's palette: only the parts whose role the house
    colours differently from the library's default."""
    out = {}
    for part in PIECES[piece].parts:
        colour = palette.get(part.role)
        if colour and colour.lower() != DEFAULT_PALETTE[part.role].lower():
            out[f"{part.name}:MeshRenderer.color"] = colour
    return out
