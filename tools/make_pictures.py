"""Writes every picture of res/, the editor's icons and docs/contact-sheet.png.

Sources: the pixel-art files in tools/art/ and the procedural backgrounds of
backgrounds.py. Run from anywhere; paths are taken relative to the repository.
"""

import csv
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import backgrounds  # noqa: E402
import pixelart  # noqa: E402
import png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "tools", "art")
RES = os.path.join(ROOT, "res")

SPRITE_TILE = 27
SPRITE_TILES = 15
CHIP_SHEET = (144, 16)


def art(name):
    return pixelart.load(os.path.join(ART, name + ".txt")).image()


def out(path, image, alpha=True):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    png.write(full, image, alpha)


def check_size(name, image, size):
    if (image.width, image.height) != size:
        raise SystemExit(f"{name}: is {image.width}x{image.height}, must be {size[0]}x{size[1]}")


def build():
    pictures = {}
    pictures["field_01"] = backgrounds.grassland()
    pictures["field_02"] = backgrounds.cave()
    for name in ("wnd_frame_chip", "cursor", "mark", "atb_gauge"):
        pictures[name] = art(name)
    check_size("wnd_frame_chip", pictures["wnd_frame_chip"], CHIP_SHEET)
    players = {}
    for i in range(1, 5):
        name = f"player_{i:03d}"
        players[name] = art(name)
        check_size(name, players[name], (SPRITE_TILE * SPRITE_TILES, SPRITE_TILE))
    enemies = {}
    for path in sorted(glob.glob(os.path.join(ART, "enemy_*.txt"))):
        name = os.path.splitext(os.path.basename(path))[0]
        enemies[name] = pixelart.load(path).image()
    icons = {}
    for size, source, factor in ((16, "icon_16", 1), (24, "icon_24", 1), (32, "icon_32", 1),
                                 (48, "icon_24", 2), (256, "icon_32", 8)):
        image = art(source)
        if factor > 1:
            image = image.scaled(factor)
        check_size(f"icon_{size}", image, (size, size))
        icons[f"icon_{size}"] = image
    return pictures, players, enemies, icons


def write_all(pictures, players, enemies, icons):
    out("res/graphs_02/field_01.png", pictures["field_01"], alpha=False)
    out("res/graphs_02/field_02.png", pictures["field_02"], alpha=False)
    for name in ("wnd_frame_chip", "cursor", "mark", "atb_gauge"):
        out(f"res/graphs_02/{name}.png", pictures[name])
    for name, image in players.items():
        out(f"res/graphs_04/{name}.png", image)
    for name, image in enemies.items():
        out(f"res/graphs_03/{name}.png", image)
    for name, image in icons.items():
        out(f"editor/icon/{name}.png", image)


if __name__ == "__main__":
    pics, pl, en, ic = build()
    write_all(pics, pl, en, ic)
    import contact_sheet  # noqa: E402

    out("docs/contact-sheet.png", contact_sheet.compose(pics, pl, en, ic))
