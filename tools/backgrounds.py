"""Procedural field backgrounds (320x240): a grassland and a cave.

Every shade is quantised to a short colour ramp with a 4x4 ordered dither, so
the pictures keep the flat-colour look of the sprites. All randomness comes
from a fixed-seed hash, so the output never changes between runs.
"""

import math

from png import Image

W, H = 320, 240

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def rgb(hexstr):
    v = int(hexstr, 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, 255)


def ramp(*hexes):
    return [rgb(h) for h in hexes]


def hash2(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000)


def value_noise(x, y, cell, seed):
    gx, gy = x / cell, y / cell
    x0, y0 = math.floor(gx), math.floor(gy)
    fx, fy = gx - x0, gy - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = hash2(x0, y0, seed)
    b = hash2(x0 + 1, y0, seed)
    c = hash2(x0, y0 + 1, seed)
    d = hash2(x0 + 1, y0 + 1, seed)
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy


def fractal(x, y, cell, seed, octaves=3):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += value_noise(x, y, cell / (2 ** o), seed + o * 101) * amp
        norm += amp
        amp *= 0.5
    return total / norm


def shade(colours, t, x, y):
    """Picks from the ramp for t in 0..1, dithering between neighbours."""
    t = min(max(t, 0.0), 1.0) * (len(colours) - 1)
    i = int(t)
    if i >= len(colours) - 1:
        return colours[-1]
    frac = t - i
    return colours[i + 1] if frac * 16 > BAYER4[y & 3][x & 3] + 0.5 else colours[i]


def grassland():
    img = Image(W, H)
    sky = ramp("5d8fe0", "74a6ec", "8fbdf3", "acd3f7", "cbe6fa")
    far = ramp("6b7fb8", "8395c8", "9fb0d8")
    snow = rgb("eef4ff")
    hills = ramp("2f6b3f", "3d8247", "4f9a4f")
    grass = ramp("2e6e2c", "3b8434", "4c9a3c", "63b148", "7cc457")
    tuft_dark, tuft_light = rgb("23561f"), rgb("9ad864")
    path = ramp("9c7a4e", "b8935f", "cfae78")
    flower = [rgb("f4f0e0"), rgb("f2d048"), rgb("e86a8a")]
    cloud_light, cloud_shade = rgb("ffffff"), rgb("dbe9f9")

    horizon = 38
    for y in range(H):
        for x in range(W):
            if y < horizon:
                img.set(x, y, shade(sky, y / horizon, x, y))
    # Clouds: clusters of discs, shaded on the underside.
    for cx, cy, scale in ((40, 12, 1.0), (150, 7, 0.8), (250, 16, 1.1), (300, 5, 0.6)):
        for k in range(5):
            ox = cx + int((k - 2) * 9 * scale)
            oy = cy + (2 if k in (0, 4) else 0)
            r = (7 - abs(k - 2)) * scale
            for y in range(int(oy - r), int(oy + r) + 1):
                for x in range(int(ox - r * 1.4), int(ox + r * 1.4) + 1):
                    if ((x - ox) / 1.4) ** 2 + (y - oy) ** 2 <= r * r and 0 <= y < horizon:
                        img.set(x, y, cloud_shade if y > oy + r * 0.3 else cloud_light)
    # Far mountains with snowy peaks.
    for x in range(W):
        top = 22 + 10 * math.sin(x / 23.0) * math.sin(x / 57.0 + 1.3) + 5 * fractal(x, 0, 16, 7)
        top = int(top)
        for y in range(max(top, 0), horizon):
            t = (y - top) / 12.0
            colour = shade(far, 1 - t + 0.2 * (x % 3 == 0), x, y)
            if y < top + 3 and top < 26:
                colour = snow
            img.set(x, y, colour)
    # Rolling hills with tree bumps along the horizon.
    for x in range(W):
        bump = 3 * abs(math.sin(x / 4.3)) + 2 * math.sin(x / 31.0)
        top = int(horizon - 4 - bump)
        for y in range(top, horizon + 4):
            img.set(x, y, shade(hills, 0.9 - (y - top) / 10.0 + 0.15 * fractal(x, y, 4, 3), x, y))
    # Grass: lighter far away, with patches of noise.
    for y in range(horizon + 4, H):
        depth = (y - horizon) / (H - horizon)
        for x in range(W):
            n = fractal(x, y * 2, 24, 11)
            img.set(x, y, shade(grass, 0.85 - 0.45 * depth + (n - 0.5) * 0.5, x, y))
    # A worn path that curves in from the right towards the party.
    for y in range(horizon + 6, H):
        centre = 268 + 30 * math.sin((y - horizon) / 45.0) + (y - horizon) * 0.15
        half = 3 + (y - horizon) * 0.09
        for x in range(int(centre - half), int(centre + half) + 1):
            if 0 <= x < W:
                edge = abs(x - centre) / half
                img.set(x, y, shade(path, 0.8 - edge * 0.6 + 0.2 * fractal(x, y, 6, 5), x, y))
    # Tufts and flowers, sparser in the distance.
    for i in range(900):
        x = int(hash2(i, 1, 21) * W)
        y = horizon + 6 + int((hash2(i, 2, 21) ** 0.8) * (H - horizon - 8))
        pr = img.get(x, y)
        if pr in path:
            continue
        if hash2(i, 3, 21) < 0.08:
            img.set(x, y, flower[int(hash2(i, 4, 21) * 3)])
            continue
        img.set(x, y, tuft_dark)
        img.set(x - 1, y - 1, tuft_dark)
        img.set(x + 1, y - 1, tuft_dark)
        if y > 120:
            img.set(x, y - 1, tuft_light)
    return img


