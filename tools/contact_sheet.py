"""docs/contact-sheet.png: every picture at twice its size, labelled, and two
mock battle screens built the way the battle program draws them (field,
enemies at their arrangement, party at home, windows, gauges, cursor, mark).
"""

import csv
import os

from png import Image

HERE = os.path.dirname(os.path.abspath(__file__))
BG = (40, 44, 56, 255)
INK = (236, 236, 244, 255)
GAP = 12
SCALE = 2


def load_font():
    glyphs, name, rows = {}, None, []
    with open(os.path.join(HERE, "art", "font.txt"), encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("glyph "):
                name, rows = line[6:7], []
                glyphs[name] = rows
            elif name is not None and line and not line.startswith("#"):
                rows.append(line)
    return glyphs


FONT = load_font()


def text(img, x, y, s, colour=INK, scale=2):
    for ch in s.upper():
        rows = FONT.get(ch)
        if rows:
            for gy, row in enumerate(rows):
                for gx, v in enumerate(row):
                    if v == "X":
                        img.fill_rect(x + gx * scale, y + gy * scale, scale, scale, colour)
        x += 6 * scale


def read_rows(name, skip):
    with open(os.path.join(HERE, "tables", name), encoding="utf-8") as f:
        return [r for r in csv.reader(f, skipinitialspace=True)][skip:]


def gradient():
    """The windows' background, as the battle program paints it."""
    img = Image(320, 240)
    for k in range(30):
        y = 8 * k
        c = (128 * (120 - y) // 120, 128 * (120 - y) // 120, 255) if y < 120 else (0, 0, 367 - y)
        img.fill_rect(0, y, 320, 8, c + (255,))
    return img


def stretched(src, w, h):
    out = Image(w, h)
    for y in range(h):
        for x in range(w):
            out.set(x, y, src.get(x * src.width // w, y * src.height // h))
    return out


def window(screen, chips, back, x, y, w, h):
    screen.blit(stretched(back, w, h), x, y)
    tiles = [chips.crop(16 * i, 0, 16, 16) for i in range(8)]
    for i in range(w // 16):
        screen.blit(tiles[4], x + 16 * i, y)
        screen.blit(tiles[5], x + 16 * i, y + h - 16)
    for j in range(h // 16):
        screen.blit(tiles[6], x, y + 16 * j)
        screen.blit(tiles[7], x + w - 16, y + 16 * j)
    for t, (cx, cy) in zip(tiles[:4], ((x, y), (x + w - 16, y), (x, y + h - 16), (x + w - 16, y + h - 16))):
        screen.blit(t, cx, cy)


def battle_screen(field, party_id, pictures, players, enemies, tile):
    screen = field.copy()
    party = next(r for r in read_rows("EnemyPartyTable.csv", 2) if int(r[0]) == party_id)
    arrange = next(r for r in read_rows("ArrangeTable.csv", 2) if int(r[0]) == int(party[3]))
    first_enemy = None
    for slot in range(10):
        name = f"enemy_{int(party[4 + slot]):03d}"
        if name in enemies:
            x, y = int(arrange[2 + 2 * slot]), int(arrange[3 + 2 * slot])
            screen.blit(enemies[name], x, y)
            first_enemy = first_enemy or (x, y, enemies[name].height)
    members = read_rows("default.csv", 1)
    homes = []
    for i, row in enumerate(members):
        x = (230 if int(row[4]) == 0 else 260) + 5 * i
        y = 45 + 30 * i
        pose = 10 if i == 3 else 0
        screen.blit(players[f"player_{int(row[0]):03d}"].crop(27 * pose, 0, 27, 27), x, y)
        homes.append((x, y))
    back = gradient()
    chips = pictures["wnd_frame_chip"]
    for rect in ((0, 170, 130, 70), (130, 170, 190, 70), (25, 170, 90, 70)):
        window(screen, chips, back, *rect)
    for i, value in enumerate((100, 62, 31, 0)):
        gx, gy = 250, 178 + 15 * i
        if value >= 100:
            screen.fill_rect(gx + 6, gy + 3, 56, 1, (255, 255, 96, 255))
        else:
            w = value * 50 // 100
            screen.fill_rect(gx + 6, gy + 3, w, 3, (210, 210, 210, 255))
            screen.fill_rect(gx + 6, gy + 3, w, 1, (255, 255, 255, 255))
        screen.blit(pictures["atb_gauge"], gx, gy)
    screen.blit(pictures["cursor"], 25 - 8, 170 + 8)
    screen.blit(pictures["mark"], homes[0][0] + 2, homes[0][1] - 12)
    if first_enemy:
        x, y, h = first_enemy
        screen.blit(pictures["cursor"], x - 8, y + h // 2 - 8)
    return screen


class Sheet:
    def __init__(self, width):
        self.items = []
        self.width = width

    def add_row(self, entries):
        """entries: (label, image[, scale]) laid side by side, scaled by SCALE unless given."""
        self.items.append([e if len(e) == 3 else (e[0], e[1], SCALE) for e in entries])

    def render(self):
        rows = []
        for entries in self.items:
            h = max(img.height * scale for _, img, scale in entries) + 22
            rows.append(h)
        out = Image(self.width, GAP + sum(h + GAP for h in rows), BG)
        y = GAP
        for entries, h in zip(self.items, rows):
            x = GAP
            for label, img, scale in entries:
                text(out, x, y, label)
                big = img.scaled(scale) if scale > 1 else img
                out.fill_rect(x, y + 18, big.width, big.height, (70, 76, 92, 255))
                out.blit(big, x, y + 18)
                x += max(big.width, len(label) * 12) + GAP * 2
            y += h + GAP
        return out


def compose(pictures, players, enemies, icons):
    sheet = Sheet(320 * SCALE * 2 + GAP * 4)
    sheet.add_row([("field_01", pictures["field_01"]), ("field_02", pictures["field_02"])])
    tile = 27
    sheet.add_row([("party 3 on field 1",
                    battle_screen(pictures["field_01"], 3, pictures, players, enemies, tile)),
                   ("party 7 on field 2",
                    battle_screen(pictures["field_02"], 7, pictures, players, enemies, tile))])
    for name, img in players.items():
        sheet.add_row([(name + "  tiles 0-14", img)])
    names = list(enemies)
    sheet.add_row([(n, enemies[n]) for n in names[:5]])
    sheet.add_row([(n, enemies[n]) for n in names[5:]])
    sheet.add_row([("wnd_frame_chip", pictures["wnd_frame_chip"]), ("cursor", pictures["cursor"]),
                   ("mark", pictures["mark"]), ("atb_gauge", pictures["atb_gauge"])])
    sheet.add_row([(n, icons[n]) for n in ("icon_16", "icon_24", "icon_32", "icon_48")] +
                  [("icon_256 (x1)", icons["icon_256"], 1)])
    return sheet.render()
