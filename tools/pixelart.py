"""Reads the pixel-art sources in tools/art/ and builds their images.

A source is plain text; '#' starts a comment. Directives:

  size W H               size of every frame
  palette                then one entry a line: CHAR RRGGBB [AA] or CHAR none
  frame NAME [from BASE] a frame; rows follow (one character a pixel). With
                         from BASE the frame starts as a copy of BASE and its
                         rows are laid over it, '_' keeping BASE's pixel.
  patch X Y              rows that follow are laid over the current frame at (X, Y)
  rotate cw|ccw          turns the current frame (square frames only)
  flip                   mirrors the current frame left to right
  shift DX DY            moves the current frame's pixels
  mirror left|right      copies one half onto the other, mirrored
  outline CHAR           every frame gets a one-pixel outline around its
                         opaque pixels, in CHAR's colour, when it is output
  sheet NAME...          the output is a row of these frames, left to right
  scale N                the output is enlarged N times (nearest neighbour)

A row is a line without blanks, as wide as the frame (a patch's rows may be
narrower); a frame may give fewer rows than its height (the rest stays
transparent).
"""

from png import Image

KEEP = "_"
KEYWORDS = {"size", "palette", "frame", "patch", "rotate", "flip", "shift", "mirror", "outline", "sheet", "scale"}


class ArtError(Exception):
    pass


def _parse_colour(text, where):
    try:
        if text == "none":
            return (0, 0, 0, 0)
        value = int(text, 16)
    except ValueError:
        raise ArtError(f"{where}: bad colour {text!r}")
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255, 255)


class Art:
    def __init__(self, path):
        self.path = path
        self.width = self.height = None
        self.palette = {KEEP: None}
        self.frames = {}
        self.order = []
        self.sheet = None
        self.scale = 1
        self._outline = None
        self._parse()

    def _where(self, n):
        return f"{self.path}:{n}"

    def _new_frame(self, name, base, n):
        if self.width is None:
            raise ArtError(f"{self._where(n)}: 'size' must come before the first frame")
        if base is not None:
            if base not in self.frames:
                raise ArtError(f"{self._where(n)}: unknown base frame {base!r}")
            img = self.frames[base].copy()
        else:
            img = Image(self.width, self.height)
        self.frames[name] = img
        self.order.append(name)
        return img

    def _lay_row(self, img, x0, y, row, n):
        for i, ch in enumerate(row):
            if ch not in self.palette:
                raise ArtError(f"{self._where(n)}: colour {ch!r} is not in the palette")
            colour = self.palette[ch]
            if colour is None:
                continue
            x = x0 + i
            if not (0 <= x < img.width and 0 <= y < img.height):
                raise ArtError(f"{self._where(n)}: row runs outside the frame")
            img.set(x, y, colour)

    def frame(self, name):
        """A finished frame: its pixels with the file's outline, if any."""
        img = self.frames[name]
        return outlined(img, self._outline) if self._outline is not None else img

    def _parse(self):
        with open(self.path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        mode = None
        current = None
        cursor = (0, 0)
        patching = False
        for n, raw in enumerate(lines, 1):
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            words = line.split()
            if mode == "palette" and raw[:1].isspace() and len(words) >= 2:
                ch = words[0]
                if len(ch) != 1:
                    raise ArtError(f"{self._where(n)}: palette key must be one character")
                colour = _parse_colour(words[1], self._where(n))
                if len(words) >= 3 and words[2] != "none":
                    colour = colour[:3] + (int(words[2], 16),)
                self.palette[ch] = colour
                continue
            if len(words) == 1 and words[0] not in KEYWORDS and current is not None:
                x0, y = cursor
                if not patching and len(words[0]) != self.width:
                    raise ArtError(f"{self._where(n)}: row is {len(words[0])} wide, the frame {self.width}")
                self._lay_row(self.frames[current], x0, y, words[0], n)
                cursor = (x0, y + 1)
                continue
            key, args = words[0], words[1:]
            mode = None
            if key == "size":
                self.width, self.height = int(args[0]), int(args[1])
            elif key == "palette":
                mode = "palette"
            elif key == "frame":
                base = args[2] if len(args) >= 3 and args[1] == "from" else None
                current = args[0]
                self._new_frame(current, base, n)
                cursor = (0, 0)
                patching = False
            elif key == "patch":
                cursor = (int(args[0]), int(args[1]))
                patching = True
            elif key == "rotate":
                self.frames[current] = rotated(self.frames[current], args[0])
            elif key == "flip":
                self.frames[current] = flipped(self.frames[current])
            elif key == "shift":
                self.frames[current] = shifted(self.frames[current], int(args[0]), int(args[1]))
            elif key == "mirror":
                self.frames[current] = mirrored(self.frames[current], args[0])
            elif key == "outline":
                self._outline = None if args[0] == "none" else self.palette[args[0]]
            elif key == "sheet":
                self.sheet = args
            elif key == "scale":
                self.scale = int(args[0])
            else:
                raise ArtError(f"{self._where(n)}: unknown directive {key!r}")
        if not self.frames:
            raise ArtError(f"{self.path}: no frame")

    def image(self):
        """The picture: the sheet's frames side by side, or the first frame."""
        names = self.sheet or [self.order[0]]
        out = Image(self.width * len(names), self.height)
        for i, name in enumerate(names):
            if name not in self.frames:
                raise ArtError(f"{self.path}: sheet names unknown frame {name!r}")
            out.blit(self.frame(name), i * self.width, 0)
        return out.scaled(self.scale) if self.scale > 1 else out


def rotated(img, direction):
    out = Image(img.height, img.width)
    for y in range(img.height):
        for x in range(img.width):
            if direction == "cw":
                out.set(img.height - 1 - y, x, img.get(x, y))
            else:
                out.set(y, img.width - 1 - x, img.get(x, y))
    return out


def flipped(img):
    out = Image(img.width, img.height)
    for y in range(img.height):
        for x in range(img.width):
            out.set(img.width - 1 - x, y, img.get(x, y))
    return out


def shifted(img, dx, dy):
    out = Image(img.width, img.height)
    out.blit(img, dx, dy)
    return out


def mirrored(img, keep):
    out = img.copy()
    w = img.width
    for y in range(img.height):
        for x in range(w // 2):
            if keep == "left":
                out.set(w - 1 - x, y, img.get(x, y))
            else:
                out.set(x, y, img.get(w - 1 - x, y))
    return out


def outlined(img, colour):
    out = img.copy()
    for y in range(img.height):
        for x in range(img.width):
            if img.get(x, y)[3]:
                continue
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if 0 <= nx < img.width and 0 <= ny < img.height and img.get(nx, ny)[3]:
                    out.set(x, y, colour)
                    break
    return out


def load(path):
    return Art(path)