def cave():
    img = Image(W, H)
    wall = ramp("14101c", "231c2e", "342a40", "463a52", "5a4c66")
    floor = ramp("1e1a22", "2e2832", "403842", "554a54", "6a5e66")
    crack = rgb("120e16")
    crystal = [rgb("2a7fa8"), rgb("48c0e0"), rgb("b8f4ff")]
    puddle = ramp("1c2a3c", "2a4058", "3f5d7c")

    floor_top = 46
    for y in range(H):
        for x in range(W):
            if y < floor_top + 6:
                n = fractal(x, y, 18, 31)
                strata = 0.08 * math.sin(y / 3.0 + x / 40.0)
                t = 0.25 + 0.55 * n + strata
                img.set(x, y, shade(wall, t, x, y))
            else:
                depth = (y - floor_top) / (H - floor_top)
                n = fractal(x, y * 2, 20, 37)
                t = 0.2 + 0.45 * depth + 0.35 * (n - 0.5) + 0.25
                img.set(x, y, shade(floor, t, x, y))
    # The wall meets the floor along an uneven edge with a dark gap.
    for x in range(W):
        edge = int(floor_top + 3 + 4 * fractal(x, 0, 10, 41))
        for y in range(edge - 1, edge + 2):
            img.set(x, y, crack if y == edge else wall[1])
    # Stalactites hanging from the top.
    for i in range(26):
        cx = int(hash2(i, 0, 51) * W)
        length = 8 + int(hash2(i, 1, 51) * 22)
        width = 3 + int(hash2(i, 2, 51) * 4)
        for y in range(length):
            half = width * (1 - y / length)
            for x in range(int(cx - half), int(cx + half) + 1):
                lit = x < cx
                img.set(x, y, wall[3] if lit else wall[1])
    # Cracks in the floor.
    for i in range(14):
        x = hash2(i, 0, 61) * W
        y = floor_top + 12 + hash2(i, 1, 61) * (H - floor_top - 14)
        for step in range(10 + int(hash2(i, 2, 61) * 14)):
            img.set(int(x), int(y), crack)
            x += 1 if hash2(i, step, 62) < 0.8 else 0
            y += (hash2(i, step, 63) - 0.5) * 1.6
    # Puddles reflecting the crystals' light.
    for cx, cy, rx, ry in ((150, 120, 22, 5), (60, 200, 30, 6), (200, 75, 12, 3)):
        for y in range(cy - ry, cy + ry + 1):
            for x in range(cx - rx, cx + rx + 1):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1:
                    img.set(x, y, shade(puddle, 1 - d + 0.2 * (y < cy), x, y))
    # Glowing crystal clusters in the wall.
    for cx, base in ((30, 44), (118, 40), (205, 46), (292, 42)):
        for k, (dx, h) in enumerate(((-3, 7), (0, 12), (3, 8), (6, 5))):
            for y in range(h):
                half = max(0, 1 - y // 5) + 1
                for x in range(cx + dx - half, cx + dx + half + 1):
                    colour = crystal[2] if x == cx + dx - half + 1 and y > 1 else crystal[1]
                    if x == cx + dx + half:
                        colour = crystal[0]
                    img.set(x, base - y, colour)
        # Glow on the nearby rock.
        for y in range(base - 20, base + 6):
            for x in range(cx - 16, cx + 20):
                if 0 <= x < W and 0 <= y < H:
                    d = math.hypot(x - cx - 1, (y - base + 6) * 1.3)
                    if d < 16 and img.get(x, y) in wall and BAYER4[y & 3][x & 3] < 16 - d:
                        idx = wall.index(img.get(x, y))
                        img.set(x, y, wall[min(idx + 1, len(wall) - 1)])
    # Darken the edges of the picture: one step down its own ramp.
    for y in range(H):
        for x in range(W):
            d = max(abs(x - 160) / 160.0, abs(y - 110) / 130.0)
            if d > 0.8 and BAYER4[y & 3][x & 3] < (d - 0.8) * 120:
                colour = img.get(x, y)
                for r in (wall, floor):
                    if colour in r:
                        img.set(x, y, r[max(r.index(colour) - 1, 0)])
    return img
