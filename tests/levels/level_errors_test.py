#!/usr/bin/env python3
"""A faulty level description stops the generator with one line that names the file and the
entry. Each case is a small house with one fault."""
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts", "levels"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts", "lib"))
import plan  # noqa: E402
import scenefile  # noqa: E402

HEAD = '''
note = "two rooms"
kind = "house"
spawn = [1.0, 1.0]
[gravity]
value = 45.0
tap = 0.53
full = 1.50
tap_clears = 0.45
full_reaches = 1.2
[palette]
wall = "#ffffff"
ceiling = "#ffffff"
door = "#806040"
front_door = "#803020"
floor = "#c09060"
'''
ROOMS = '''
[[room]]
name = "hall"
at = [0.0, 0.0]
size = [4.0, 4.0]
floor = "floor"
{hall}
[[room]]
name = "kitchen"
at = [{kx}, 0.0]
size = [4.0, 4.0]
floor = "floor"
'''

# (case, door entries, the hall's contents, where the kitchen starts, the line expected)
CASES = [
    ("sound", '[[door]]\nat = [4.0, 2.0]\n', 'props = [{ prefab = "vase", name = "vase hall", at = [1.0, 1.0] }]', 4.0,
     None),
    ("unknown piece", "", 'furniture = [{ piece = "sofa bed", name = "guest bed", at = [1.0, 1.0] }]', 4.0,
     'room "hall" furniture "guest bed": unknown furniture piece "sofa bed"'),
    ("quest object outside every room", "", 'props = [{ prefab = "mouse", name = "GIANT mouse", at = [9.5, 1.0] }]',
     4.0, 'room "hall" props "GIANT mouse": (9.5, 1) is outside every room'),
    ("quest object in another room", "", 'props = [{ prefab = "vase", name = "vase hall", at = [5.0, 1.0] }]', 4.0,
     'room "hall" props "vase hall": (5, 1) is in room "kitchen", not in this one'),
    ("door in no wall", '[[door]]\nat = [2.0, 2.0]\n', "", 4.0, "door 1 at [2, 2]: in no wall of storey 0"),
    ("door past the wall's end", '[[door]]\nat = [0.2, 0.0]\n', "", 4.0, "door 1 at [0.2, 0]: runs past the end of its wall"),
    ("benchmark walk through a wall", '[bench]\nloop = [[1.0, 1.0], [5.0, 1.0]]\n', "", 4.0,
     "bench loop[1]: the leg from (1, 1) to (5, 1) goes through a wall"),
    ("rooms overlapping", "", "", 3.0, 'room "kitchen": overlaps room "hall" on storey 0'),
    ("quest object out of reach", "",
     'furniture = [{ piece = "wardrobe", name = "wardrobe", at = [1.0, 1.0] }]\n'
     'props = [{ prefab = "vase", name = "vase on the wardrobe", at = [1.0, 1.0], on = "wardrobe" }]', 4.0,
     'room "hall" props "vase on the wardrobe": 2 m up, over the 1.2 m a full charge reaches'),
    ("on nothing", "", 'props = [{ prefab = "vase", name = "vase hall", at = [1.0, 1.0], on = "table" }]', 4.0,
     'room "hall" props "vase hall": on "table": no furniture of that name stands earlier in the room'),
]


class LevelErrors(unittest.TestCase):
    def test_each_fault_is_one_line_naming_file_and_entry(self):
        with tempfile.TemporaryDirectory() as d:
            for case, doors, hall, kx, expected in CASES:
                with self.subTest(case):
                    path = os.path.join(d, "test_house.toml")
                    with open(path, "w") as f:
                        f.write(HEAD + doors + ROOMS.format(hall=hall, kx=kx))
                    if expected is None:
                        level = plan.load(path)
                        self.assertEqual([r.name for r in level.rooms], ["hall", "kitchen"])
                        self.assertEqual(level.neighbours["hall"], ["kitchen"])
                        continue
                    with self.assertRaises(plan.LevelError) as e:
                        plan.load(path)
                    line = str(e.exception)
                    self.assertEqual(line, os.path.relpath(path, plan.ROOT) + ": " + expected)
                    self.assertNotIn("\n", line)


class WorkedExample(unittest.TestCase):
    def test_the_example_of_the_format_page_builds_as_it_says(self):
        with open(os.path.join(plan.ROOT, "docs", "levels.md"), encoding="utf-8") as f:
            example = re.search(r"```toml\n(.*?)```", f.read(), re.S).group(1)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "cottage.toml")
            with open(path, "w") as f:
                f.write(example)
            level = plan.load(path)
        self.assertEqual(level.neighbours["kitchen"], ["living room", "yard"])
        yard = level.room("yard")
        walls = [o["name"] for o in plan.room_shell(level, yard) if "wall" in o["name"]]
        # The fence on the yard's three open sides, the house's wall along the rooms.
        heights = {n: o["transform"]["scale"][1] for n, o in
                   ((o["name"], o) for o in plan.room_shell(level, yard)) if n in walls}
        self.assertEqual(heights["yard north wall"], plan.FENCE)
        self.assertEqual(heights["yard south wall 1"], level.height)
        vase = level.room("kitchen").props[0]
        self.assertEqual(vase.pos[1], 0.9)


class Bindings(unittest.TestCase):
    def test_a_binding_to_an_unregistered_operation_is_refused(self):
        cases = [("kockaskript", "skok", True), ("kockaskript", "skokDoNebe", False), ("mainmenu", "skok", False),
                 ("NoSuchComponent", "skok", False)]
        for component, operation, registered in cases:
            with self.subTest(f"{component}.{operation}"):
                if registered:
                    b = scenefile.binding("@/Pet", component, operation)
                    self.assertEqual(b, {"target": "@/Pet", "component": component, "operation": operation})
                else:
                    with self.assertRaises(scenefile.UnknownOperation):
                        scenefile.binding("@/Pet", component, operation)


if __name__ == "__main__":
    unittest.main()
