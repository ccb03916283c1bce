"""Writes res/tables/*.csv and res/default.csv from the UTF-8 sources in
tools/tables/: cp932 text with CR LF line ends, as both programs read them.
Checks the byte limits of the names on the way.
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = os.path.join(ROOT, "tools", "tables")

# file -> (output path, header lines, byte limit of the name in column 2)
FILES = {
    "Field.csv": ("res/tables/Field.csv", 2, 128),
    "EnemyPartyTable.csv": ("res/tables/EnemyPartyTable.csv", 2, 128),
    "ArrangeTable.csv": ("res/tables/ArrangeTable.csv", 2, None),
    "EnemyTable.csv": ("res/tables/EnemyTable.csv", 2, 32),
    "CommandTable.csv": ("res/tables/CommandTable.csv", 2, None),
    "default.csv": ("res/default.csv", 1, 32),
}


def convert(name, target, headers, limit):
    with open(os.path.join(SOURCES, name), encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = bytearray()
    for n, line in enumerate(lines, 1):
        try:
            data = line.encode("cp932")
        except UnicodeEncodeError as e:
            raise SystemExit(f"tools/tables/{name}:{n}: not representable in cp932: {e}")
        if n > headers and limit is not None:
            fields = data.split(b",")
            if len(fields) < 2 or len(fields[1]) > limit:
                raise SystemExit(f"tools/tables/{name}:{n}: name missing or longer than {limit} bytes")
        out += data + b"\r\n"
    path = os.path.join(ROOT, target)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(bytes(out))


def main():
    for name, (target, headers, limit) in FILES.items():
        convert(name, target, headers, limit)


if __name__ == "__main__":
    sys.exit(main())
