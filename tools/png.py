"""Minimal deterministic PNG writer and an RGBA image buffer.

Output depends only on the pixels: no time, text or gamma chunks are written,
so regenerating an unchanged picture gives the same bytes.
"""

import struct
import zlib


class Image:
    """RGBA pixels, row-major, 4 bytes each."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.data = bytearray(bytes(fill) * (width * height))

    def get(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.data[i:i + 4])

    def set(self, x, y, rgba):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 4
            self.data[i:i + 4] = bytes(rgba)

    def copy(self):
        other = Image(self.width, self.height)
        other.data[:] = self.data
        return other

    def blit(self, src, dx, dy):
        """Draws src over this image at (dx, dy), blending by src's alpha."""
        for y in range(src.height):
            ty = y + dy
            if ty < 0 or ty >= self.height:
                continue
            for x in range(src.width):
                tx = x + dx
                if tx < 0 or tx >= self.width:
                    continue
                r, g, b, a = src.get(x, y)
                if a == 0:
                    continue
                if a == 255:
                    self.set(tx, ty, (r, g, b, 255))
                    continue
                br, bg, bb, ba = self.get(tx, ty)
                out_a = a + ba * (255 - a) // 255
                mix = lambda s, d: (s * a + d * (255 - a)) // 255
                self.set(tx, ty, (mix(r, br), mix(g, bg), mix(b, bb), out_a))

    def scaled(self, factor):
        """Nearest-neighbour enlargement by an integer factor."""
        out = Image(self.width * factor, self.height * factor)
        row_bytes = self.width * 4 * factor
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                row += bytes(self.get(x, y)) * factor
            for k in range(factor):
                start = ((y * factor + k) * self.width * factor) * 4
                out.data[start:start + row_bytes] = row
        return out

    def crop(self, x0, y0, w, h):
        out = Image(w, h)
        for y in range(h):
            for x in range(w):
                if 0 <= x0 + x < self.width and 0 <= y0 + y < self.height:
                    out.set(x, y, self.get(x0 + x, y0 + y))
        return out

    def fill_rect(self, x0, y0, w, h, rgba):
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                self.set(x, y, rgba)

    def has_alpha(self):
        return any(self.data[i] != 255 for i in range(3, len(self.data), 4))


def _chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(raw, stride, bpp, height):
    """Per row the filter with the smallest sum of absolute values (a fixed rule);
    large pictures are stored unfiltered, which is as deterministic and much faster."""
    out = bytearray()
    if stride * height > 400000:
        for y in range(height):
            out.append(0)
            out += raw[y * stride:(y + 1) * stride]
        return bytes(out)
    prev = bytes(stride)
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        candidates = []
        for kind in range(5):
            f = bytearray(stride)
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                up = prev[i]
                ul = prev[i - bpp] if i >= bpp else 0
                pred = (0, left, up, (left + up) >> 1, _paeth(left, up, ul))[kind]
                f[i] = (row[i] - pred) & 0xFF
            cost = sum(v if v < 128 else 256 - v for v in f)
            candidates.append((cost, kind, f))
        cost, kind, f = min(candidates, key=lambda c: (c[0], c[1]))
        out.append(kind)
        out += f
        prev = row
    return bytes(out)


def encode(image, alpha=True):
    """PNG bytes of image: RGBA (colour type 6) or RGB (type 2) when alpha is False."""
    if alpha:
        raw, bpp, colour_type = bytes(image.data), 4, 6
    else:
        rgb = bytearray()
        for i in range(0, len(image.data), 4):
            rgb += image.data[i:i + 3]
        raw, bpp, colour_type = bytes(rgb), 3, 2
    stride = image.width * bpp
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, colour_type, 0, 0, 0)
    idat = zlib.compress(_filter_rows(raw, stride, bpp, image.height), 9)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", idat) + _chunk(b"IEND", b"")


def write(path, image, alpha=True):
    data = encode(image, alpha)
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, "wb") as f:
        f.write(data)
