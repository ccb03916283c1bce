#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into <name>/seeds/.

Run from anywhere; reads the project's res/ for realistic files. The seeds are
committed, so this only needs running again when the formats change.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
RES = HERE.parent.parent / "res"


def write(target, name, data):
    folder = HERE / target / "seeds"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def cp932(text):
    return text.encode("cp932")


def member(mid, name, values=None):
    values = values or [5, 2, mid % 2, 0, 120, 30, 40 + mid, 25] + [0] * 21
    return str(mid).encode() + b"," + name + b"".join(b", " + str(v).encode() for v in values) + b"\r\n"


def party_file(names, header=b"4,300\r\n"):
    return header + b"".join(member(i + 1, n) for i, n in enumerate(names))


def record(field=1, party=3, names=None, money=300, size=4, hp=120, atb=40):
    names = names or [b"A", b"B", b"C", b"D"]
    data = struct.pack("<i129s", field, b"field") + struct.pack("<i129s", party, b"party")
    data += b"\0" * (272 - len(data))
    data += struct.pack("<ii", money, size)
    for i, n in enumerate(names):
        values = [5, 2, i % 2, 0, hp, 30, atb, 25] + [0] * 21
        data += struct.pack("<i33s", i + 1, n[:33]) + b"\0" * 3 + struct.pack("<29i", *values)
    assert len(data) == 904, len(data)
    return data


def wire(payload, message=0x4A, wparam=0, dwdata=100, flags=0, size=None):
    size = len(payload) if size is None else size
    return b"WMSG" + struct.pack("<IQQII", message, wparam, dwdata, flags, size) + payload


long_name = cp932("ながいなまえのせんしアレクサンドロス")  # more than 32 bytes
cut_name = cp932("あいうえおかきくけこさしすせそた")[:31] + b"\x82"  # ends inside a character

# CSV field reader: byte 0 picks the token size.
write("csv_reader", "plain", b"\x10" + b"1,2,3\r\n")
write("csv_reader", "numbers", b"\x05" + b" 12, -3,+5,4x,x4,,99999999999,-99999999999\n")
write("csv_reader", "separators", b"\x03" + b"a\rb,c\n" + b"a,b\rc\n")
write("csv_reader", "long_field", b"\x08" + b"x" * 300 + b",7\r\n")
write("csv_reader", "cp932", b"\x20" + cp932("1,スライム,40,0\r\n"))

# Party files: the battle program's default party and the editor's load.
real_party = (RES / "default.csv").read_bytes()
party_seeds = {
    "real": real_party,
    "long_name": party_file([long_name, b"B", b"C", b"D"]),
    "cut_name": party_file([cut_name, b"B", cut_name, b"D"]),
    "comma_in_name": party_file([b"Al,ice", b"B", b"C", b"D"]),
    "header_only": b"3,500\r\n",
    "blank_lines": b"4,300\r\n\r\n\r\n" + member(3, b"C"),
    "six_lines": party_file([b"A", b"B", b"C", b"D"]) + member(1, b"E"),
    "no_line_end": party_file([b"A", b"B", b"C"]) + member(4, b"D").rstrip(b"\r\n"),
}
for name, data in party_seeds.items():
    write("default_party", name, data)
    write("party_file_load", name, data)

# Enemy tables: byte 0 the party id, then the three tables.
SEP = b"--8<--\n"
tables = [(RES / "tables" / t).read_bytes() for t in ("EnemyPartyTable.csv", "ArrangeTable.csv", "EnemyTable.csv")]
write("enemy_tables", "real_party3", b"\x03" + SEP.join(tables))
write("enemy_tables", "real_party4", b"\x04" + SEP.join(tables))
header = b"h1\r\nh2\r\n"
write("enemy_tables", "repeated_kind", b"\x01" + SEP.join([
    header + b"1,P,1,1,1,2,1,0,0,0,0,0,0,0,0,0,0,0\r\n",
    header + b"1,0,10,20,60,40,110,60\r\n",
    header + b"1," + long_name + b",1,30,0,0,5" + b",0" * 21 + b"\r\n" + b"1,Again,1,30,0,0,5\r\n2,Bat,1,30\r\n",
]))
write("enemy_tables", "short_rows", b"\x01" + SEP.join([header + b"1,P\r\n", header + b"1\r\n", header + b"1,x"]))

# Ten enemies at home positions on and near both int32 limits (and numbers past
# them, which read as the limits), for every clipping sum of the drawing.
INT_MIN, INT_MAX = -2**31, 2**31 - 1
real_enemies = tables[2]


def limit_seed(party_id, positions):
    party = b"%d,Edge,10,%d," % (party_id, party_id) + b",".join(b"%d" % (k % 8 + 1) for k in range(10))
    arrange = b"%d,0," % party_id + b",".join(b"%d,%d" % xy for xy in positions)
    return bytes([party_id]) + SEP.join([header + party + b",0,0,0,0\r\n", header + arrange + b"\r\n",
                                         real_enemies])


write("enemy_tables", "positions_int_limits", limit_seed(1, [
    (INT_MAX, INT_MAX), (INT_MIN, INT_MIN), (INT_MAX, INT_MIN), (INT_MIN, INT_MAX), (INT_MAX, 100),
    (INT_MIN, 100), (100, INT_MAX), (100, INT_MIN), (0, 0), (319, 239)]))
write("enemy_tables", "positions_near_int_limits", limit_seed(2, [
    (INT_MAX - 1, INT_MAX - 20), (INT_MIN + 1, INT_MIN + 20), (INT_MAX - 100, 50), (INT_MIN + 100, 50),
    (INT_MIN + 99, 120), (60, INT_MAX - 48), (60, INT_MIN + 48), (-48, -48), (316, 236), (2**33, -2**33)]))

# Window hook: flags, dwData, frames, then the payload.
write("window_hook", "record", b"\x00\x00\x08" + record())
write("window_hook", "record_long_names", b"\x00\x00\x0c" + record(names=[long_name, cut_name, b"C" * 33, b""]))
write("window_hook", "record_extremes", b"\x00\x00\x0f" + record(hp=2**31 - 1, atb=-5, money=-1) + b"tail")
write("window_hook", "null_payload", b"\x01\x00\x04")
write("window_hook", "short_payload", b"\x00\x00\x02" + record()[:903])
write("window_hook", "other_dwdata", b"\x04\x65\x02" + record())
write("window_hook", "bad_field", b"\x00\x00\x01" + record(field=3))

# Channel receiver: raw bytes from a peer.
write("channel_receiver", "record", wire(record()))
write("channel_receiver", "null_payload", wire(b"", flags=1, size=904))
write("channel_receiver", "empty_payload", wire(b""))
write("channel_receiver", "truncated", wire(record())[:500])
write("channel_receiver", "oversized", wire(b"", size=(1 << 20) + 1))
write("channel_receiver", "bad_magic", b"WMSX" + wire(b"abc")[4:])
